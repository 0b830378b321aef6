# Run by CPack between laying out a package's files and packing them: every file, folder and link
# takes one time, SOURCE_DATE_EPOCH when it is set, else that of the commit the tree is at, so
# that the archives made twice from one commit are the same bytes. The .deb's own headers take
# the same time from SOURCE_DATE_EPOCH, set here for the rest of the run.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CPACK_SKINCLOCK_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(WARNING "no SOURCE_DATE_EPOCH and no commit: the package keeps its files' own times")
    return()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
find_program(touch touch)
if(NOT touch)
  message(WARNING "no touch program: the package keeps its files' own times")
  return()
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
execute_process(COMMAND ${touch} -h -d @$ENV{SOURCE_DATE_EPOCH} ${CPACK_TEMPORARY_DIRECTORY} ${staged}
                COMMAND_ERROR_IS_FATAL ANY)
# A zip holds local times: the same in every time zone only when packed in one.
set(ENV{TZ} UTC0)
