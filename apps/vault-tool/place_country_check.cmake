# Runs `corvane-vault-tool import` on GEDCOM files whose place texts end in a
# state, a county or a code that is also a country's: the place notes name
# the country the file's other places lie in, never a state for a country,
# and leave the country empty where nothing decides.
#   cmake -DTOOL=<corvane-vault-tool> -DWORK=<scratch folder> -P place_country_check.cmake
cmake_minimum_required(VERSION 3.25)

find_program(GIT git)
if(NOT GIT)
  message(STATUS "git not found: place country check skipped")
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/check_scratch.cmake")
file(MAKE_DIRECTORY "${WORK}/in")

# A GEDCOM file of one person per place text, each born there.
function(write_places_file file)
  set(text "0 HEAD\n1 CHAR UTF-8\n")
  set(i 0)
  foreach(place IN LISTS ARGN)
    math(EXPR i "${i} + 1")
    string(APPEND text "0 @I${i}@ INDI\n1 NAME P${i} /Lee/\n1 BIRT\n2 PLAC ${place}\n")
  endforeach()
  string(APPEND text "0 TRLR\n")
  file(WRITE "${file}" "${text}")
endfunction()

# Each place note's name, region, country and county lines joined by "|",
# one note a line, in the order of the notes' names.
function(expect_places vault want)
  file(GLOB notes "${vault}/Places/*.md")
  set(got "")
  foreach(note IN LISTS notes)
    file(STRINGS "${note}" lines ENCODING UTF-8 REGEX "^(name|county|region|country): ")
    list(JOIN lines "|" joined)
    list(APPEND got "${joined}")
  endforeach()
  list(SORT got)
  list(JOIN got "\n" got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${vault}: place notes:\n${got}\nexpected:\n${want}")
  endif()
endfunction()

# The places of a file from the United States: the states by name and by
# code, though "VA", "KY", "GA" are also countries' codes and Georgia,
# Maryland, Montana and Florida also regions or names of other countries.
set(us "United States of America")
write_places_file("${WORK}/in/us.ged" "Richmond, VA" "Louisville, KY" "Baltimore, Maryland" "Helena, Montana"
                  "Tampa, Florida" "Savannah, Georgia" "Athens, GA" "Washington, D.C." "Boston, Massachusetts"
                  "Chicago, Illinois" "Reno, Washoe, Nevada, USA")
run("${TOOL}" import "${WORK}/in/us.ged" "${WORK}/us")
expect_places("${WORK}/us" "name: Athens|region: GA|country: ${us}
name: Baltimore|region: Maryland|country: ${us}
name: Boston|region: Massachusetts|country: ${us}
name: Chicago|region: Illinois|country: ${us}
name: Helena|region: Montana|country: ${us}
name: Louisville|region: KY|country: ${us}
name: Reno|region: Nevada|country: USA|county: Washoe
name: Richmond|region: VA|country: ${us}
name: Savannah|region: Georgia|country: ${us}
name: Tampa|region: Florida|country: ${us}
name: Washington|region: D.C.|country: ${us}")

# A file from England: its Isle of Wight is England's.
write_places_file("${WORK}/in/england.ged" "Osborne House, Isle of Wight" "Windsor Castle, Berkshire, England"
                  "Sandringham, Norfolk, England")
run("${TOOL}" import "${WORK}/in/england.ged" "${WORK}/england")
expect_places("${WORK}/england" "name: Osborne House|region: England|country: United Kingdom|county: Isle of Wight
name: Sandringham|region: Norfolk|country: England
name: Windsor Castle|region: Berkshire|country: England")

# Nothing decides: no country is written, the text is kept.
write_places_file("${WORK}/in/open.ged" "Osborne House, Isle of Wight" "Savannah, Georgia"
                  "Georgetown, Washington D.C.")
run("${TOOL}" import "${WORK}/in/open.ged" "${WORK}/open")
expect_places("${WORK}/open" "name: Georgetown|region: Washington D.C.
name: Osborne House|region: Isle of Wight
name: Savannah|region: Georgia")
# Savannah is found in the place tables, but its note holds no country: its
# display name claims none either, where a settled one keeps its code.
function(expect_display vault name want)
  file(STRINGS "${vault}/Places/${name}" shown ENCODING UTF-8 REGEX "^display_name: ")
  if(NOT shown STREQUAL "display_name: ${want}")
    message(FATAL_ERROR "${vault}/Places/${name}: '${shown}', expected the display name ${want}")
  endif()
endfunction()
foreach(folder IN ITEMS open us)
  file(GLOB notes RELATIVE "${WORK}/${folder}/Places" "${WORK}/${folder}/Places/*.md")
  foreach(note IN LISTS notes)
    file(STRINGS "${WORK}/${folder}/Places/${note}" named ENCODING UTF-8 REGEX "^name: Savannah$")
    if(named)
      set(savannah_${folder} "${note}")
    endif()
  endforeach()
endforeach()
expect_display("${WORK}/open" "${savannah_open}" "Savannah")
expect_display("${WORK}/us" "${savannah_us}" "Savannah, US")

file(REMOVE_RECURSE "${WORK}")
