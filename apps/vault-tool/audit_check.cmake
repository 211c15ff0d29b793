# Runs `corvane-vault-tool audit` on copies of the audit fixture vault
# (which holds errors: exit 1) and of the example vault (clean: exit 0).
#   cmake -DTOOL=<corvane-vault-tool> -DSOURCE=<source tree> -DWORK=<scratch folder> -P audit_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${SOURCE}/core/tests/fixtures/quality/vault/" DESTINATION "${WORK}/fixture")
file(COPY "${SOURCE}/examples/vault/" DESTINATION "${WORK}/example")

function(expect_audit folder status total)
  execute_process(COMMAND "${TOOL}" audit "${WORK}/${folder}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL status)
    message(FATAL_ERROR "${folder}: audit exited with ${result}, expected ${status}\n${output}${errors}")
  endif()
  if(NOT output MATCHES "(^|\n)${total}\n$")
    message(FATAL_ERROR "${folder}: audit printed\n${output}\nwithout the total line ${total}")
  endif()
endfunction()

expect_audit(fixture 1 "26 issues \\(9 errors, 17 warnings\\)")
expect_audit(example 0 "0 issues \\(0 errors, 0 warnings\\)")
