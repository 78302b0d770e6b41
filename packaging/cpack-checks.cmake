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
