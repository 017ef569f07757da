# Each library links on its own: its objects make a shared library with no symbol left
# undefined, given only the libraries it declares. A call into a library above it, or one
# it does not name, fails the build here rather than in some later program that happens to
# link them in another order. The sanitizers' runtimes are not linked into shared
# libraries by clang, so fuzz builds leave this out.
set(QUEN_LIBRARIES quen_core quen_tables quen_objects quen_desktop quen_modules
    quen_project quen_check quen_script quen_sessions quen_server quen_cli)
foreach(library ${QUEN_LIBRARIES})
  add_library(${library}_alone SHARED $<TARGET_OBJECTS:${library}>)
  # The library's own archive adds nothing its objects define, only what it links.
  target_link_libraries(${library}_alone PRIVATE ${library})
  target_link_options(${library}_alone PRIVATE "LINKER:--no-undefined")
  set_target_properties(${library}_alone PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/link-alone)
endforeach()
