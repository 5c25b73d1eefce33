# cmake -DPROGRAM=<test program> -DFOLDER=<folder> -P ExpectNoLeftovers.cmake
# Runs the program's death tests with a temporary folder of their own
# (FOLDER/tmp, and a runtime folder beside it for the toolkit and the
# program's own private folder): they must pass and leave it empty. A death
# test's child process ends with exit(), past the destructors that would
# remove the folders it made.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/tmp ${FOLDER}/runtime)
file(CHMOD ${FOLDER}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{TMPDIR} ${FOLDER}/tmp)
set(ENV{XDG_RUNTIME_DIR} ${FOLDER}/runtime)
execute_process(COMMAND ${PROGRAM} --gtest_filter=*DeathTest*
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the death tests did not pass (${result}):\n${out}")
endif()
if(NOT out MATCHES "\\[  PASSED  \\] [1-9]")
  message(FATAL_ERROR "no death test ran:\n${out}")
endif()
file(GLOB left RELATIVE ${FOLDER}/tmp ${FOLDER}/tmp/*)
if(left)
  list(JOIN left "\n  " names)
  message(FATAL_ERROR "left in the temporary folder:\n  ${names}")
endif()
file(REMOVE_RECURSE ${FOLDER})
