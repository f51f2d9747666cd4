# Sets of sibling libraries. Each set lies in its own build folder, under the real file names.

# Adds the target SET_LAYER, which builds libqvr_LAYER.so from the sources that follow, to the
# target SET_layers.
function(qvr_add_layer set layer)
  add_library(${set}_${layer} MODULE ${ARGN})
  set_target_properties(${set}_${layer} PROPERTIES OUTPUT_NAME qvr_${layer} LINKER_LANGUAGE C)
  if(NOT TARGET ${set}_layers)
    add_custom_target(${set}_layers)
  endif()
  add_dependencies(${set}_layers ${set}_${layer})
endfunction()

# Lets an assembly source include "routines.inc": a use of its macro `routine` for each name that
# the library resolves. The source must belong to one target only.
function(qvr_include_routines source)
  qvr_generate(routines routines.inc ${QVR_TABLES})
  set_source_files_properties(${source} PROPERTIES
    OBJECT_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/routines.inc
    INCLUDE_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
