# Writes the entries of a compile_commands.json whose source file lies under a
# folder, as another compile_commands.json and as a plain list of files.
#   cmake -DINPUT=<compile_commands.json> -DFOLDER=<absolute folder/> \
#         -DOUTPUT_JSON=<file> -DOUTPUT_LIST=<file> -P tools/compile_commands_subset.cmake
foreach(var INPUT FOLDER OUTPUT_JSON OUTPUT_LIST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" commands)
string(JSON count LENGTH "${commands}")
set(entries "")
set(files "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON file GET "${commands}" ${index} file)
    string(FIND "${file}" "${FOLDER}" at)
    if(at EQUAL 0)
      string(JSON entry GET "${commands}" ${index})
      list(APPEND entries "${entry}")
      list(APPEND files "${file}")
    endif()
  endforeach()
endif()

list(SORT files)
list(JOIN entries ",\n" body)
file(WRITE "${OUTPUT_JSON}" "[\n${body}\n]\n")
list(JOIN files "\n" lines)
file(WRITE "${OUTPUT_LIST}" "${lines}\n")
