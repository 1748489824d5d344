# Fails when a core library holds writable data at namespace or class-static
# scope (or a function-local static): a symbol nm lists as B, b, D or d
# outside the read-only-after-relocation sections (.data.rel.ro, where the
# compiler puts constant tables of pointers, vtables and typeinfo).
#
# The core keeps no state of its own between calls: its tables are const and
# everything else belongs to the caller. Nothing is allowed here; a symbol
# that must stay writable would need an entry in ALLOWED with a comment.
#
# cmake -DNM=<nm> -DLIBRARIES=<a.a|b.a> -P NoMutableGlobals.cmake
cmake_minimum_required(VERSION 3.25)
set(ALLOWED "")
string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")

set(found "")
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${NM} -C --format=sysv --defined-only ${library}
                  OUTPUT_VARIABLE listing ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${library}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line ${lines})
    # name|value|class|type|size|line|section
    if(line MATCHES "^([^|]*)\\|[^|]*\\| *([BbDd]) *\\|[^|]*\\|[^|]*\\|[^|]*\\|(.*)$")
      set(name "${CMAKE_MATCH_1}")
      set(section "${CMAKE_MATCH_3}")
      string(STRIP "${name}" name)
      if(NOT section MATCHES "^\\.data\\.rel\\.ro" AND NOT name IN_LIST ALLOWED)
        list(APPEND found "${name} (${section})")
      endif()
    endif()
  endforeach()
endforeach()

if(found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "Writable data in the core library:\n  ${shown}")
endif()
message(STATUS "No writable data in: ${LIBRARIES}")
