# Runs one validator on one file: it passes when the validator exits 0 and, with QUIET, prints
# no warning: nothing on stderr (QUIET=stderr, for man, whose page goes to stdout) or nothing at
# all (QUIET=all). A validator that is not installed makes the test skipped, and says which.
#   cmake -DVALIDATOR=path -DNAME=name -DARGS="a|b" [-DQUIET=stderr|all] -P Validate.cmake
if(NOT VALIDATOR)
  message("SKIPPED: ${NAME} is not installed")
  return()
endif()
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${VALIDATOR} ${args}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME} exited with ${status}")
endif()
if((QUIET STREQUAL "stderr" AND NOT err STREQUAL "") OR
   (QUIET STREQUAL "all" AND NOT "${out}${err}" STREQUAL ""))
  message(FATAL_ERROR "${NAME} warned")
endif()
