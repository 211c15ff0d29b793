# Merging a file the vault already holds changes nothing, end to end with
# the real tool in a real git repository: a royal-like excerpt (surname-only
# persons, one of them dated; christenings and burials at places whose words
# name several places; names written surname first) merged into the vault
# it made, an updated copy of it that brings one person and one fact, and
# the vault's own export merged back. After each merge of data the vault
# holds: no person added, no commit, no file changed.
#   cmake -DTOOL=<corvane-vault-tool> -DFIXTURE=<gedcom_merge fixtures> -DWORK=<scratch folder> -P merge_again_check.cmake
cmake_minimum_required(VERSION 3.25)

find_program(GIT git)
if(NOT GIT)
  message(STATUS "git not found: merge check skipped")
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/check_scratch.cmake")

function(expect_match want)
  if(NOT out MATCHES "${want}")
    message(FATAL_ERROR "output:\n${out}\ndoes not match:\n${want}")
  endif()
endfunction()

# Every file of the vault but its history, with the hash of its bytes.
function(vault_state folder result)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  list(FILTER files EXCLUDE REGEX "^\\.git/")
  list(SORT files)
  set(state "")
  foreach(file IN LISTS files)
    file(SHA1 "${folder}/${file}" hash)
    string(APPEND state "${file} ${hash}\n")
  endforeach()
  set(${result} "${state}" PARENT_SCOPE)
endfunction()

function(commit_count folder result)
  run("${GIT}" -C "${folder}" rev-list --count HEAD)
  string(STRIP "${out}" count)
  set(${result} ${count} PARENT_SCOPE)
endfunction()

# Merges `file` into `folder`: the tool says `counts`, and neither a commit
# nor a changed file follows.
function(merge_changes_nothing file folder counts)
  commit_count("${folder}" commits_before)
  vault_state("${folder}" before)
  run("${TOOL}" import "${file}" "${folder}" --merge)
  expect_match("\nmerged: ${counts}\n")
  commit_count("${folder}" commits_after)
  if(NOT commits_after EQUAL commits_before)
    run("${GIT}" -C "${folder}" show --stat HEAD)
    message(FATAL_ERROR "merging ${file} again made a commit:\n${out}")
  endif()
  vault_state("${folder}" after)
  if(NOT after STREQUAL before)
    message(FATAL_ERROR "merging ${file} again changed files:\nbefore:\n${before}\nafter:\n${after}")
  endif()
endfunction()

set(royal "${FIXTURE}/royal_excerpt.ged")
set(vault "${WORK}/royal")
run("${TOOL}" import "${royal}" "${vault}")
expect_match("^imported .*: 15 persons, 4 families, 1 sources")
merge_changes_nothing("${royal}" "${vault}" "0 persons added, 15 merged, 0 families added")
merge_changes_nothing("${royal}" "${vault}" "0 persons added, 15 merged, 0 families added")

# An updated file: an occupation for Edward VII and one new person. Only
# those come in, in one commit.
file(READ "${royal}" text)
string(REPLACE "0 @I4@ INDI\n" "1 OCCU King\n0 @I4@ INDI\n" text "${text}")
string(REPLACE "0 @F1@ FAM\n" "0 @I16@ INDI\n1 NAME Alice Maud Mary /Wettin/\n1 SEX F\n1 BIRT\n2 DATE 25 APR 1843\n0 @F1@ FAM\n"
       text "${text}")
file(WRITE "${WORK}/in/royal_updated.ged" "${text}")
commit_count("${vault}" commits_before)
run("${TOOL}" import "${WORK}/in/royal_updated.ged" "${vault}" --merge)
expect_match("\nmerged: 1 persons added, 15 merged, 0 families added\n")
commit_count("${vault}" commits_after)
math(EXPR one_more "${commits_before} + 1")
if(NOT commits_after EQUAL one_more)
  message(FATAL_ERROR "the updated file gave ${commits_after} commits, expected ${one_more}")
endif()
run("${GIT}" -C "${vault}" diff --name-only HEAD~1 HEAD -- Persons)
if(NOT out STREQUAL "Persons/I16.md\nPersons/I3.md\n")
  message(FATAL_ERROR "the updated file changed:\n${out}")
endif()
file(STRINGS "${vault}/Persons/I3.md" occupation REGEX "King")
if(NOT occupation)
  message(FATAL_ERROR "no occupation in Persons/I3.md")
endif()
merge_changes_nothing("${WORK}/in/royal_updated.ged" "${vault}" "0 persons added, 16 merged, 0 families added")

# The queen's birth year corrected in the file: she stays one, and the tool
# says what the vault kept against the file, once per merge.
string(REPLACE "2 DATE 24 MAY 1819" "2 DATE 24 MAY 1821" text "${text}")
file(WRITE "${WORK}/in/royal_corrected.ged" "${text}")
run("${TOOL}" import "${WORK}/in/royal_corrected.ged" "${vault}" --merge)
expect_match("\nmerged: 0 persons added, 16 merged, 0 families added\n")
expect_match("\nkept the vault's birth of Victoria Hanover \\(@I1@\\): vault 1819-05-24[^\n]*, file 1821-05-24")
merge_changes_nothing("${WORK}/in/royal_corrected.ged" "${vault}" "0 persons added, 16 merged, 0 families added")

