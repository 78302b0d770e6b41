# Run by cpack before each generator (CPACK_PROJECT_CONFIG_FILE). Without
# dpkg-shlibdeps CPack would only print a note and build a Debian package that
# depends on ffmpeg alone; stop instead and say what is missing.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(_vorn_shlibdeps dpkg-shlibdeps)
  find_program(_vorn_file file)
  if(NOT _vorn_shlibdeps OR NOT _vorn_file)
    message(FATAL_ERROR "The Debian package's library dependencies are found with dpkg-shlibdeps and file: "
                        "apt-get install dpkg-dev file")
  endif()
endif()

# The Windows installer ships ffmpeg.exe and the licence texts of what it ships;
# without them it would install a client that cannot capture, or break licences.
if(CPACK_GENERATOR STREQUAL "NSIS")
  if(NOT EXISTS "${CPACK_VORN_FFMPEG_DIR}/ffmpeg.exe")
    message(FATAL_ERROR "The installer ships ffmpeg.exe: configure with "
                        "-DVORN_WINDOWS_FFMPEG_DIR=$(bash scripts/build-ffmpeg-win.sh | tail -1)")
  endif()
  if(NOT CPACK_VORN_LICENSES_READY)
    message(FATAL_ERROR "Qt's and libzip's licence texts were not found: the installer is made from the "
                        "windows-release build, against the prefix of scripts/win-deps.sh")
  endif()
endif()
