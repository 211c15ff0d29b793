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
  list(JOIN expected "\n" expected_text)
  if(NOT output STREQUAL "${expected_text}\n")
    message(FATAL_ERROR "${label}: geocode printed\n${output}\nexpected\n${expected_text}\n")
  endif()
endfunction()

expect_geocode("built-in tables" [[
Bochnia, Galicja, Austro-Węgry	49.96905, 20.43028	Bochnia, PL
St. Gallen, Switzerland	47.42391, 9.37477	Sankt Gallen, CH
Springfield, Illinois, USA	39.80172, -89.64371	Springfield, US
Springfield, USA	none	Several
Kraków, Austria	none	Contradicted
Kraków	none	NoGeography
Posen, Prussia	none	Contradicted
Tarnów, Małopolskie, Polska	50.01381, 20.98698	Tarnów, PL]])

execute_process(COMMAND "${TOOL}" make-pack "${WORK}/pack"
                OUTPUT_VARIABLE made ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make-pack failed (${status}): ${errors}")
endif()

expect_geocode("pack" [[
Bochnia, Galicja, Austro-Węgry	49.96905, 20.43028	Bochnia, PL
St. Gallen, Switzerland	47.42391, 9.37477	Sankt Gallen, CH
Springfield, Illinois, USA	39.80172, -89.64371	Springfield, US
Springfield, USA	none	Several
Kraków, Austria	none	Contradicted
Kraków	none	NoGeography
Posen, Prussia	52.40692, 16.92993	Poznań, PL
Tarnów, Małopolskie, Polska	50.01381, 20.98698	Tarnów, PL]] --pack "${WORK}/pack")

file(REMOVE_RECURSE "${WORK}")
