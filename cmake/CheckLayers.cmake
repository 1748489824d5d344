# Refuses an #include of a higher layer: run as
#   cmake -DROOT=<source root> -P CheckLayers.cmake
# Each folder may include its own headers and those of the layers below it
# (lib -> pedigree -> analysis -> drawing -> batch or ui); the core (lib,
# pedigree, analysis) includes no Qt header. Every offending line is listed
# as FILE:LINE, then the script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: ROOT is not set")
endif()

# folder|the project folders its files may include, separated by commas
set(layers
  "lib|lib"
  "pedigree|lib,pedigree"
  "analysis|lib,pedigree,analysis"
  "drawing|lib,pedigree,analysis,drawing"
  "batch|lib,pedigree,analysis,drawing,batch"
  "ui|lib,pedigree,analysis,drawing,ui"
  "python|lib,pedigree,analysis,drawing,batch,python")
set(folders lib pedigree analysis drawing batch ui python tools)
set(core lib pedigree analysis)

set(problems "")
foreach(layer ${layers})
  string(REGEX REPLACE "[|,]" ";" parts "${layer}")
  list(GET parts 0 folder)
  list(SUBLIST parts 1 -1 allowed)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    file(READ ${file} text)
    file(RELATIVE_PATH name ${ROOT} ${file})
    foreach(line ${lines})
      set(wrong "")
      if(line MATCHES "#[ \t]*include[ \t]*[\"<]([A-Za-z_]+)/")
        set(target ${CMAKE_MATCH_1})
        if(target IN_LIST folders AND NOT target IN_LIST allowed)
          string(REPLACE ";" ", " below "${allowed}")
          set(wrong "a higher layer: ${folder}/ may include only ${below}")
        endif()
      endif()
      if(folder IN_LIST core AND line MATCHES "#[ \t]*include[ \t]*<Q")
        set(wrong "Qt, which the core does not use")
      endif()
      if(wrong)
        # The line number: one more than the line feeds before the line.
        string(FIND "${text}" "${line}" offset)
        string(SUBSTRING "${text}" 0 ${offset} before)
        string(REGEX REPLACE "[^\n]" "" feeds "${before}")
        string(LENGTH "${feeds}" number)
        math(EXPR number "${number} + 1")
        string(STRIP "${line}" shown)
        string(APPEND problems "${name}:${number}: ${shown}: ${wrong}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(NOTICE "${problems}")
  message(FATAL_ERROR "Includes across the layers (above)")
endif()
message(STATUS "The layers include only the layers below them")
