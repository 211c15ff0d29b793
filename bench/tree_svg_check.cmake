# Runs `corvane-vault-tool tree-svg` and `site` on the example vault: the
# tree images, vertical and horizontal, and the site's tree page and
# mini-trees, each checked by xmllint; a person who is nobody and a wrong
# command line fail.
#   cmake -DTOOL=<corvane-vault-tool> -DVAULT=<examples/vault> -DWORK=<scratch folder> -P tree_svg_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(check_svg file)
  execute_process(COMMAND xmllint --noout "${file}" ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${file} is not well-formed: ${errors}")
  endif()
endfunction()

foreach(variant "vertical" "horizontal;--horizontal" "all;--all-spouses;--depth;12" "descendants;--view;descendants;--no-relations")
  list(GET variant 0 name)
  list(SUBLIST variant 1 -1 options)
  execute_process(COMMAND "${TOOL}" tree-svg "${VAULT}" I10 "${WORK}/${name}.svg" ${options}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "${WORK}/${name}.svg\n")
    message(FATAL_ERROR "tree-svg ${name} failed (${status}): ${output}${errors}")
  endif()
  check_svg("${WORK}/${name}.svg")
  file(READ "${WORK}/${name}.svg" svg)
  string(FIND "${svg}" "<rect class=\"focus\"" focus)
  if(focus EQUAL -1)
    message(FATAL_ERROR "${name}.svg has no focus card")
  endif()
endforeach()
file(READ "${WORK}/vertical.svg" vertical)
string(FIND "${vertical}" ">Antoni Kos</text>" named)
if(named EQUAL -1)
  message(FATAL_ERROR "vertical.svg lacks the focus's name")
endif()

execute_process(COMMAND "${TOOL}" tree-svg "${VAULT}" I999 "${WORK}/none.svg"
                ERROR_VARIABLE errors RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT errors MATCHES "^error: no person" OR EXISTS "${WORK}/none.svg")
  message(FATAL_ERROR "a person who is nobody was not refused (${status}): ${errors}")
endif()
execute_process(COMMAND "${TOOL}" tree-svg "${VAULT}" I10 "${WORK}/x.svg" --view sideways
                ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "a wrong view was not refused (${status}): ${errors}")
endif()

# The site: its tree page and a person page's mini-tree carry linked SVG.
execute_process(COMMAND "${TOOL}" site "${VAULT}" "${WORK}/site" --root I10
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "site failed (${status}): ${errors}")
endif()
file(GLOB pages "${WORK}/site/*.html" "${WORK}/site/persons/*.html")
set(trees 0)
foreach(page IN LISTS pages)
  file(READ "${page}" html)
  string(FIND "${html}" "<svg xmlns=" start)
  if(start EQUAL -1)
    continue()
  endif()
  string(FIND "${html}" "</svg>" end REVERSE)
  math(EXPR length "${end} + 6 - ${start}")
  string(SUBSTRING "${html}" ${start} ${length} svg)
  string(FIND "${svg}" "<a href=\"" linked)
  if(linked EQUAL -1)
    message(FATAL_ERROR "the tree in ${page} links no card")
  endif()
  math(EXPR trees "${trees} + 1")
  file(WRITE "${WORK}/page-${trees}.svg" "${svg}")
  check_svg("${WORK}/page-${trees}.svg")
endforeach()
if(trees LESS 2)
  message(FATAL_ERROR "the site holds ${trees} tree pictures")
endif()
