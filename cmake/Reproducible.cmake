# Packages made twice from one commit are the same bytes, wherever the tree is and whenever it is
# built: no folder of this machine goes into the programs (their debug info, and the build id
# computed over it), no time into the Windows programs' headers, and the archives take their
# times from the commit (cmake/PackageTimes.cmake).
if(MSVC)
  add_compile_options(/Brepro)
  add_link_options(/Brepro)
  return()
endif()
# GCC tries the prefix given last first, and the build folder usually lies in the source folder.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
