# pelmark_layer(TARGET FOLDER): makes TARGET the library of one layer, with
# FOLDER's headers included as "FOLDER/Name.h" from the source root (and
# from include/pelmark once installed), and Pelmark::FOLDER as its name.
# Position-independent, as the Python module (a shared object) links them.
# Every .h and .cpp of the folder (but a program's main.cpp) must be in the
# library's lists: a file left out would be missing from the build or from
# the installed headers, so configuring stops naming it.
function(pelmark_layer target folder)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:include/pelmark>)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${folder} POSITION_INDEPENDENT_CODE ON)
  add_library(Pelmark::${folder} ALIAS ${target})

  get_target_property(sources ${target} SOURCES)
  get_target_property(headers ${target} HEADER_SET)
  set(listed "")
  foreach(file ${sources} ${headers})
    get_filename_component(name ${file} NAME)
    list(APPEND listed ${name})
  endforeach()
  file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(name ${present})
    if(NOT name STREQUAL "main.cpp" AND NOT name IN_LIST listed)
      message(FATAL_ERROR "${folder}/${name} is in no list of ${folder}/CMakeLists.txt: "
                          "add it to the sources (.cpp) or the headers (.h) of ${target}")
    endif()
  endforeach()
endfunction()
