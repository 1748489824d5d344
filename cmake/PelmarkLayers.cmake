# pelmark_layer(TARGET FOLDER): makes TARGET the library of one layer, with
# FOLDER's headers included as "FOLDER/Name.h" from the source root (and
# from include/pelmark once installed), and Pelmark::FOLDER as its name.
function(pelmark_layer target folder)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:include/pelmark>)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${folder})
  add_library(Pelmark::${folder} ALIAS ${target})
endfunction()
