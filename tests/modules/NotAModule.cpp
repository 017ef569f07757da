// A shared library that is no module library.
extern "C" int quen_tests_plain_function() {
    return 1;
}
