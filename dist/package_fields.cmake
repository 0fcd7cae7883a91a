# What both Debian packages share: the maintainer, the section, dependencies
# from dpkg-shlibdeps, stripped binaries, files as installed under DESTDIR.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "The pengorm developers <maintainers@users.noreply.c-seed-b634291a.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
