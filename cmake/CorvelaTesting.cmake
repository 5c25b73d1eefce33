# corvela_add_gtest(<target> [DEATH_TESTS])
# Registers every GoogleTest case of <target> with CTest. Tests run headless:
# offscreen Qt, dummy SDL audio, and a per-build settings folder so that no
# test touches the user's own settings. Tests must not share fixed file
# paths: CTest runs them in parallel.
#
# With CORVELA_WHOLE_PROCESS_TESTS each test program also runs once whole, as
# Whole.<target>: a fault that one test leaves for the next (a handler that
# outlives its object, a global left changed) shows only there.
#
# DEATH_TESTS: the program has death tests; they also run together as
# DeathTestsLeaveNoFolders.<target>, which fails when their child processes
# leave folders in the temporary folder.
set(CORVELA_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/core/tests/support)
option(CORVELA_WHOLE_PROCESS_TESTS "Also run each test program once as one process" OFF)
function(corvela_add_gtest target)
  cmake_parse_arguments(arg "DEATH_TESTS" "" "" ${ARGN})
  # Shared test helpers (temporary folders, files as bytes).
  target_include_directories(${target} PRIVATE ${CORVELA_TEST_SUPPORT_DIR})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 300)
  # The environment is a list, which gtest_discover_tests splits into
  # separate properties; set it on the discovered tests afterwards instead.
  set(env "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config;CORVELA_SOURCE_DIR=${CMAKE_SOURCE_DIR};CORVELA_RUN_DIR=${CORVELA_RUN_DIR}")
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_env.cmake)
  file(WRITE ${env_file}
    "if(DEFINED ${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT\n"
    "    [==[${env}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
  if(arg_DEATH_TESTS)
    add_test(NAME DeathTestsLeaveNoFolders.${target}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}>
        -DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/${target}-leftovers
        -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ExpectNoLeftovers.cmake
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(DeathTestsLeaveNoFolders.${target} PROPERTIES TIMEOUT 300
      ENVIRONMENT "${env}")
  endif()
  if(CORVELA_WHOLE_PROCESS_TESTS)
    add_test(NAME Whole.${target} COMMAND ${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # Long: started first so that the short tests fill the other cores.
    set_tests_properties(Whole.${target} PROPERTIES TIMEOUT 3600 COST 1000
      ENVIRONMENT "${env}")
  endif()
endfunction()
