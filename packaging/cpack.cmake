# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "The Corvane developers")
set(CPACK_PACKAGE_CONTACT "Corvane maintainers <maintainers@corvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch video converter to MP4 (H.264 and AAC)")
set(CPACK_PACKAGE_DESCRIPTION "Corvane converts many video files in one go. Gather the files in a list,
tick the ones to convert, pick the picture size, frame rate, video and audio
quality and an output folder, and press Start: every ticked file becomes its
own MP4 file with H.264 video and AAC stereo sound. Existing files are never
overwritten.
.
The package holds the windowed program corvane and the command-line
converter corvane-cli.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/corvane/corvane)
# Library dependencies are worked out from the binaries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The how-to link opens the address with sensible-browser.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sensible-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
