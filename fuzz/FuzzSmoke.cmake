# Included by the main build: when a clang++ that links libFuzzer with the
# sanitizers is there, the fuzz targets are built as a project of their own
# (build/<dir>/fuzz) and ctest runs each for a few seconds on its seed
# corpus, so that a target that no longer builds or crashes fails the
# suite. Without one the main build goes on, saying so.
find_program(PELMARK_FUZZ_CXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16
             clang++-15 clang++-14)
set(PELMARK_FUZZ_READY OFF)
if(PELMARK_FUZZ_CXX)
  set(probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cpp
    "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(
    COMMAND ${PELMARK_FUZZ_CXX} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
    WORKING_DIRECTORY ${probe_dir} RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(PELMARK_FUZZ_READY ON)
  endif()
endif()

if(NOT PELMARK_FUZZ_READY)
  message(STATUS "Fuzz targets skipped: no clang++ with libFuzzer and the sanitizers "
                 "(Debian: clang libclang-rt-dev)")
  return()
endif()

include(ExternalProject)
set(fuzz_args -DCMAKE_CXX_COMPILER=${PELMARK_FUZZ_CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND fuzz_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(pelmark_fuzz
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS ${fuzz_args}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

foreach(name linkage analysis plink vcf)
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run_target.sh ${CMAKE_BINARY_DIR}/fuzz/fuzz_${name}
            ${name} 3 ${CMAKE_BINARY_DIR}/fuzz-smoke)
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 120)
endforeach()
