# The packages CPack makes from the install rules: on Linux a Debian
# package, brassfinch_VERSION_ARCH.deb, whose run-time dependencies are read
# from the programs themselves (dpkg-shlibdeps, in dpkg-dev); for Windows a
# zip of the programs with the README and the licence.
#   cpack --config build/CPackConfig.cmake
set(CPACK_PACKAGE_NAME brassfinch)
set(CPACK_PACKAGE_VENDOR "The Brassfinch authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert pictures and ringtone texts for old mobile handsets")
# Lines of at most 80 characters, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A small window that prepares content for mobile handsets: files dropped"
  "on it are converted at once, bitmaps, OTA bitmaps and pixel-text logos to"
  "one-bit .vkt logos, ringtone texts and raw ringtone streams to .dat"
  "ringtone streams, each written beside its source."
  "The command-line program brassfinch-convert converts files from scripts"
  "with the same settings.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES /build/ /\\\\.git/)

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME brassfinch-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRASSFINCH_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  find_program(BRASSFINCH_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT BRASSFINCH_DPKG_SHLIBDEPS)
    message(STATUS "dpkg-shlibdeps not found: the Debian package cannot "
                   "declare its dependencies; install dpkg-dev")
  endif()
endif()
include(CPack)
