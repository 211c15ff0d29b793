# Runs `corvane-vault-tool terms` on a copy of the term fixture vault and
# compares what it prints with the expected text beside the fixture.
#   cmake -DTOOL=<corvane-vault-tool> -DSOURCE=<source tree> -DWORK=<scratch folder> -P terms_check.cmake
cmake_minimum_required(VERSION 3.25)

set(FIXTURE "${SOURCE}/ui/tests/fixtures/terms")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/config")
file(COPY "${FIXTURE}/vault/" DESTINATION "${WORK}/vault")

execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_CONFIG_HOME=${WORK}/config" "${TOOL}" terms "${WORK}/vault"
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "terms exited with ${result}\n${output}${errors}")
endif()
file(READ "${FIXTURE}/terms.txt" expected)
if(NOT output STREQUAL expected)
  file(WRITE "${WORK}/printed.txt" "${output}")
  message(FATAL_ERROR "terms printed (also in ${WORK}/printed.txt)\n${output}\nexpected\n${expected}")
endif()

execute_process(COMMAND "${TOOL}" terms "${WORK}/none" OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(result EQUAL 0)
  message(FATAL_ERROR "terms of a missing folder succeeded\n${output}")
endif()
