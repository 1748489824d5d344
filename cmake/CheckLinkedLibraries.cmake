# Refuses a program (or a module, a .so file) that loads a library it must
# not: run as
#   cmake -DPROGRAM=<file> -DFORBIDDEN=<regex> -P CheckLinkedLibraries.cmake
# Follows the program's shared libraries (and theirs) as the loader would,
# and fails naming every one whose file name matches FORBIDDEN.
cmake_minimum_required(VERSION 3.25)
set(kind EXECUTABLES)
if(PROGRAM MATCHES "\\.so$")
  set(kind MODULES)
endif()
file(GET_RUNTIME_DEPENDENCIES ${kind} ${PROGRAM}
  RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
set(found "")
foreach(library ${resolved} ${unresolved})
  get_filename_component(name ${library} NAME)
  if(name MATCHES "${FORBIDDEN}")
    list(APPEND found ${name})
  endif()
endforeach()
if(found)
  string(REPLACE ";" " " found "${found}")
  message(NOTICE "${PROGRAM} loads ${found}")
  message(FATAL_ERROR "A library it must not load (above)")
endif()
message(STATUS "${PROGRAM} loads nothing matching ${FORBIDDEN}")