# The vault's own export merged back: a person with a surname and a birth
# date but no given name, and facts at places whose words name several.
file(WRITE "${WORK}/in/own.ged"
  "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME /Mowatt/\n1 BIRT\n2 DATE 26 MAY 1990\n"
  "0 @I2@ INDI\n1 NAME Anne /Tudor/\n1 SEX F\n1 CHR\n2 DATE 25 JAN 1700\n2 PLAC Windsor\n"
  "1 BURI\n2 PLAC Windsor,Berkshire,England\n1 EVEN\n2 TYPE Coronation\n2 DATE 1720\n2 PLAC windsor\n"
  "0 @I3@ INDI\n1 NAME /Lascelles/\n1 SEX M\n0 @F1@ FAM\n1 WIFE @I2@\n1 CHIL @I1@\n0 TRLR\n")
set(own "${WORK}/own")
run("${TOOL}" import "${WORK}/in/own.ged" "${own}")
foreach(keep_living IN ITEMS "--keep-living" "")
  run("${TOOL}" export "${own}" "${WORK}/in/exported.ged" ${keep_living})
  merge_changes_nothing("${WORK}/in/exported.ged" "${own}" "0 persons added, 3 merged, 0 families added")
endforeach()
merge_changes_nothing("${WORK}/in/own.ged" "${own}" "0 persons added, 3 merged, 0 families added")

# Structures kept as written whose values the notes quote (a link to a
# family or a source, a page number): read back from the notes they are the
# same values, so a second merge finds them there.
file(WRITE "${WORK}/in/kept.ged"
  "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Lis/\n1 SEX F\n1 FAMC @F1@\n"
  "1 CHR\n2 DATE 1 JAN 1900\n2 FAMC @F1@\n1 ASSO @I2@\n2 RELA Godmother\n2 SOUR @S1@\n3 PAGE 42\n"
  "1 SOUR An embedded source\n2 TEXT Its words\n2 NOTE @N1@\n"
  "0 @I2@ INDI\n1 NAME Bob /Lis/\n1 SEX M\n0 @F1@ FAM\n1 HUSB @I2@\n1 CHIL @I1@\n"
  "0 @S1@ SOUR\n1 TITL A register\n0 @N1@ NOTE A shared note\n0 TRLR\n")
set(kept "${WORK}/kept")
run("${TOOL}" import "${WORK}/in/kept.ged" "${kept}")
merge_changes_nothing("${WORK}/in/kept.ged" "${kept}" "0 persons added, 2 merged, 0 families added")

# A divorce filed for and the divorce itself, on two dates and on one: both
# stay in both partners' notes, and a second merge changes nothing.
file(WRITE "${WORK}/in/divorce.ged"
  "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Jan /Lis/\n1 SEX M\n1 FAMS @F1@\n1 FAMS @F2@\n"
  "0 @I2@ INDI\n1 NAME Ewa /Nowak/\n1 SEX F\n1 FAMS @F1@\n"
  "0 @I3@ INDI\n1 NAME Ola /Kos/\n1 SEX F\n1 FAMS @F2@\n"
  "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1985\n"
  "1 DIVF\n2 DATE 1997\n2 HUSB\n3 AGE 42y\n2 WIFE\n3 AGE 40y\n1 DIV\n2 DATE 1 JUN 1997\n"
  "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n1 MARR\n2 DATE 2000\n"
  "1 DIVF\n2 DATE 1 JAN 2005\n1 DIV\n2 DATE 1 JAN 2005\n0 TRLR\n")
set(divorce "${WORK}/divorce")
run("${TOOL}" import "${WORK}/in/divorce.ged" "${divorce}")
foreach(note IN ITEMS I1 I2 I3)
  file(READ "${divorce}/Persons/${note}.md" text)
  string(REGEX MATCHALL "kind: divorce" divorces "${text}")
  string(REGEX MATCHALL "type: Filing" filings "${text}")
  list(LENGTH divorces divorce_count)
  list(LENGTH filings filing_count)
  set(want 2)
  if(note STREQUAL "I1")
    set(want 4)
  endif()
  math(EXPR want_filings "${want} / 2")
  if(NOT divorce_count EQUAL want OR NOT filing_count EQUAL want_filings)
    message(FATAL_ERROR "Persons/${note}.md holds ${divorce_count} divorces, ${filing_count} filings:\n${text}")
  endif()
endforeach()
file(READ "${divorce}/Persons/I2.md" text)
if(NOT text MATCHES "AGE: 42y" OR NOT text MATCHES "AGE: 40y")
  message(FATAL_ERROR "the filing's ages are not in Persons/I2.md:\n${text}")
endif()
merge_changes_nothing("${WORK}/in/divorce.ged" "${divorce}" "0 persons added, 3 merged, 0 families added")
merge_changes_nothing("${WORK}/in/divorce.ged" "${divorce}" "0 persons added, 3 merged, 0 families added")
run("${TOOL}" export "${divorce}" "${WORK}/in/divorce_exported.ged")
merge_changes_nothing("${WORK}/in/divorce_exported.ged" "${divorce}" "0 persons added, 3 merged, 0 families added")

