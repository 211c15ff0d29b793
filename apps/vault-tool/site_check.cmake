# Runs `corvane-vault-tool site` end to end on a copy of the site fixture
# vault: the site's files with the title and root given, a refused output
# folder inside the vault, and a wrong command line.
#   cmake -DTOOL=<corvane-vault-tool> -DSOURCE=<source tree> -DWORK=<scratch folder> -P site_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/core/tests/fixtures/report_vault/" DESTINATION "${WORK}/vault")
# The overlay replaces notes of the same name: file(COPY) would skip those
# whose times equal the first copy's, as they do in a fresh checkout.
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_directory "${SOURCE}/core/tests/fixtures/site/vault" "${WORK}/vault"
                RESULT_VARIABLE copied)
if(NOT copied EQUAL 0)
  message(FATAL_ERROR "cannot copy the site fixture")
endif()

execute_process(COMMAND "${TOOL}" site "${WORK}/vault" "${WORK}/out" --year 2025 --title "Hill & Dale" --root I9 --gens 0
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "site failed (${status}): ${errors}")
endif()
if(NOT output STREQUAL "Exported to ${WORK}/out\n")
  message(FATAL_ERROR "site printed: ${output}")
endif()
foreach(name style.css index.html .site-files "persons/Stanisław Łukasiewicz.html" "photos/farm 100%.JPG")
  if(NOT EXISTS "${WORK}/out/${name}")
    message(FATAL_ERROR "the site lacks ${name}")
  endif()
endforeach()
file(READ "${WORK}/out/index.html" index)
string(FIND "${index}" "<title>Hill &amp; Dale — Hill &amp; Dale</title>" at)
if(at EQUAL -1)
  message(FATAL_ERROR "index.html lacks the title: ${index}")
endif()

execute_process(COMMAND "${TOOL}" site "${WORK}/vault" "${WORK}/vault/site"
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT errors MATCHES "^Export failed: .*cannot be written into the vault" OR EXISTS "${WORK}/vault/site")
  message(FATAL_ERROR "an output folder inside the vault was not refused (${status}): ${errors}")
endif()

execute_process(COMMAND "${TOOL}" site "${WORK}/vault" "${WORK}/x" --year 2025 --no-privacy
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT errors MATCHES "^usage: corvane-vault-tool site")
  message(FATAL_ERROR "--year with --no-privacy was taken (${status}): ${errors}")
endif()
