# Run by cpack once the installer's files are staged (and stripped), before
# makensis packs them: signs each file of CPACK_VORN_SIGNED_FILES there with
# packaging/windows/sign-file.sh. A file on the list that is not staged fails
# the package: an unsigned executable must not ship by a typing error.
foreach(file IN LISTS CPACK_VORN_SIGNED_FILES)
  set(path "${CPACK_TEMPORARY_DIRECTORY}/${file}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${file}, da lista de arquivos assinados, não está entre os arquivos do instalador")
  endif()
  execute_process(COMMAND bash "${CPACK_VORN_SIGN_SCRIPT}" "${path}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "não foi possível assinar ${file}")
  endif()
endforeach()
