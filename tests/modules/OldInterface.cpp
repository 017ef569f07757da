// A module library built for an interface before this run time's.
extern "C" int quen_module_interface() {
    return 0;
}
extern "C" void quen_register_modules(void*) {}
