# What the Windows installer ships beside the client: ffmpeg.exe, which the
# client starts for its screenshots and clips, and the licence texts of
# everything inside the two executables. Included by cmake/packaging.cmake.
#
# The Qt and libzip texts come from the static prefix of scripts/win-deps.sh
# (its toolchain file sets VORN_WIN_DEPS_PREFIX); ffmpeg.exe and its texts from
# the folder scripts/build-ffmpeg-win.sh prints.

set(VORN_WINDOWS_FFMPEG_DIR "" CACHE PATH
    "Folder with the ffmpeg.exe the installer ships, its LICENSES/ and SOURCES.txt (scripts/build-ffmpeg-win.sh prints it)")

set(_vorn_licenses "${VORN_PACKAGING_DIR}/windows/licenses")
# The player's licence folder has a Portuguese name, like the rest of what the player reads.
set(_vorn_licenses_dest licencas)

if(VORN_WINDOWS_FFMPEG_DIR)
  install(PROGRAMS "${VORN_WINDOWS_FFMPEG_DIR}/ffmpeg.exe" DESTINATION .)
  install(DIRECTORY "${VORN_WINDOWS_FFMPEG_DIR}/LICENSES/" DESTINATION "${_vorn_licenses_dest}/ffmpeg")
  install(FILES "${VORN_WINDOWS_FFMPEG_DIR}/SOURCES.txt" DESTINATION "${_vorn_licenses_dest}/ffmpeg"
          RENAME FONTES.txt)
endif()

set(_vorn_win_deps_docs "${VORN_WIN_DEPS_PREFIX}/share/doc/vorn-win-deps")
if(VORN_WIN_DEPS_PREFIX AND EXISTS "${_vorn_win_deps_docs}/qt-LICENSES")
  # The client uses Qt under the LGPL; the commercial licence text would only mislead.
  install(DIRECTORY "${_vorn_win_deps_docs}/qt-LICENSES/" DESTINATION "${_vorn_licenses_dest}/Qt"
          PATTERN LicenseRef-Qt-Commercial.txt EXCLUDE)
  install(FILES "${VORN_WIN_DEPS_PREFIX}/README.txt" DESTINATION "${_vorn_licenses_dest}/Qt" RENAME COMPILACAO.txt)
  install(FILES "${_vorn_win_deps_docs}/libzip-LICENSE" DESTINATION "${_vorn_licenses_dest}/libzip" RENAME LICENSE.txt)
  install(FILES "${_vorn_licenses}/zlib.txt" DESTINATION "${_vorn_licenses_dest}/zlib" RENAME LICENSE.txt)
  configure_file("${_vorn_licenses}/COMPONENTES.txt.in" "${PROJECT_BINARY_DIR}/packaging/COMPONENTES.txt" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/COMPONENTES.txt" DESTINATION "${_vorn_licenses_dest}")
  set(CPACK_VORN_LICENSES_READY ON)
endif()

# packaging/cpack-checks.cmake refuses an installer that would lack either.
set(CPACK_VORN_FFMPEG_DIR "${VORN_WINDOWS_FFMPEG_DIR}")
