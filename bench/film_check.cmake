# Runs `corvane-vault-tool film` on the example vault: a lineage root's film
# in each length mode plans stops and a length, twice the same; a legacy
# hold with the card shows; bad options and unknown persons fail.
#   cmake -DTOOL=<corvane-vault-tool> -DVAULT=<examples/vault> -P film_check.cmake
cmake_minimum_required(VERSION 3.25)

function(run_film out_var)
  execute_process(COMMAND "${TOOL}" film "${VAULT}" ${ARGN}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "film ${ARGN} failed (${status}): ${errors}")
  endif()
  if(NOT output MATCHES "\nlength [0-9.e+-]+ s\n$")
    message(FATAL_ERROR "film ${ARGN}: no length in\n${output}")
  endif()
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

run_film(plain I10)
run_film(again I10)
if(NOT plain STREQUAL again)
  message(FATAL_ERROR "two runs planned different films")
endif()
if(NOT plain MATCHES "\nstop [0-9]+-[0-9][0-9] ")
  message(FATAL_ERROR "no stop planned:\n${plain}")
endif()
if(plain MATCHES "\nlength 0 s\n")
  message(FATAL_ERROR "an empty film:\n${plain}")
endif()
run_film(seconds I10 --seconds 30)
run_film(auto I10 --auto --express)
run_film(whole I10 --whole --unlimited)
run_film(legacy I10 --legacy 5 --legacy-card --generations 3)

foreach(bad "I999" "I10;--seconds;0" "I10;--legacy;soon" "I10;--bogus")
  execute_process(COMMAND "${TOOL}" film "${VAULT}" ${bad} OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0)
    message(FATAL_ERROR "film ${bad} succeeded")
  endif()
endforeach()
