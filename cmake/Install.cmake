# What `cmake --install` puts under the prefix: the program, the page, the design schema,
# the Quen directory the build made, the headers and the run-time libraries with a CMake
# package and pkg-config files for building modules elsewhere. For a project's tests the
# package gives the program, Quen::quen, to play its scripts, and the scenario player,
# Quen::script, for tests in C++.
include(CMakePackageConfigHelpers)

set(QUEN_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/quen)
set(QUEN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quen)

install(TARGETS quen EXPORT QuenTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/web/ DESTINATION ${QUEN_SHARE_DIR}/web)
install(FILES ${PROJECT_SOURCE_DIR}/docs/design.schema.json DESTINATION ${QUEN_SHARE_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/new-project/ DESTINATION ${QUEN_SHARE_DIR}/new-project)
# A table open elsewhere at install time (a test, a server on the build tree) has SQLite's
# side files beside it, which come and go as it is used and belong to no installation.
install(DIRECTORY ${QUEN_DIR}/ DESTINATION ${QUEN_SHARE_DIR}/quen-data PATTERN .stamp EXCLUDE
        PATTERN "*-wal" EXCLUDE PATTERN "*-shm" EXCLUDE PATTERN "*-journal" EXCLUDE)

# Headers keep their folders, so that "host/core/Value.h" reads the same everywhere.
foreach(folder host classform toollib datepicker listpicker demo example)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quen/${folder} FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/app/project/ShippedModules.h ${PROJECT_SOURCE_DIR}/app/project/Resources.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quen/app/project)
install(FILES ${PROJECT_SOURCE_DIR}/app/script/Script.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quen/app/script)

install(TARGETS quen_core quen_tables quen_objects quen_desktop quen_host quen_modules quen_module
                quen_script
        EXPORT QuenTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quen)
install(EXPORT QuenTargets NAMESPACE Quen:: DESTINATION ${QUEN_CMAKE_DIR})
# The build tree is a prefix as well: CMAKE_PREFIX_PATH=build finds the same package there,
# its headers in the source folder and quen beside its page and Quen directory.
export(EXPORT QuenTargets NAMESPACE Quen:: FILE ${PROJECT_BINARY_DIR}/QuenTargets.cmake)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuenConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuenConfig.cmake INSTALL_DESTINATION ${QUEN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuenConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuenConfig.cmake ${PROJECT_BINARY_DIR}/QuenConfigVersion.cmake
        DESTINATION ${QUEN_CMAKE_DIR})

# The pkg-config files find the prefix from their own place, so a moved prefix still works.
file(RELATIVE_PATH QUEN_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
foreach(pc quen quen-modules)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
