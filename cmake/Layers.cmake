# The modules of src/ stand in layers, lowest first: raster, platform, xml, skin, face, app. Each
# is a library that links only the ones below it, and each gets an include folder of its own in the
# build tree that holds only its own headers (one forwarding header each), so that a file can
# name the headers of its own layer and of those it links, and an include of a layer above fails
# to build. Forwarding headers rather than a link to src/: they need no symbolic links, which
# Windows gives only to some users.
#   skinclock_layer_headers(<target> <layer>)
function(skinclock_layer_headers target layer)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  set(folder ${PROJECT_SOURCE_DIR}/src/${layer})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.h)
  foreach(header IN LISTS headers)
    # Written only when it changes, so configuring again rebuilds nothing.
    file(CONFIGURE OUTPUT ${root}/${layer}/${header}
         CONTENT "#include \"${folder}/${header}\"\n" @ONLY)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
