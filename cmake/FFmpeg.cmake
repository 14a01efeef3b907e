# FFmpeg libraries through pkg-config, as one imported target.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET GLOBAL
  libavformat libavcodec libavutil libavfilter libswscale libswresample)
add_library(corvane::ffmpeg ALIAS PkgConfig::FFMPEG)
