# Runs skinclock-skin once and checks what a user would see: the exit status and the text.
#   cmake -DTOOL=path [-DEMULATOR=path] -DARGS="a|b" -DEXIT=n [-DEXPECT="re1|re2"] [-DREJECT=re]
#         [-DSTDOUT_ONLY=1] -P RunTool.cmake
# Lists use | so that they pass through add_test whole; every EXPECT must match stdout and stderr
# together (with STDOUT_ONLY, stdout alone, and stderr must stay empty), REJECT must not.
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" expects "${EXPECT}")
execute_process(COMMAND ${EMULATOR} ${TOOL} ${args}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(text "${out}${err}")
message("${text}")
if(STDOUT_ONLY)
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "unwanted text on stderr")
  endif()
  set(text "${out}")
endif()
if(NOT status STREQUAL "${EXIT}")
  message(FATAL_ERROR "exit status ${status}, expected ${EXIT}")
endif()
foreach(expect IN LISTS expects)
  if(NOT text MATCHES "${expect}")
    message(FATAL_ERROR "no line matches: ${expect}")
  endif()
endforeach()
if(DEFINED REJECT AND text MATCHES "${REJECT}")
  message(FATAL_ERROR "unwanted text matches: ${REJECT}")
endif()
