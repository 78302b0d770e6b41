# Installation layout and packages of the client: a Debian package on Linux
# (cpack -G DEB), an NSIS installer on Windows (cpack -G NSIS). Included last
# from the top-level CMakeLists.txt, once the client's target exists.

if(NOT TARGET vorn-anticheat)
  # The Qt-free builds (mingw-w64 core, fuzzers) have no client to package.
  return()
endif()

get_filename_component(VORN_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}/../packaging" ABSOLUTE)
set(VORN_PACKAGE_MAINTAINER "Vorn Anti Cheater developers <dev@vorn.local>"
    CACHE STRING "Maintainer named in the packages: \"Name <e-mail>\"")

set(CPACK_PACKAGE_NAME "vorn-anticheat")
set(CPACK_PACKAGE_VENDOR "Vorn")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${VORN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fair-play evidence collector for online matches")
# One line of the Debian control file each: Debian wants them under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Vorn Anti Cheater runs next to the game while the player takes part in an"
  "online match organised through the Vorn web service. At random intervals it"
  "records the visible windows with their processes, the running processes, a"
  "screenshot of the desktop and, for games that ask for it, a short clip"
  "(through ffmpeg); at the end of the match it zips this evidence, uploads it"
  "to the service and has the match validated."
  "The interface is in Brazilian Portuguese.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Vorn Anti Cheater")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")
set(CPACK_STRIP_FILES ON)
# Values such as the description reach the generators as written, without CMake escapes.
set(CPACK_VERBATIM_VARIABLES ON)
# Checks, when cpack runs, for the tools the chosen generator needs.
set(CPACK_PROJECT_CONFIG_FILE "${VORN_PACKAGING_DIR}/cpack-checks.cmake")

