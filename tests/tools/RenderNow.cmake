# render without --time draws the face of the local time when it runs, and says which: the face is
# the very one rendered for that time given with --time, and the time lies between the moments
# before and after the run.
#   cmake -DTOOL=path [-DEMULATOR=path] -DSKIN=folder -DOUT=scratch-folder -P RenderNow.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
string(TIMESTAMP before "%H:%M:%S")
execute_process(COMMAND ${EMULATOR} ${TOOL} render "${SKIN}" -o "${OUT}/now.png"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
string(TIMESTAMP after "%H:%M:%S")
message("${out}${err}")
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}, expected 0")
endif()
if(NOT out MATCHES "wrote [^\n]*now.png \\(64 x 64\\), the face at ([0-2][0-9]:[0-5][0-9]:[0-5][0-9])\n")
  message(FATAL_ERROR "no line says which time was rendered")
endif()
set(at "${CMAKE_MATCH_1}")
# Across midnight the order of the texts says nothing.
if(NOT after STRLESS before AND (at STRLESS before OR after STRLESS at))
  message(FATAL_ERROR "rendered ${at}, not a time between ${before} and ${after}")
endif()
execute_process(COMMAND ${EMULATOR} ${TOOL} render "${SKIN}" --time ${at} -o "${OUT}/given.png"
                RESULT_VARIABLE status TIMEOUT 60)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "rendering ${at} given ended with ${status}")
endif()
file(SHA256 "${OUT}/now.png" now)
file(SHA256 "${OUT}/given.png" given)
file(REMOVE_RECURSE "${OUT}")
if(NOT now STREQUAL given)
  message(FATAL_ERROR "the face rendered now is not the face of ${at}")
endif()
