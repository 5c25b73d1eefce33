# cmake -DSHWC=<compiler> -DIN=<description> -DOUT=<programme> -P ExpectRefusal.cmake
# The compiler must refuse IN for the reason its first line names
# ("# refused: <line>: <message>"), and write nothing.
file(STRINGS ${IN} first LIMIT_COUNT 1)
if(NOT first MATCHES "^# refused: ([0-9]+: .*)$")
  message(FATAL_ERROR "${IN} does not begin with \"# refused: <line>: <message>\"")
endif()
get_filename_component(name ${IN} NAME)
set(expected "${name}:${CMAKE_MATCH_1}")
file(REMOVE ${OUT})
execute_process(COMMAND ${SHWC} --double-byte-only ${IN} ${OUT}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "accepted; expected the refusal: ${expected}")
endif()
string(FIND "${err}${out}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "refused (${result}) for another reason:\n${err}${out}expected: ${expected}")
endif()
if(EXISTS ${OUT})
  message(FATAL_ERROR "refused, but wrote ${OUT}")
endif()
