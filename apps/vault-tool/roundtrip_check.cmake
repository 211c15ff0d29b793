# Each GEDCOM file of a folder, in the writer's own form, imported into a new
# vault folder by `corvane-vault-tool import` and exported again by
# `corvane-family-cli`, comes back byte for byte from the first cycle, and a
# second cycle gives the same bytes again:
# - facts.ged: a residence without a value writes no space after its tag, and
#   the facts keep the file's order (an occupation after a residence or a
#   religion stays there);
# - siblings.ged: a family of children without parents keeps its census and
#   its adopted child, and a foster child of a single parent stays a foster
#   child;
# - kept.ged: what an import of another program's file kept without a field
#   of its own (further names, a second birth, a will, LDS ordinances, REFN,
#   a source's DATA, ages of the partners at a marriage, a link to a missing
#   photo) and step and adopted children go out and come back the same.
#   cmake -DTOOL=<corvane-vault-tool> -DCLI=<corvane-family-cli> -DFIXTURES=<folder> -DWORK=<scratch folder>
#         -P roundtrip_check.cmake
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/check_scratch.cmake")

function(expect_same_bytes got want)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${got}" "${want}" RESULT_VARIABLE differ)
  if(differ)
    file(READ "${got}" got_text)
    message(FATAL_ERROR "${got} differs from ${want}:\n${got_text}")
  endif()
endfunction()

# The file without the header's program name and version, which the
# fixtures leave out so that a new version changes none of them.
function(body_of file out_var)
  file(READ "${file}" text)
  string(REGEX REPLACE "^0 HEAD\n1 SOUR [^\n]*\n2 VERS [^\n]*\n2 NAME [^\n]*\n" "0 HEAD\n" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB fixtures "${FIXTURES}/*.ged")
if(NOT fixtures)
  message(FATAL_ERROR "no GEDCOM files in ${FIXTURES}")
endif()
foreach(fixture IN LISTS fixtures)
  get_filename_component(name "${fixture}" NAME_WE)
  set(previous "${fixture}")
  foreach(cycle IN ITEMS 1 2)
    set(exported "${WORK}/${name}-${cycle}.ged")
    run("${TOOL}" import "${previous}" "${WORK}/${name}-vault-${cycle}")
    run("${CLI}" "${WORK}/${name}-vault-${cycle}" export "${exported}")
    file(STRINGS "${exported}" spaced REGEX " $")
    if(spaced)
      message(FATAL_ERROR "${name}, cycle ${cycle}: lines ending in a space: ${spaced}")
    endif()
    body_of("${exported}" got)
    body_of("${fixture}" want)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${name}, cycle ${cycle}: ${exported} differs from ${fixture}:\n${got}")
    endif()
    if(cycle EQUAL 2)
      expect_same_bytes("${exported}" "${WORK}/${name}-1.ged")
    endif()
    set(previous "${exported}")
  endforeach()
endforeach()

file(REMOVE_RECURSE "${WORK}")
