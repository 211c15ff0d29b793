# The scratch folder and environment of a check script run with -P: WORK made
# afresh with its own settings and data homes, git's global and system
# settings out of reach. `run` runs a command in WORK and fails the check on a
# non-zero status; the command's output is left in `out`.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/config" "${WORK}/data")
set(ENV{GIT_CONFIG_GLOBAL} /dev/null)
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{XDG_CONFIG_HOME} "${WORK}/config")
set(ENV{XDG_DATA_HOME} "${WORK}/data")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}): ${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()
