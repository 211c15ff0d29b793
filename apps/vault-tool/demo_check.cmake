# Runs `corvane-vault-tool demo` twice on a scratch folder with a scratch
# home: the first run builds the demo vault (13 persons, 5 families, one
# commit) and lists it; the second finds it built and lists it once.
#   cmake -DTOOL=<corvane-vault-tool> -DWORK=<scratch folder> -P demo_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(DEMO "${WORK}/Demo vault")
set(ENV_ARGS "HOME=${WORK}/home" "XDG_CONFIG_HOME=${WORK}/config" "XDG_DATA_HOME=${WORK}/data"
             "GIT_CONFIG_GLOBAL=/dev/null" "GIT_CONFIG_NOSYSTEM=1")

function(run_demo expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENV_ARGS} "${TOOL}" demo "${DEMO}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "demo exited with ${result}\n${output}${errors}")
  endif()
  if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "demo printed\n${output}${errors}\nexpected to match\n${expected}")
  endif()
endfunction()

set(CONFIG "${WORK}/config/corvane-family/config.toml")
run_demo("listed first among the known vaults in [^\n]*config.toml\nbuilt the demo vault in [^\n]*/Demo vault: 13 persons, 5 families\n$")
execute_process(COMMAND git -C "${DEMO}" log --format=%s OUTPUT_VARIABLE log RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT log STREQUAL "Create demo vault\n")
  message(FATAL_ERROR "the demo's history is\n${log}")
endif()
if(NOT IS_DIRECTORY "${DEMO}/Persons")
  message(FATAL_ERROR "the demo has no Persons folder")
endif()

run_demo("built already: left as it is\n$")
file(READ "${CONFIG}" config)
string(REGEX MATCHALL "\\[\\[vaults\\]\\]" entries "${config}")
list(LENGTH entries count)
if(NOT count EQUAL 1 OR NOT config MATCHES "name = \"Demo vault\"" OR NOT config MATCHES "path = \"[^\"]*/Demo vault\"")
  message(FATAL_ERROR "config.toml after two runs:\n${config}")
endif()
