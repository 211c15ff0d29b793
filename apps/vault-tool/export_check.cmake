# Runs `corvane-vault-tool export` on the example vault end to end: GEDCOM
# by extension, a bundle for ".GEDZ", GEDCOM for any other extension, and
# living persons kept only with --keep-living.
#   cmake -DTOOL=<corvane-vault-tool> -DVAULT=<vault> -DWORK=<scratch folder> -P export_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(export_to out expected_id)
  execute_process(COMMAND "${TOOL}" export "${VAULT}" "${WORK}/${out}" ${ARGN}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "export ${out} failed (${status}): ${errors}")
  endif()
  if(NOT output MATCHES "^exported [^\n]*${out} \\(${expected_id}\\): [0-9]+ persons")
    message(FATAL_ERROR "export ${out} printed: ${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_in file text)
  file(READ "${WORK}/${file}" content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks: ${text}")
  endif()
endfunction()

function(expect_not_in file text)
  file(READ "${WORK}/${file}" content)
  string(FIND "${content}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} holds: ${text}")
  endif()
endfunction()

set(header "0 HEAD\n1 SOUR CorvaneFamily\n2 VERS 0.21.0\n2 NAME Corvane Family\n1 GEDC\n2 VERS 5.5.1\n")

export_to(x.ged gedcom)
if(NOT output MATCHES "\n[1-9][0-9]* living persons? written as a?placeholders? \\(--keep-living writes them whole\\)\n$")
  message(FATAL_ERROR "the export does not say how many placeholders it wrote: ${output}")
endif()
expect_in(x.ged "${header}")
expect_in(x.ged "0 TRLR\n")
# Places carry the place index's coordinates.
expect_in(x.ged "3 MAP\n4 LATI N50.02\n4 LONG E20.11\n")
# A person born in 1949 without a death is living: a placeholder.
expect_not_in(x.ged "2 DATE 20 DEC 1949")

export_to(living.ged gedcom --keep-living)
if(output MATCHES "placeholder")
  message(FATAL_ERROR "--keep-living wrote placeholders: ${output}")
endif()
expect_in(living.ged "2 DATE 20 DEC 1949")

export_to(x.txt gedcom)
expect_in(x.txt "${header}")

export_to(x.GEDZ gedz)
file(READ "${WORK}/x.GEDZ" zip_head LIMIT 4 HEX)
if(NOT zip_head STREQUAL "504b0304")
  message(FATAL_ERROR "x.GEDZ is not a zip archive: ${zip_head}")
endif()
file(ARCHIVE_EXTRACT INPUT "${WORK}/x.GEDZ" DESTINATION "${WORK}/unpacked")
file(READ "${WORK}/unpacked/corvane-family.ged" bundled)
file(READ "${WORK}/x.ged" plain)
if(NOT bundled STREQUAL plain)
  message(FATAL_ERROR "the bundle's GEDCOM differs from the plain export")
endif()
