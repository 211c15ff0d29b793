# Runs `corvane-vault-tool import` on tables as spreadsheets write them,
# each into a new vault folder: every line end (CR LF, LF, CR alone), a
# semicolon or tab separator, UTF-16 with its byte-order mark, names in
# "Surname, Given" form. Files that are no table of persons are refused with
# a non-zero exit and a message that names the line, and leave no folder:
# several tables one after another, text after a closing quote, rows of
# which none has a name. Rows that give no person are counted on the counts'
# line, which then does not say "0 skipped".
#   cmake -DTOOL=<corvane-vault-tool> -DFIXTURE=<table fixtures> -DWORK=<scratch folder> -P table_import_check.cmake
cmake_minimum_required(VERSION 3.25)

find_program(GIT git)
if(NOT GIT)
  message(STATUS "git not found: table import check skipped")
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/check_scratch.cmake")
file(MAKE_DIRECTORY "${WORK}/in")

set(counts_tail "0 sources, 0 place coordinates, media: 0 copied, 0 deduplicated, 0 external, 0 missing")

# Read tables: file, then the counts' line after the file's name, then the
# front-matter lines of Persons/I1.md and I2.md that name and link.
function(expect_import file counts want_notes)
  get_filename_component(stem "${file}" NAME_WE)
  run("${TOOL}" import "${file}" "${WORK}/${stem}")
  if(NOT out STREQUAL "imported ${file}: ${counts}")
    message(FATAL_ERROR "${stem}: output:\n${out}\nexpected:\nimported ${file}: ${counts}")
  endif()
  set(notes "")
  foreach(note IN ITEMS I1 I2)
    file(STRINGS "${WORK}/${stem}/Persons/${note}.md" lines ENCODING UTF-8
         REGEX "^(given|maiden_name|born|- '\\[\\[I)")
    string(APPEND notes "${lines}\n")
  endforeach()
  if(NOT notes STREQUAL want_notes)
    message(FATAL_ERROR "${stem}: person notes:\n${notes}\nexpected:\n${want_notes}")
  endif()
endfunction()

set(pair "born: '1850';given: Ann;maiden_name: Lee\nborn: '1880';given: Bo;maiden_name: Lee;- '[[I1|Ann Lee]]'\n")
file(WRITE "${WORK}/in/cr.csv" "name,born,father\rAnn Lee,1850\rBo Lee,1880,Ann Lee\r")
expect_import("${WORK}/in/cr.csv" "2 persons, 1 families, ${counts_tail}, 0 skipped\n" "${pair}")
file(WRITE "${WORK}/in/crlf.csv" "name,born,father\r\nAnn Lee,1850\r\n\r\nBo Lee,1880,Ann Lee\r\n")
expect_import("${WORK}/in/crlf.csv" "2 persons, 1 families, ${counts_tail}, 0 skipped\n" "${pair}")
file(WRITE "${WORK}/in/semicolons.csv" "Name;Born;Father\nLee, Ann;1850\nLee, Bo;1880;Lee, Ann\n")
expect_import("${WORK}/in/semicolons.csv" "2 persons, 1 families, ${counts_tail}, 0 skipped\n" "${pair}")
expect_import("${FIXTURE}/utf16.csv" "2 persons, 1 families, ${counts_tail}, 0 skipped\n"
              "born: '1850';given: Łucja;maiden_name: Nowak\nborn: '1880';given: Jan;maiden_name: Nowak;- '[[I1|Łucja Nowak]]'\n")
file(WRITE "${WORK}/in/junior.csv" "name,born\n\"Smith, Jr., John\",1850\n\"Lee, Bo\",1880\n,1890\n")
expect_import("${WORK}/in/junior.csv"
              "2 persons, 0 families, ${counts_tail}; rows not read: 1\nwarning: line 4: no name — skipped\n"
              "born: '1850';given: John;maiden_name: Smith\nborn: '1880';given: Bo;maiden_name: Lee\n")
file(STRINGS "${WORK}/junior/Persons/I1.md" suffix ENCODING UTF-8 REGEX "^name_suffix: ")
if(NOT suffix STREQUAL "name_suffix: Jr.")
  message(FATAL_ERROR "junior/Persons/I1.md: ${suffix}")
endif()

# Refused: exit 1, the reason on the error stream, no folder made.
function(expect_refused file want)
  get_filename_component(stem "${file}" NAME_WE)
  execute_process(COMMAND "${TOOL}" import "${file}" "${WORK}/${stem}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "^error: ${want}")
    message(FATAL_ERROR "${stem} gave ${status}:\n${out}${err}\nexpected the error: ${want}")
  endif()
  if(EXISTS "${WORK}/${stem}")
    message(FATAL_ERROR "${stem}: a refused import left ${WORK}/${stem}")
  endif()
endfunction()

expect_refused("${FIXTURE}/several_tables.csv"
               "line 5: a second table starts here with a header of its own \\(Person, Surname, Given, Sex, Birth date,")
expect_refused("${FIXTURE}/persons_then_marriages.csv"
               "line 5: a second table starts here with a header of its own \\(Marriage, Husband, Wife, Date\\)")
file(WRITE "${WORK}/in/after_quote.csv" "name,sex\nBob,M\n\"Ann\"x Person,F\n")
expect_refused("${WORK}/in/after_quote.csv" "line 3: text after the closing quote of a cell \\(\"Ann\"x Person\\)")
file(WRITE "${WORK}/in/nameless.csv" "name,born\n,1850\n,1851\n")
expect_refused("${WORK}/in/nameless.csv" "none of the table's 2 rows has a name")
# Saved as Windows-1252 though read as UTF-8: the place of the first letter
# that is not, as an editor shows it.
expect_refused("${FIXTURE}/windows_1252.csv" ".*windows_1252.csv: Unrecognized character encoding .* \\(Invalid UTF-8 in line 3, column 4\\)")
file(WRITE "${WORK}/in/gedcom.csv" "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Lee/\n0 TRLR\n")
expect_refused("${WORK}/in/gedcom.csv" "the header row must have a `name` column")

file(REMOVE_RECURSE "${WORK}")
