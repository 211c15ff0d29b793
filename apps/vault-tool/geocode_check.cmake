# Runs `corvane-vault-tool geocode` end to end: with the built-in tables,
# then with a pack that make-pack writes into a fresh folder.
#   cmake -DTOOL=<corvane-vault-tool> -DWORK=<scratch folder> -P geocode_check.cmake
cmake_minimum_required(VERSION 3.25)

set(places
  "Bochnia, Galicja, Austro-Węgry"
  "St. Gallen, Switzerland"
  "Springfield, Illinois, USA"
  "Springfield, USA"
  "Kraków, Austria"
  "Kraków"
  "Posen, Prussia"
  "Tarnów, Małopolskie, Polska")
list(JOIN places "\n" input)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/places.txt" "${input}\n")

function(expect_geocode label expected)
  execute_process(COMMAND "${TOOL}" geocode ${ARGN}
                  INPUT_FILE "${WORK}/places.txt"
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${label}: geocode failed (${status}): ${errors}")
  endif()
  string(REPLACE ";" "\n" expected_text "${expected}")
  if(NOT output STREQUAL "${expected_text}\n")
    message(FATAL_ERROR "${label}: geocode printed\n${output}\nexpected\n${expected_text}\n")
  endif()
endfunction()

# What both give; only the pack knows Posen by its German name.
set(expected
  "Bochnia, Galicja, Austro-Węgry\t49.96905, 20.43028\tBochnia, PL"
  "St. Gallen, Switzerland\t47.42391, 9.37477\tSankt Gallen, CH"
  "Springfield, Illinois, USA\t39.80172, -89.64371\tSpringfield, US"
  "Springfield, USA\tnone\tSeveral"
  "Kraków, Austria\tnone\tContradicted"
  "Kraków\tnone\tNoGeography"
  "@POSEN@"
  "Tarnów, Małopolskie, Polska\t50.01381, 20.98698\tTarnów, PL")

list(TRANSFORM expected REPLACE "@POSEN@" "Posen, Prussia\tnone\tContradicted" OUTPUT_VARIABLE builtin_expected)
expect_geocode("built-in tables" "${builtin_expected}")

execute_process(COMMAND "${TOOL}" make-pack "${WORK}/pack"
                OUTPUT_VARIABLE made ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make-pack failed (${status}): ${errors}")
endif()

list(TRANSFORM expected REPLACE "@POSEN@" "Posen, Prussia\t52.40692, 16.92993\tPoznań, PL" OUTPUT_VARIABLE pack_expected)
expect_geocode("pack" "${pack_expected}" --pack "${WORK}/pack")

file(REMOVE_RECURSE "${WORK}")
