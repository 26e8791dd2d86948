# The Debian package of kelo-host (cpack in a native build, or the release preset's "package"
# target): kelo-host_VERSION_ARCH.deb with what cmake --install puts in place under /usr, its
# programs stripped, depending on the Debian libraries they link (found by dpkg-shlibdeps; the
# plugin and the BASS stand-ins are its own, in /usr/lib/kelo-host).
if(WIN32)
  return()
endif()
include(GNUInstallDirs)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelo-host)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The KELO CDDA developers <kelo-cdda@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line player and CD ripper built on the kelo_cdda plugin")
set(CPACK_PACKAGE_DESCRIPTION "kelo-host loads the kelo_cdda plugin as the KELO player does and uses it on the
machine's CD drives and on disc images: it lists drives and tracks, names them from CD-Text,
a local cache and the MusicBrainz web service, and rips tracks to WAV or FLAC files with a
rip log and a cue sheet.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
include(CPack)