if(WIN32)
  # One folder holds the client (with Qt's DLLs and the C++ runtime, unless Qt is
  # static), ffmpeg.exe and the licence texts; the Start-menu shortcut starts the
  # client in it.

  # The executable's icon and version information.
  set(VORN_WINDOWS_ICON "${VORN_PACKAGING_DIR}/windows/vorn-anticheat.ico")
  configure_file("${VORN_PACKAGING_DIR}/windows/vorn-anticheat.rc.in" "${PROJECT_BINARY_DIR}/packaging/vorn-anticheat.rc"
                 @ONLY)
  target_sources(vorn-anticheat PRIVATE "${PROJECT_BINARY_DIR}/packaging/vorn-anticheat.rc")
  # Started from Visual Studio, the client runs in its own folder, beside the
  # Qt DLLs; ffmpeg.exe goes there too.
  set_property(TARGET vorn-anticheat PROPERTY VS_DEBUGGER_WORKING_DIRECTORY "$<TARGET_FILE_DIR:vorn-anticheat>")

  # windeployqt (in every Qt for Windows, beside qmake) copies the Qt DLLs and
  # plugins the executable needs next to it: after each build, so that the
  # client runs from the build folder, and into the installation.
  set(_vorn_qt_bin "")
  if(TARGET Qt6::qmake)
    get_target_property(_vorn_qmake Qt6::qmake IMPORTED_LOCATION)
    if(NOT _vorn_qmake)
      get_target_property(_vorn_qmake Qt6::qmake IMPORTED_LOCATION_RELEASE)
    endif()
    get_filename_component(_vorn_qt_bin "${_vorn_qmake}" DIRECTORY)
  endif()
  find_program(VORN_WINDEPLOYQT windeployqt HINTS "${_vorn_qt_bin}" "${QT6_INSTALL_PREFIX}/bin" NO_CACHE)
  # With MSVC the C++ runtime comes from InstallRequiredSystemLibraries below;
  # with MinGW windeployqt copies MinGW's runtime DLLs itself.
  set(_vorn_deploy_options)
  if(MSVC)
    list(APPEND _vorn_deploy_options --no-compiler-runtime)
  endif()
  get_target_property(_vorn_qt_type Qt6::Core TYPE)
  if(_vorn_qt_type STREQUAL "STATIC_LIBRARY")
    # A static Qt (scripts/win-deps.sh) is inside the executable: nothing to deploy.
  elseif(VORN_WINDEPLOYQT AND CMAKE_HOST_WIN32)
    add_custom_command(TARGET vorn-anticheat POST_BUILD
      COMMAND "${VORN_WINDEPLOYQT}" ${_vorn_deploy_options} "$<TARGET_FILE:vorn-anticheat>"
      COMMENT "Copying Qt's DLLs beside vorn-anticheat.exe"
      VERBATIM)
    # CPack installs into its staging folder through CMAKE_INSTALL_PREFIX.
    install(CODE "
      execute_process(
        COMMAND \"${VORN_WINDEPLOYQT}\" ${_vorn_deploy_options} \"\${CMAKE_INSTALL_PREFIX}/vorn-anticheat.exe\"
        COMMAND_ERROR_IS_FATAL ANY)
    ")
  elseif(CMAKE_HOST_WIN32)
    message(FATAL_ERROR "windeployqt not found beside qmake (${_vorn_qt_bin}): is CMAKE_PREFIX_PATH a Qt for Windows?")
  else()
    # A cross build cannot run windeployqt.exe; its installation lacks the Qt DLLs.
    message(WARNING "Cross build: Qt's DLLs are not deployed; build the installer on Windows.")
  endif()

  if(MSVC)
    # vcruntime140.dll, msvcp140.dll and the like, beside the executable.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
    include(InstallRequiredSystemLibraries)
  endif()

  install(FILES "${VORN_PACKAGING_DIR}/windows/LEIA-ME.txt" "${PROJECT_SOURCE_DIR}/README.md" DESTINATION .)
  include("${VORN_PACKAGING_DIR}/windows/installer-files.cmake")

  # Authenticode. With VORN_WINDOWS_SIGN on, cpack signs these staged files (after stripping them), and makensis
  # the uninstaller it packs (so that the one written on the player's disk is signed) and the installer itself,
  # all through packaging/windows/sign-file.sh with the certificate its environment names: the league's for a
  # release (packaging/windows/sign-release.sh), a throw-away one in CI; never one from the repository.
  option(VORN_WINDOWS_SIGN "Sign the Windows installer and the executables it installs" OFF)
  # Every executable the installer ships.
  set(VORN_WINDOWS_SIGNED_FILES vorn-anticheat.exe ffmpeg.exe)
  # What cpack installs from the build: scripts build this target before cpack, never a list of their own.
  add_custom_target(vorn-installer-programs)
  add_dependencies(vorn-installer-programs vorn-anticheat)
  if(TARGET vorn-relatorio)
    list(APPEND VORN_WINDOWS_SIGNED_FILES vorn-relatorio.exe)
    add_dependencies(vorn-installer-programs vorn-relatorio)
  endif()
  if(VORN_WINDOWS_SIGN)
    set(_vorn_sign "${VORN_PACKAGING_DIR}/windows/sign-file.sh")
    set(CPACK_VORN_SIGN_SCRIPT "${_vorn_sign}")
    set(CPACK_VORN_SIGNED_FILES ${VORN_WINDOWS_SIGNED_FILES})
    set(CPACK_PRE_BUILD_SCRIPTS "${VORN_PACKAGING_DIR}/windows/sign-staged-files.cmake")
    set(CPACK_VORN_NSIS_SIGNING "!uninstfinalize 'bash \"${_vorn_sign}\" \"%1\"' = 0\n  !finalize 'bash \"${_vorn_sign}\" \"%1\"' = 0")
  endif()

  set(CPACK_GENERATOR NSIS)
  set(CPACK_PACKAGE_FILE_NAME "VornAntiCheat-${PROJECT_VERSION}-setup")
  set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
  # Our NSIS.template.in replaces CPack's: a per-user installation, see there why.
  set(CPACK_MODULE_PATH "${VORN_PACKAGING_DIR}/windows")
  set(CPACK_NSIS_PACKAGE_NAME "Vorn Anti Cheater")
  set(CPACK_NSIS_DISPLAY_NAME "Vorn Anti Cheater")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "VornAntiCheater")
  set(CPACK_NSIS_UNINSTALL_NAME "Desinstalar")
  set(CPACK_NSIS_MUI_ICON "${VORN_WINDOWS_ICON}")
  set(CPACK_NSIS_MUI_UNIICON "${VORN_WINDOWS_ICON}")
else()
  include(GNUInstallDirs)

  # The menu entry and its icon in the hicolor theme: 64x64 is the window icon
  # itself, the other sizes are drawn from the same design (packaging/icons).
  install(FILES "${VORN_PACKAGING_DIR}/linux/vorn-anticheat.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${PROJECT_SOURCE_DIR}/src/resources/vorn.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps" RENAME vorn-anticheat.png)
  foreach(size 16 32 48 128 256)
    install(FILES "${VORN_PACKAGING_DIR}/icons/hicolor/${size}x${size}/apps/vorn-anticheat.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
  # Debian keeps a package's documents under its own name, not the project's.
  install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/vorn-anticheat")
  # The report tool's example watch list, empty but for its comments.
  install(FILES "${VORN_PACKAGING_DIR}/lista-de-vigilancia.txt" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/vorn-anticheat")
  # The report tool's list of known programs (built in as its default), to copy and edit for --conhecidos.
  install(FILES "${VORN_PACKAGING_DIR}/programas-conhecidos.txt" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/vorn-anticheat")

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_NAME "vorn-anticheat")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORN_PACKAGE_MAINTAINER}")
  # The libraries (Qt, libzip, libX11, the C++ runtime) come from dpkg-shlibdeps,
  # with the versions the binary needs; ffmpeg is started, not linked, so it is
  # named here.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
