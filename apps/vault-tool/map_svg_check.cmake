# Runs `corvane-vault-tool map-svg` on the example vault: the document parses
# (xmllint) and draws (rsvg-convert, kept under the gallery folder), holds no
# nan or inf, the same bytes twice; switches change it; bad options fail.
#   cmake -DTOOL=<corvane-vault-tool> -DVAULT=<examples/vault> -DWORK=<scratch> -DGALLERY=<folder> -P map_svg_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}" "${GALLERY}")

function(run_svg out)
  execute_process(COMMAND "${TOOL}" map-svg "${VAULT}" "${WORK}/${out}" ${ARGN}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "map-svg ${out} ${ARGN} failed (${status}): ${errors}")
  endif()
  execute_process(COMMAND xmllint --noout "${WORK}/${out}" RESULT_VARIABLE lint ERROR_VARIABLE lint_errors)
  if(NOT lint EQUAL 0)
    message(FATAL_ERROR "xmllint refused ${out}: ${lint_errors}")
  endif()
  file(READ "${WORK}/${out}" text)
  if(text MATCHES "[\" MLZ(-](nan|inf)")
    message(FATAL_ERROR "${out} holds a non-finite number")
  endif()
endfunction()

run_svg(map.svg)
run_svg(again.svg)
file(SHA256 "${WORK}/map.svg" a)
file(SHA256 "${WORK}/again.svg" b)
if(NOT a STREQUAL b)
  message(FATAL_ERROR "two runs gave different documents")
endif()
execute_process(COMMAND rsvg-convert -o "${GALLERY}/examples-vault.png" "${WORK}/map.svg" RESULT_VARIABLE drawn)
if(NOT drawn EQUAL 0)
  message(FATAL_ERROR "rsvg-convert could not draw the map")
endif()

# The built-in world's lakes and the names of its oceans and seas, among
# them some from Natural Earth that no hand wrote (the Labrador Sea, the Sea
# of Okhotsk), as the look's lakes and names switches have them; the oceans
# and the larger seas keep their place beside the country names.
file(READ "${WORK}/map.svg" full)
foreach(drawn "class=\"lakes\"" ">Labrador Sea</text>" ">Sea of Okhotsk</text>" ">Pacific Ocean</text>"
              ">Atlantic Ocean</text>" ">Mediterranean Sea</text>" ">Black Sea</text>" ">Baltic Sea</text>"
              ">Caspian Sea</text>" ">Gulf of Mexico</text>")
  string(FIND "${full}" "${drawn}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the map lacks ${drawn}")
  endif()
endforeach()

run_svg(bare.svg --look none --layers none --points people)
file(READ "${WORK}/bare.svg" bare)
if(bare MATCHES "graticule|waterline|lakes|Labrador Sea|Pacific Ocean")
  message(FATAL_ERROR "switched-off look still drawn")
endif()
run_svg(no-names.svg --look lakes --layers none)
file(READ "${WORK}/no-names.svg" no_names)
if(no_names MATCHES "<text" OR NOT no_names MATCHES "class=\"lakes\"")
  message(FATAL_ERROR "with names off and lakes on: names drawn or lakes missing")
endif()
run_svg(year.svg --year 1900 --month 6 --keep-living --layers trails,places)

# A word it does not know is named, with the words it knows.
foreach(wrong "--look|rivers|unknown look 'rivers'; known: waterlines, lakes, graticule, names, none"
              "--layers|trails,roads|unknown layer 'roads'; known: trails, places, provinces, countries, historical, annotations, none"
              "--points|nowhere|unknown points 'nowhere'; known: places, people")
  string(REPLACE "|" ";" parts "${wrong}")
  list(GET parts 0 option)
  list(GET parts 1 value)
  list(GET parts 2 message)
  execute_process(COMMAND "${TOOL}" map-svg "${VAULT}" "${WORK}/bad.svg" ${option} ${value}
                  OUTPUT_QUIET ERROR_VARIABLE said RESULT_VARIABLE status)
  string(FIND "${said}" "${message}" at)
  if(NOT status EQUAL 2 OR at LESS 0)
    message(FATAL_ERROR "map-svg ${option} ${value} gave ${status}: ${said}")
  endif()
endforeach()

foreach(bad "--points;nowhere" "--look;sparkles" "--layers;x" "--year")
  execute_process(COMMAND "${TOOL}" map-svg "${VAULT}" "${WORK}/bad.svg" ${bad} RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "map-svg accepted ${bad}")
  endif()
endforeach()

# A drawn map whose file does not read: the export fails, says why, writes
# no document and leaves the file as it is (never renamed aside).
file(COPY "${VAULT}/" DESTINATION "${WORK}/broken-vault")
set(broken "{\"type\": \"FeatureCollection\", \"features\": []} and more")
file(WRITE "${WORK}/broken-vault/map.geojson" "${broken}")
execute_process(COMMAND "${TOOL}" map-svg "${WORK}/broken-vault" "${WORK}/broken.svg"
                OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT errors MATCHES "map.geojson could not be read: .* at line 1 column")
  message(FATAL_ERROR "map-svg with an unreadable map.geojson: status ${status}: ${errors}")
endif()
file(READ "${WORK}/broken-vault/map.geojson" kept)
if(NOT kept STREQUAL broken OR EXISTS "${WORK}/broken-vault/map.geojson.bad" OR EXISTS "${WORK}/broken.svg")
  message(FATAL_ERROR "map-svg touched the unreadable map.geojson or wrote a document")
endif()
