# cmake -DSHWC=<compiler> -DIN=<description> -DOUT=<programme> -P ExpectRefusal.cmake
# The compiler must refuse IN with exactly the line its first line names
# ("# refused: <line>: <message>"), say nothing else, and write nothing.
file(STRINGS ${IN} first LIMIT_COUNT 1 ENCODING UTF-8)
if(NOT first MATCHES "^# refused: ([0-9]+: [^ ].*)$")
  message(FATAL_ERROR "${IN} does not begin with \"# refused: <line>: <message>\"")
endif()
set(expected "${IN}:${CMAKE_MATCH_1}\n")
file(REMOVE ${OUT})
execute_process(COMMAND ${SHWC} --double-byte-only ${IN} ${OUT}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "accepted; expected the refusal: ${expected}")
endif()
if(NOT "${err}${out}" STREQUAL "${expected}")
  message(FATAL_ERROR "refused (${result}) for another reason:\n${err}${out}expected:\n${expected}")
endif()
if(EXISTS ${OUT})
  message(FATAL_ERROR "refused, but wrote ${OUT}")
endif()
