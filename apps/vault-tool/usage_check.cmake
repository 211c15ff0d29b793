# The tool as a user types it: --help prints every command, one a line, on
# standard output and exits 0; a wrong command line exits 2 with the usage on
# standard error; a vault or file that cannot be read exits 1 in every
# command, and the import of a missing file names the file.
#   cmake -DTOOL=<corvane-vault-tool> -DSOURCE=<vault-tool sources> -DWORK=<scratch folder> -P usage_check.cmake
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/check_scratch.cmake")

function(expect_exit want)
  execute_process(COMMAND "${TOOL}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL want)
    message(FATAL_ERROR "${ARGN}: exit ${status}, expected ${want}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

foreach(flag IN ITEMS --help -h)
  expect_exit(0 ${flag})
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${flag} wrote to standard error: ${err}")
  endif()
  set(help "${out}")
endforeach()

# Every command the tool dispatches is in the usage, at the start of a line.
file(READ "${SOURCE}/vault_tool.cpp" main_source)
string(REGEX MATCHALL "command == \"[a-z][a-z-]*\"" dispatched "${main_source}")
list(REMOVE_DUPLICATES dispatched)
list(LENGTH dispatched count)
if(count LESS 25)
  message(FATAL_ERROR "only ${count} commands found in vault_tool.cpp")
endif()
foreach(found IN LISTS dispatched)
  string(REGEX REPLACE "command == \"([a-z-]+)\"" "\\1" name "${found}")
  if(NOT help MATCHES "\n  ${name}( [^\n]*)?\n")
    message(FATAL_ERROR "the usage has no line for ${name}:\n${help}")
  endif()
endforeach()
if(NOT help MATCHES "\n  2  the command line is wrong")
  message(FATAL_ERROR "the usage does not give the exit codes:\n${help}")
endif()

expect_exit(2)
if(NOT err MATCHES "^usage: corvane-vault-tool <command>" OR NOT out STREQUAL "")
  message(FATAL_ERROR "no command: ${out}${err}")
endif()
expect_exit(2 no-such-command)
expect_exit(2 export "${WORK}/none")

# A vault that is not there: the same exit in every command that reads one.
foreach(command IN ITEMS audit stats terms dashboard duplicates)
  expect_exit(1 ${command} "${WORK}/none")
endforeach()
expect_exit(1 export "${WORK}/none" "${WORK}/out.ged")

expect_exit(1 import "${WORK}/missing.ged" "${WORK}/vault")
if(NOT err MATCHES "${WORK}/missing.ged: No such file or directory")
  message(FATAL_ERROR "the missing file is not named: ${err}")
endif()
