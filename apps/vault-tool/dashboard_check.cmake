# Runs `corvane-vault-tool dashboard` on a copy of the derived-state fixture
# vault, with settings naming a founder for that copy, and compares what it
# prints with the expected text beside the fixture.
#   cmake -DTOOL=<corvane-vault-tool> -DSOURCE=<source tree> -DWORK=<scratch folder> -P dashboard_check.cmake
cmake_minimum_required(VERSION 3.25)

set(FIXTURE "${SOURCE}/ui/tests/fixtures/derived")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/config/corvane")
file(COPY "${FIXTURE}/vault/" DESTINATION "${WORK}/vault")
file(WRITE "${WORK}/config/corvane/config.toml" "[archives.\"${WORK}/vault\"]\nfounder = \"@I8@\"\n")

execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_CONFIG_HOME=${WORK}/config" "${TOOL}" dashboard "${WORK}/vault"
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dashboard exited with ${result}\n${output}${errors}")
endif()
file(READ "${FIXTURE}/dashboard.txt" expected)
if(NOT output STREQUAL expected)
  file(WRITE "${WORK}/printed.txt" "${output}")
  message(FATAL_ERROR "dashboard printed (also in ${WORK}/printed.txt)\n${output}\nexpected\n${expected}")
endif()

execute_process(COMMAND "${TOOL}" dashboard "${WORK}/none" OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(result EQUAL 0)
  message(FATAL_ERROR "dashboard of a missing folder succeeded\n${output}")
endif()