# The torture-test file's vault: a merge of two persons it does not hold
# writes their two notes and nothing else.
set(torture "${WORK}/torture")
set(torture_file "${FIXTURE}/../gedcom_import/TGC551LF.ged")
run("${TOOL}" import "${torture_file}" "${torture}")
file(WRITE "${WORK}/in/two.ged"
  "0 HEAD\n1 CHAR UTF-8\n0 @X1@ INDI\n1 NAME Ada /Quill/\n1 SEX F\n1 BIRT\n2 DATE 1901\n"
  "0 @X2@ INDI\n1 NAME Bo /Quill/\n1 SEX M\n1 BIRT\n2 DATE 1903\n0 TRLR\n")
run("${TOOL}" import "${WORK}/in/two.ged" "${torture}" --merge)
expect_match("\nmerged: 2 persons added, 0 merged, 0 families added\n")
run("${GIT}" -C "${torture}" diff --name-only HEAD~1 HEAD)
if(NOT out STREQUAL "Persons/X1.md\nPersons/X2.md\n")
  message(FATAL_ERROR "merging two unrelated persons changed:\n${out}")
endif()
merge_changes_nothing("${WORK}/in/two.ged" "${torture}" "0 persons added, 2 merged, 0 families added")

# PERSON1's note is titled with the whole name "Joseph Tag Torture", its
# given name is "Joseph". A newer file that names him "Joseph /Torture/"
# and gives him an occupation changes his note by that occupation: the
# vault's name and title stay, the links to him keep their words, and the
# tool says where the file differs.
file(READ "${torture_file}" text)
string(REPLACE "0 @PERSON1@ INDI\n1 NAME Joseph Tag /Torture/\n" "0 @PERSON1@ INDI\n1 OCCU Tester\n1 NAME Joseph /Torture/\n"
       text "${text}")
file(WRITE "${WORK}/in/torture_renamed.ged" "${text}")
run("${TOOL}" import "${WORK}/in/torture_renamed.ged" "${torture}" --merge)
expect_match("\nkept the vault's name of Joseph Tag Torture \\(@PERSON1@\\): vault Joseph Tag Torture, file Joseph Torture\n")
run("${GIT}" -C "${torture}" diff --name-only HEAD~1 HEAD)
if(NOT out STREQUAL "Persons/PERSON1.md\n")
  message(FATAL_ERROR "the occupation of PERSON1 changed:\n${out}")
endif()
file(STRINGS "${torture}/Persons/PERSON1.md" lines ENCODING UTF-8)
list(GET lines 3 title)
if(NOT title STREQUAL "- Joseph Tag Torture")
  message(FATAL_ERROR "PERSON1 is titled ${title}")
endif()
merge_changes_nothing("${WORK}/in/torture_renamed.ged" "${torture}" "0 persons added, 15 merged, 0 families added")

# Persons a merge adds keep the file's record ids: a newer copy of the file
# that corrects the birth year of one of them by two merges it.
file(WRITE "${WORK}/in/base.ged" "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Jan /Wrona/\n1 SEX M\n1 BIRT\n2 DATE 1848\n0 TRLR\n")
set(grown "${WORK}/grown")
run("${TOOL}" import "${WORK}/in/base.ged" "${grown}")
file(WRITE "${WORK}/in/grown1.ged" "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Jan /Wrona/\n1 SEX M\n1 BIRT\n2 DATE 1848\n"
  "0 @I7@ INDI\n1 NAME Ewa /Wrona/\n1 SEX F\n1 BIRT\n2 DATE 1880\n0 TRLR\n")
run("${TOOL}" import "${WORK}/in/grown1.ged" "${grown}" --merge)
expect_match("\nmerged: 1 persons added, 1 merged, 0 families added\n")
string(REPLACE "2 DATE 1880" "2 DATE 1882" text2 "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Jan /Wrona/\n1 SEX M\n1 BIRT\n2 DATE 1848\n0 @I7@ INDI\n1 NAME Ewa /Wrona/\n1 SEX F\n1 BIRT\n2 DATE 1880\n0 TRLR\n")
file(WRITE "${WORK}/in/grown2.ged" "${text2}")
run("${TOOL}" import "${WORK}/in/grown2.ged" "${grown}" --merge)
expect_match("\nmerged: 0 persons added, 2 merged, 0 families added\n")
expect_match("\nkept the vault's birth of Ewa Wrona \\(@I7@\\): vault 1880, file 1882\n")
merge_changes_nothing("${WORK}/in/grown2.ged" "${grown}" "0 persons added, 2 merged, 0 families added")
# The counter stands above the kept id: a person made next gets another.
file(READ "${grown}/counters.toml" counters)
if(NOT counters MATCHES "person = 7\n")
  message(FATAL_ERROR "counters.toml:\n${counters}")
endif()

file(REMOVE_RECURSE "${WORK}")
