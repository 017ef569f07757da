# A Debian package of what cmake --install puts under the prefix, made in the build folder
# with `cpack -G DEB`; it installs under /usr, and its run-time dependencies are the
# packages of the shared libraries the program and the libraries use.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Forms run time: plays, serves and checks forms; headers and libraries for modules")
set(CPACK_PACKAGE_CONTACT "Quen developers <quen@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A module library is built against the headers, which include the JSON library's and
# Boost's; the CMake package and quen.pc look for these and for the PostgreSQL client
# libraries, whose own dependencies come with their development packages.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "nlohmann-json3-dev, libsqlite3-dev, libpq-dev, libpqxx-dev, libboost1.81-dev, pkgconf")
# The program is packaged without its debug information, which is nine tenths of its size.
set(CPACK_STRIP_FILES ON)
include(CPack)
