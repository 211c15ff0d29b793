# Runs `corvane-vault-tool import` end to end: the person table fixture into
# a new vault folder (put under git), then a second table merged into it and
# replacing it; a file of no importer's kind and a missing file are refused
# and change nothing; a GEDCOM file into another new folder. Checked: the
# printed counts and warnings, the person and place notes and the commits.
#   cmake -DTOOL=<corvane-vault-tool> -DFIXTURE=<import fixtures> -DWORK=<scratch folder> -P import_check.cmake
cmake_minimum_required(VERSION 3.25)

find_program(GIT git)
if(NOT GIT)
  message(STATUS "git not found: import check skipped")
  return()
endif()

set(vault "${WORK}/vault")
include("${CMAKE_CURRENT_LIST_DIR}/check_scratch.cmake")

function(expect_output want)
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "output:\n${out}\nexpected:\n${want}")
  endif()
endfunction()

function(person_notes_in folder want)
  file(GLOB notes "${folder}/Persons/*.md")
  list(LENGTH notes count)
  if(NOT count EQUAL want)
    message(FATAL_ERROR "${count} person notes, expected ${want}: ${notes}")
  endif()
endfunction()

function(person_notes want)
  person_notes_in("${vault}" ${want})
endfunction()

run("${TOOL}" import "${FIXTURE}/people.csv" "${vault}")
file(READ "${FIXTURE}/people.warnings.txt" warnings)
string(REGEX REPLACE "([^\n]+)\n" "warning: \\1\n" warnings "${warnings}")
expect_output("imported ${FIXTURE}/people.csv: 10 persons, 4 families, 0 sources, 0 place coordinates, media: 0 copied, 0 deduplicated, 0 external, 0 missing; rows not read: 1\n${warnings}")
person_notes(10)
run("${GIT}" -C "${vault}" log -1 --format=%s)
expect_output("Import GEDCOM\n")

file(WRITE "${WORK}/in/two.csv" "name,born,spouse\nAda Byron,1815,William King\nWilliam King,1805\n")
run("${TOOL}" import "${WORK}/in/two.csv" "${vault}" --merge)
expect_output("imported ${WORK}/in/two.csv: 2 persons, 1 families, 0 sources, 0 place coordinates, media: 0 copied, 0 deduplicated, 0 external, 0 missing, 0 skipped\nmerged: 2 persons added, 0 merged, 1 families added\n")
person_notes(12)
run("${GIT}" -C "${vault}" log -1 --format=%s)
expect_output("Import & merge\n")

