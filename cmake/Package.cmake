# The packages CPack makes from the install rules: on Linux two Debian
# packages, brassfinch-convert_VERSION_ARCH.deb (the command line, the
# thumbnailer, the file types) and brassfinch_VERSION_ARCH.deb (the window,
# which depends on the first), whose run-time dependencies are read from the
# programs themselves (dpkg-shlibdeps, in dpkg-dev); for Windows a zip of the
# programs with README.txt and LICENSE.txt. With SOURCE_DATE_EPOCH set,
# every file in them carries that time, so two builds give the same bytes.
#   cpack --config build/CPackConfig.cmake
set(CPACK_PACKAGE_NAME brassfinch)
set(CPACK_PACKAGE_VENDOR "The Brassfinch authors")
# Each Debian package's description starts with its own synopsis, which
# CPack would replace with this summary if it were set.
set(summary "convert pictures and ringtone texts for old mobile handsets")
# Lines of at most 80 characters, as Debian's tools show them.
set(what_it_does
  "Bitmaps, PNG, GIF and JPEG pictures, OTA bitmaps and pixel-text and"
  "startup logos become one-bit .vkt logos; ringtone texts, raw ringtone"
  "streams and the melodies of MIDI files become .dat ringtone streams,"
  "which can also be written as MIDI and WAV files to listen to. Each"
  "output is written beside its source.")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A small window that prepares content for mobile handsets: files dropped"
  "on it are converted at once, and the window shows the logo written as"
  "the handset shows it and plays a converted ringtone (Play)."
  ${what_it_does}
  "The command line, the thumbnails and the file types are in the package"
  "brassfinch-convert.")
string(JOIN "\n" convert_description
  "The command-line program brassfinch-convert converts handset logos and"
  "ringtones from scripts, with the settings of the converter window."
  ${what_it_does}
  "Also the desktop's file types of the handset logo files, with their icon"
  "and their thumbnails (brassfinch-thumbnail).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES /build/ /\\\\.git/)

if(WIN32)
  # What Windows opens with Notepad: the user part of the README, plain and
  # with Windows line ends, and the licence likewise.
  set(readme_txt ${PROJECT_BINARY_DIR}/README.txt)
  set(licence_txt ${PROJECT_BINARY_DIR}/LICENSE.txt)
  # Made when configuring (CMake configures again when README.md changes),
  # so that any build's install has it.
  function(brassfinch_plain_readme README OUTPUT)
    include(${PROJECT_SOURCE_DIR}/cmake/PlainReadme.cmake)
  endfunction()
  brassfinch_plain_readme(${PROJECT_SOURCE_DIR}/README.md ${readme_txt}.new)
  configure_file(${readme_txt}.new ${readme_txt} COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/README.md
               ${PROJECT_SOURCE_DIR}/cmake/PlainReadme.cmake)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE "\r?\n" "\r\n" licence "${licence}")
  file(WRITE ${licence_txt}.new "${licence}")
  configure_file(${licence_txt}.new ${licence_txt} COPYONLY)
  install(FILES ${readme_txt} ${licence_txt} DESTINATION . COMPONENT convert)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME brassfinch-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL convert window)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_CONVERT_PACKAGE_NAME brassfinch-convert)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME brassfinch)
  # The first line is the synopsis.
  set(CPACK_DEBIAN_CONVERT_DESCRIPTION
      "convert handset logos and ringtones from the command line\n${convert_description}")
  set(CPACK_DEBIAN_WINDOW_DESCRIPTION
      "${summary}\n${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_CONVERT_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION graphics)
  # The window runs the same converter: the same version of it.
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS
      "brassfinch-convert (= ${PROJECT_VERSION})")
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
