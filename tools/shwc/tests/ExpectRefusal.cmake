# cmake -DSHWC=<compiler> -DIN=<description> -DOUT=<programme> [-DMUST_FAIL_FOR=<reason>]
#       -P ExpectRefusal.cmake
# The compiler must refuse IN with exactly the line its first line names
# ("# refused: <line>: <message>"), say nothing else, and write nothing.
#
# With MUST_FAIL_FOR, a test of this check: it must fail, and only for that
# reason, the compiler having run and refused IN:
#   no-message           the first line names a line but no message
#   another-line         the named message, given for another line
#   part-of-the-message  the named line, the named message only the start of
#                        what was said
# A compiler that is missing or crashes fails either way.
file(STRINGS ${IN} first LIMIT_COUNT 1 ENCODING UTF-8)
file(REMOVE ${OUT})
execute_process(COMMAND ${SHWC} --double-byte-only ${IN} ${OUT}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the compiler did not run to its end (${result}):\n${err}${out}")
endif()
set(said "${err}${out}")

# The reason the check fails for; none when it passes.
set(reason)
if(result EQUAL 0)
  set(reason accepted)
  set(why "accepted ${IN}; it must be refused")
elseif(first MATCHES "^# refused: ([0-9]+): *$")
  set(reason no-message)
  set(why "${IN} names no message in \"${first}\"")
elseif(NOT first MATCHES "^# refused: ([0-9]+): ([^ ].*)$")
  set(reason no-header)
  set(why "${IN} does not begin with \"# refused: <line>: <message>\"")
else()
  set(line ${CMAKE_MATCH_1})
  set(named "${CMAKE_MATCH_2}")
  set(expected "${IN}:${line}: ${named}\n")
  if(said STREQUAL expected)
    if(EXISTS ${OUT})
      set(reason wrote)
      set(why "refused, but wrote ${OUT}")
    endif()
  else()
    set(reason another-reason)
    set(why "refused (${result}) for another reason:\n${said}expected:\n${expected}")
    # One line of the compiler's own form, "<file>:<line>: <message>".
    string(FIND "${said}" "${IN}:" at)
    string(LENGTH "${IN}:" length)
    if(at EQUAL 0)
      string(SUBSTRING "${said}" ${length} -1 rest)
      if(rest MATCHES "^([0-9]+): ([^\n]*)\n$")
        string(FIND "${CMAKE_MATCH_2}" "${named}" part)
        if(NOT CMAKE_MATCH_1 EQUAL line AND CMAKE_MATCH_2 STREQUAL named)
          set(reason another-line)
        elseif(CMAKE_MATCH_1 EQUAL line AND part EQUAL 0)
          set(reason part-of-the-message)
        endif()
      endif()
    endif()
  endif()
endif()

if(DEFINED MUST_FAIL_FOR)
  if(NOT reason)
    message(FATAL_ERROR "the check passed; it must fail for ${MUST_FAIL_FOR}")
  elseif(NOT reason STREQUAL MUST_FAIL_FOR)
    message(FATAL_ERROR "the check fails for ${reason}, not ${MUST_FAIL_FOR}:\n${why}")
  endif()
  message(STATUS "the check fails for ${reason}, as it must:\n${why}")
elseif(reason)
  message(FATAL_ERROR "${why}")
endif()
