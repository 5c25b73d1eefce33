# Fuzz targets for the readers of files a user can replace.
#
# corvela_add_fuzz(<name> SOURCES <files...> LIBS <targets...>)
#   The sources define LLVMFuzzerTestOneInput. The kept inputs of the target
#   (seeds and every reproducer found) lie in the folder <name> beside the
#   calling CMakeLists' tests/fuzz/ sources.
#   Ordinary build: fuzz_replay_<name> feeds each kept input to the entry,
#   registered with CTest as Fuzz.<name>.
#   With CORVELA_FUZZ=ON (clang only): fuzz_<name>, a libFuzzer program with
#   AddressSanitizer and UndefinedBehaviorSanitizer, built by the target
#   fuzz_all; scripts/fuzz.sh runs them.
option(CORVELA_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(CORVELA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CORVELA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Everything instrumented for coverage and checked; only the fuzz
  # programs get libFuzzer's main. Every finding stops the run.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzz_all)
endif()

if(NOT CORVELA_FUZZ)
  # The driver that feeds kept inputs to an entry, shared by the replays.
  add_library(corvela_fuzz_replay STATIC
    ${CMAKE_CURRENT_LIST_DIR}/../platform/core/tests/fuzz/FuzzReplay.cpp)
endif()

function(corvela_add_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(kept ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/${name})
  if(CORVELA_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_all fuzz_${name})
  else()
    add_executable(fuzz_replay_${name} ${F_SOURCES})
    target_link_libraries(fuzz_replay_${name} PRIVATE ${F_LIBS} corvela_fuzz_replay)
    add_dependencies(fuzz_replay_${name} workfolder)
    add_test(NAME Fuzz.${name} COMMAND fuzz_replay_${name} ${kept})
    set_tests_properties(Fuzz.${name} PROPERTIES TIMEOUT 600 ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;CORVELA_RUN_DIR=${CORVELA_RUN_DIR}")
  endif()
endfunction()
