# A skin folder whose name holds an escape sequence and a line break: the tool prints them as
# \xNN, so the terminal is not recoloured and the verdict stays on one line.
#   cmake -DTOOL=path -DSKIN=fixture-folder -DOUT=scratch-folder -P ControlCharacters.cmake
string(ASCII 27 esc)
set(folder "${OUT}/Red${esc}[31mName\nX")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${folder}")
file(GLOB files "${SKIN}/*")
file(COPY ${files} DESTINATION "${folder}")
execute_process(COMMAND ${TOOL} check "${folder}" RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 60)
file(REMOVE_RECURSE "${OUT}")
message("${out}${err}")
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}, expected 0")
endif()
string(FIND "${out}${err}" "${esc}" raw)
if(NOT raw EQUAL -1)
  message(FATAL_ERROR "an escape character reached the output raw")
endif()
if(NOT out MATCHES "Red\\\\x1b\\[31mName\\\\x0aX: ok: dial")
  message(FATAL_ERROR "the name is not printed escaped on the verdict's one line")
endif()
