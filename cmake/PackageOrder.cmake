# Run by CPack once it has packed a tarball or a zip, before it hands the package over: the same
# files packed again in the order of their names, since CPack takes them in the order the file
# system lists them, which is another on another file system. Their times are the ones that
# PackageTimes.cmake gave them.
if(NOT CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
  return()
endif()
get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${CPACK_TOPLEVEL_DIRECTORY}
     "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
set(list_file ${CPACK_TOPLEVEL_DIRECTORY}/names-in-order.txt)
if(CPACK_GENERATOR STREQUAL "TGZ")
  # GNU tar, as every Linux that builds the tarball has it, with the folders as entries of their
  # own and owned by root, whoever packs.
  list(PREPEND entries ${top})
  list(JOIN entries "\n" names)
  file(WRITE ${list_file} "${names}\n")
  find_program(tar tar REQUIRED)
  find_program(gzip gzip REQUIRED)
  execute_process(
    COMMAND ${tar} --create --no-recursion --format=gnu --owner=0 --group=0 --numeric-owner
            --files-from=${list_file} --file=-
    COMMAND ${gzip} -9n
    WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY} OUTPUT_FILE ${CPACK_PACKAGE_FILES}
    COMMAND_ERROR_IS_FATAL ANY)
else()
  # CMake's own archiver, which takes in a folder's contents too: files and links only.
  set(files)
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK ${CPACK_TOPLEVEL_DIRECTORY}/${entry} OR
       NOT IS_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}/${entry})
      list(APPEND files ${entry})
    endif()
  endforeach()
  list(JOIN files "\n" names)
  file(WRITE ${list_file} "${names}\n")
  file(REMOVE ${CPACK_PACKAGE_FILES})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${CPACK_PACKAGE_FILES} --format=zip
                          --files-from=${list_file}
                  WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY} COMMAND_ERROR_IS_FATAL ANY)
endif()
