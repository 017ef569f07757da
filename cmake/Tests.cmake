# The C++ tests, the layering check and the installed-program check.
find_package(GTest REQUIRED)
enable_testing()
# The core's tests link the core alone, so the core stays free of the layers above it.
file(GLOB CORE_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/host/core/*.cpp)
add_executable(quen_core_tests ${CORE_TEST_SOURCES})
target_link_libraries(quen_core_tests PRIVATE quen_core GTest::gtest GTest::gtest_main)
file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.cpp)
list(FILTER TEST_SOURCES EXCLUDE REGEX "/tests/(host/core|install|modules)/")
# Many sessions at once through the server, and many desktops on the pool of database
# connections, a program of its own: the ThreadSanitizer build makes only it.
list(FILTER TEST_SOURCES EXCLUDE REGEX
     "/tests/(app/server/ManySessionsTest|host/tables/postgres/PostgresPoolTest).cpp$")
add_executable(quen_many_sessions_tests ${PROJECT_SOURCE_DIR}/tests/app/server/ManySessionsTest.cpp
                                        ${PROJECT_SOURCE_DIR}/tests/host/tables/postgres/PostgresPoolTest.cpp
                                        ${PROJECT_SOURCE_DIR}/tests/support/HttpClient.cpp
                                        ${PROJECT_SOURCE_DIR}/tests/support/Postgres.cpp
                                        ${PROJECT_SOURCE_DIR}/tests/support/TempFolder.cpp)
target_link_libraries(quen_many_sessions_tests PRIVATE quen_server quen_project GTest::gtest
                                                       GTest::gtest_main PkgConfig::libpqxx)
target_compile_definitions(quen_many_sessions_tests PRIVATE QUEN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_executable(quen_tests ${TEST_SOURCES})
target_link_libraries(quen_tests PRIVATE quen_fuzz_entries GTest::gtest GTest::gtest_main
                                         GTest::gmock PkgConfig::libpqxx)
target_compile_definitions(quen_tests PRIVATE
  QUEN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUEN_DATA_DIR="${QUEN_DIR}"
  QUEN_PROGRAM="$<TARGET_FILE:quen>")
add_dependencies(quen_tests quen_data)

# Module libraries for quen to load: the new project's own, and faulty ones.
add_library(quen_test_greeter MODULE ${PROJECT_SOURCE_DIR}/new-project/src/Greeter.cpp)
set(QUEN_TEST_MODULES quen_test_greeter)
foreach(faulty OldInterface NoRegistration NotAModule UnknownSymbol)
  add_library(quen_test_${faulty} MODULE ${PROJECT_SOURCE_DIR}/tests/modules/${faulty}.cpp)
  list(APPEND QUEN_TEST_MODULES quen_test_${faulty})
endforeach()
foreach(module ${QUEN_TEST_MODULES})
  target_link_libraries(${module} PRIVATE quen_module)
endforeach()
add_dependencies(quen_tests ${QUEN_TEST_MODULES})
target_compile_definitions(quen_tests PRIVATE
  QUEN_TEST_MODULE_DIR="$<TARGET_FILE_DIR:quen_test_greeter>")
include(GoogleTest)
gtest_discover_tests(quen_core_tests DISCOVERY_TIMEOUT 60)
gtest_discover_tests(quen_tests DISCOVERY_TIMEOUT 60)
gtest_discover_tests(quen_many_sessions_tests DISCOVERY_TIMEOUT 60)
# The browser checks and benchmarks find this checkout's build when QUEN_BUILD_DIR names none.
add_test(NAME Browser.FindTheCheckoutsOwnBuild
         COMMAND env -u QUEN_BUILD_DIR node --input-type=module -e
                 "import {buildDir} from '${PROJECT_SOURCE_DIR}/tests/browser/serve.mjs'; console.log('[' + buildDir() + ']')")
set_tests_properties(Browser.FindTheCheckoutsOwnBuild PROPERTIES
                     PASS_REGULAR_EXPRESSION "\\[${PROJECT_SOURCE_DIR}/build\\]")
# The run time's layers, the modules and the program's rooms include only downward; the
# check itself is held against small trees that break each rule.
add_test(NAME Layers.IncludeOnlyDownward
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/layers.sh ${PROJECT_SOURCE_DIR})
add_test(NAME Layers.CatchesEveryIncludeThatRunsUpOrSideways
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/layers-caught.sh)


# Installs into a temporary prefix and uses it from outside the source tree: the program
# on its own page and data, and the CMake package and pkg-config file from other projects.
add_test(NAME Install.UsableFromATemporaryPrefix
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install.sh
                 ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${QUEN_SANITIZE})
set_tests_properties(Install.UsableFromATemporaryPrefix PROPERTIES TIMEOUT 600)
