# Installs the core into a fresh prefix, builds the consumer project (a
# program outside the tree) against it through find_package(Pelmark), runs
# it on PEDIGREE and checks that its line of the most outlying pair is the
# batch tool's line of that pair, byte for byte. Run as
#   cmake -DBUILD=<build dir> -DWORK=<scratch dir> -DSOURCE=<consumer dir>
#         -DPEDIGREE=<file> -DBATCH=<pelmark-batch> -DGENERATOR=<generator>
#         -DCXX=<compiler> [-DFLAGS=<compiler and linker flags>]
#         [-DLAUNCHER=<compiler launcher>] -P ConsumerTest.cmake
cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
    --component Development)
set(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${WORK}/prefix -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
if(LAUNCHER)
  list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
run("Configuring the consumer" ${configure})
run("Building the consumer" ${CMAKE_COMMAND} --build ${WORK}/build)

execute_process(COMMAND ${WORK}/build/consumer ${PEDIGREE} RESULT_VARIABLE status
                OUTPUT_VARIABLE consumed ERROR_VARIABLE problem)
set(field "[^\t\n]*\t")
if(NOT status EQUAL 0 OR
   NOT consumed MATCHES "^pairs [1-9][0-9]*\n(${field}${field}${field}${field}[^\n]*)\n$")
  message(FATAL_ERROR "The consumer failed (${status}):\n${consumed}${problem}")
endif()
set(line "${CMAKE_MATCH_1}")
string(REGEX MATCH "^${field}${field}${field}${field}" pair "${line}")

execute_process(COMMAND ${BATCH} --table - ${PEDIGREE} RESULT_VARIABLE status
                OUTPUT_VARIABLE table ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pelmark-batch failed (${status}):\n${problem}")
endif()
string(REPLACE "\n" ";" rows "${table}")
set(batch_line "")
foreach(row ${rows})
  string(FIND "${row}" "${pair}" at)
  if(at EQUAL 0)
    set(batch_line "${row}")
    break()
  endif()
endforeach()
if(NOT batch_line STREQUAL line)
  message(FATAL_ERROR "The consumer's line differs from the batch tool's:\n"
                      "consumer: ${line}\nbatch:    ${batch_line}")
endif()
message(STATUS "The installed core gives the batch tool's line: ${line}")