# A plain import into a vault is refused before anything is written, for a
# GEDCOM file and a table alike: the message names --merge and --replace.
run("${GIT}" -C "${vault}" rev-parse HEAD)
set(head_before "${out}")
foreach(file IN ITEMS "${FIXTURE}/555SAMPLE.GED" "${WORK}/in/two.csv")
  execute_process(COMMAND "${TOOL}" import "${file}" "${vault}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 1 OR NOT err MATCHES "^error: .*--merge.*--replace" OR NOT out STREQUAL "")
    message(FATAL_ERROR "a plain import of ${file} into a vault gave ${status}: ${out}${err}")
  endif()
endforeach()
person_notes(12)
run("${GIT}" -C "${vault}" rev-parse HEAD)
expect_output("${head_before}")
run("${GIT}" -C "${vault}" status --porcelain)
expect_output("")

# Refused files change nothing.
file(WRITE "${WORK}/in/people.txt" "name\nA\n")
foreach(file IN ITEMS "${WORK}/in/people.txt" "${WORK}/in/missing.csv")
  execute_process(COMMAND "${TOOL}" import "${file}" "${vault}" --replace
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(status EQUAL 0 OR NOT err MATCHES "^error: ")
    message(FATAL_ERROR "importing ${file} gave ${status}: ${out}${err}")
  endif()
endforeach()
person_notes(12)

# A replacement that would leave fewer persons is refused and changes
# nothing: a file of no person, and a file of fewer persons than the vault
# (a note that cannot be read counts as someone's).
file(WRITE "${WORK}/in/header.ged" "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n")
file(WRITE "${vault}/Persons/Typo.md" "---\ntype: person\ngiven: [Ann\n---\n\nTyped by hand.\n")
foreach(file IN ITEMS "${WORK}/in/header.ged" "${WORK}/in/two.csv")
  execute_process(COMMAND "${TOOL}" import "${file}" "${vault}" --replace
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 1 OR NOT err MATCHES "^error: Not replaced: the file brings [02] people and the archive holds 13 .*--replace --force")
    message(FATAL_ERROR "replacing with ${file} gave ${status}: ${out}${err}")
  endif()
endforeach()
person_notes(13)
file(REMOVE "${vault}/Persons/Typo.md")
execute_process(COMMAND "${TOOL}" import "${WORK}/in/two.csv" "${vault}" --merge --force
                OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "--force after --merge gave ${status}")
endif()

run("${TOOL}" import "${WORK}/in/two.csv" "${vault}" --replace --force)
person_notes(2)
# Everything was committed: the snapshot before the replacement adds no commit.
run("${GIT}" -C "${vault}" log --format=%s)
expect_output("Import GEDCOM\nImport & merge\nImport GEDCOM\n")
run("${GIT}" -C "${vault}" status --porcelain -- Persons Sources)
expect_output("")

# A GEDCOM file: its MAP coordinates land in the place notes, its media
# files are missing.
run("${TOOL}" import "${FIXTURE}/dialect.ged" "${WORK}/gedcom")
file(READ "${FIXTURE}/dialect.warnings.txt" warnings)
string(REGEX REPLACE "([^\n]+)\n" "warning: \\1\n" warnings "${warnings}")
expect_output("imported ${FIXTURE}/dialect.ged: 5 persons, 3 families, 2 sources, 3 place coordinates, media: 0 copied, 0 deduplicated, 0 external, 4 missing, 0 skipped\n${warnings}missing media: @I1@: photos/anna.jpg\nmissing media: @I1@: photos/portrait.jpg\nmissing media: @S1@: scans/book.jpg\nmissing media: @S1@: scans/birth.jpg\n")
file(STRINGS "${WORK}/gedcom/Places/L1.md" krakow ENCODING UTF-8 REGEX "^(name|lat|lon): ")
if(NOT krakow STREQUAL "name: Kraków;lat: 50.0614;lon: 19.9366")
  message(FATAL_ERROR "Places/L1.md: ${krakow}")
endif()

# A spreadsheet's table: quoted cells with commas, a column the import does
# not read, a date whose day and month may be read either way round (kept as
# written).
file(WRITE "${WORK}/in/sheet.csv"
  "name,sex,born,died,father,mother,spouse,notes\r\nJohn Smith,M\r\nMary Ann Jones,F\r\n"
  "\"Smith, Jr., John\",M,3/4/1880,,John Smith,Mary Ann Jones,,\"has, commas\"\r\n")
run("${TOOL}" import "${WORK}/in/sheet.csv" "${WORK}/sheet")
expect_output("imported ${WORK}/in/sheet.csv: 3 persons, 1 families, 0 sources, 0 place coordinates, media: 0 copied, 0 deduplicated, 0 external, 0 missing, 0 skipped\nwarning: line 1: column \"notes\" is not read\n")
file(STRINGS "${WORK}/sheet/Persons/I3.md" junior ENCODING UTF-8 REGEX "^(- John Smith|born:|- '\\[\\[)")
if(NOT junior STREQUAL "- John Smith Jr;born: 3/4/1880;- '[[I1|John Smith]]';- '[[I2|Mary Ann Jones]]'")
  message(FATAL_ERROR "Persons/I3.md: ${junior}")
endif()

# Place texts that end with a state, a province or a county: their notes
# name the country.
file(WRITE "${WORK}/in/regions.ged"
  "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Lee/\n1 BIRT\n2 PLAC Reno, Washoe Co., NV\n"
  "1 DEAT\n2 PLAC Toronto, Ontario\n0 @I2@ INDI\n1 NAME Bo /Lee/\n1 BIRT\n2 PLAC Reno, Washoe, Nevada, USA\n0 TRLR\n")
run("${TOOL}" import "${WORK}/in/regions.ged" "${WORK}/regions")
set(levels "")
foreach(note IN ITEMS L1 L2 L3)
  file(STRINGS "${WORK}/regions/Places/${note}.md" lines ENCODING UTF-8 REGEX "^(name|county|region|country): ")
  string(APPEND levels "${lines}\n")
endforeach()
if(NOT levels STREQUAL "name: Reno;region: NV;country: United States of America;county: Washoe Co.\nname: Toronto;region: Ontario;country: Canada\nname: Reno;region: Nevada;country: USA;county: Washoe\n")
  message(FATAL_ERROR "place notes:\n${levels}")
endif()

# A file of another program: what the vault has no place for is named on
# the counts' line, by tag, and no "0 skipped" says that all was kept.
run("${TOOL}" import "${FIXTURE}/others.ged" "${WORK}/others")
expect_output("imported ${FIXTURE}/others.ged: 6 persons, 2 families, 1 sources, 0 place coordinates, media: 0 copied, 0 deduplicated, 0 external, 1 missing; not kept: 8 (FAMC.NOTE 1, FAMS.NOTE 1, INDI.ANCI 1, REPO.ADDR 1, REPO.PHON 1, REPO.WWW 1, SOUR.REPO 1, SUBM 1)\nwarning: not kept: 8 structures the vault has no place for (FAMC.NOTE 1, FAMS.NOTE 1, INDI.ANCI 1, REPO.ADDR 1, REPO.PHON 1, REPO.WWW 1, SOUR.REPO 1, SUBM 1)\nmissing media: @I6@: photos/dora-missing.jpg\n")

# A GEDCOM file of more persons than a new vault's first commit packs from:
# the commit holds each note as it is on disk, and each blob is stored once,
# in the pack (a streamed blob that differed from the file would leave git
# add a loose copy of it).
set(many "0 HEAD\n1 CHAR UTF-8\n")
foreach(i RANGE 1 260)
  math(EXPR year "1700 + ${i}")
  string(APPEND many "0 @I${i}@ INDI\n1 NAME Anna${i} /Nowak/\n1 SEX F\n1 BIRT\n2 DATE ${year}\n2 PLAC Kraków\n")
endforeach()
string(APPEND many "0 @F1@ FAM\n1 WIFE @I1@\n1 CHIL @I2@\n0 TRLR\n")
file(WRITE "${WORK}/in/many.ged" "${many}")
run("${TOOL}" import "${WORK}/in/many.ged" "${WORK}/many")
person_notes_in("${WORK}/many" 260)
run("${GIT}" -C "${WORK}/many" status --porcelain --untracked-files=no)
expect_output("")
run("${GIT}" -C "${WORK}/many" ls-tree -r "--format=%(objectname) %(path)" HEAD)
string(REGEX REPLACE "\n$" "" committed "${out}")
string(REPLACE "\n" ";" committed "${committed}")
set(notes_checked 0)
foreach(entry IN LISTS committed)
  string(REGEX MATCH "^([0-9a-f]+) (.*)$" _ "${entry}")
  set(blob "${CMAKE_MATCH_1}")
  set(path "${CMAKE_MATCH_2}")
  run("${GIT}" -C "${WORK}/many" hash-object --no-filters -- "${path}")
  if(NOT out STREQUAL "${blob}\n")
    message(FATAL_ERROR "${path}: committed ${blob}, on disk ${out}")
  endif()
  if(path MATCHES "\\.md$")
    math(EXPR notes_checked "${notes_checked} + 1")
  endif()
endforeach()
if(notes_checked LESS 261)
  message(FATAL_ERROR "only ${notes_checked} notes committed: ${committed}")
endif()
run("${GIT}" -C "${WORK}/many" count-objects)
string(REGEX MATCH "^[0-9]+" loose "${out}")
if(loose GREATER 20)
  message(FATAL_ERROR "${loose} loose objects after the first commit of a new vault")
endif()
run("${GIT}" -C "${WORK}/many" fsck --no-progress)
expect_output("")

execute_process(COMMAND "${TOOL}" import "${WORK}/in/two.csv" OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "a missing vault argument gave ${status}: ${err}")
endif()

file(REMOVE_RECURSE "${WORK}")
