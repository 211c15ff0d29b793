# Runs `corvane-vault-tool merge-duplicate` end to end on a copy of a small
# vault: the pass puts it under git (a real repository), commits the state
# before the merge, then the merge. Checked: the notes after the merge
# against the expected ones, the dropped person's note in the safety net and
# in the snapshot, and the commit message naming both persons as they were.
#   cmake -DTOOL=<corvane-vault-tool> -DFIXTURE=<fixture folder> -DWORK=<scratch folder> -P merge_duplicate_check.cmake
cmake_minimum_required(VERSION 3.25)

find_program(GIT git)
if(NOT GIT)
  message(STATUS "git not found: merge-duplicate check skipped")
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/check_scratch.cmake")
set(vault "${WORK}/vault")
file(COPY "${FIXTURE}/vault" DESTINATION "${WORK}")

# The ids as the duplicates list gives them, with their at signs.
run("${TOOL}" merge-duplicate "${vault}" "@I1@" "@I2@")

file(GLOB expected_notes RELATIVE "${FIXTURE}/expected" "${FIXTURE}/expected/*.md")
file(GLOB actual_notes RELATIVE "${vault}/Persons" "${vault}/Persons/*.md")
if(NOT expected_notes STREQUAL actual_notes)
  message(FATAL_ERROR "person notes after the merge: ${actual_notes}, expected ${expected_notes}")
endif()
foreach(note IN LISTS expected_notes)
  file(READ "${FIXTURE}/expected/${note}" want)
  file(READ "${vault}/Persons/${note}" got)
  if(NOT want STREQUAL got)
    message(FATAL_ERROR "Persons/${note} after the merge:\n${got}\nexpected:\n${want}")
  endif()
endforeach()

file(GLOB_RECURSE set_aside "${vault}/*.md")
list(FILTER set_aside INCLUDE REGEX "/Persons/I2\\.md$")
list(FILTER set_aside EXCLUDE REGEX "^${vault}/Persons/")
list(LENGTH set_aside count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the dropped person's note in the safety net: ${set_aside}")
endif()
file(READ "${FIXTURE}/vault/Persons/I2.md" want)
file(READ "${set_aside}" got)
if(NOT want STREQUAL got)
  message(FATAL_ERROR "${set_aside} is not the dropped person's note:\n${got}")
endif()

run("${GIT}" -C "${vault}" log -1 --format=%s)
if(NOT out STREQUAL "Merge duplicate: Johann Kowalski into Jan Kowalski\n")
  message(FATAL_ERROR "last commit: ${out}")
endif()
run("${GIT}" -C "${vault}" show HEAD~1:Persons/I2.md)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "the snapshot before the merge holds:\n${out}")
endif()
run("${GIT}" -C "${vault}" status --porcelain -- Persons)
if(NOT out STREQUAL "")
  message(FATAL_ERROR "left uncommitted: ${out}")
endif()

# Ids that are no two persons of the vault change nothing and fail.
execute_process(COMMAND "${TOOL}" merge-duplicate "${vault}" "@I1@" "@I2@"
                OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "merging a person no longer in the vault succeeded")
endif()

# Links in a note's body that name the dropped person's note by its path,
# with or without ".md", follow it to the kept one as links by id do.
set(paths "${WORK}/paths")
file(COPY "${FIXTURE}/vault/" DESTINATION "${paths}")
file(APPEND "${paths}/Persons/I4.md"
  "\nSee [[Persons/I2]], [[Persons/I2.md|Johann]], [[Persons/I2#Life|his life]] and [[I2]].\n")
run("${TOOL}" merge-duplicate "${paths}" "@I1@" "@I2@")
file(STRINGS "${paths}/Persons/I4.md" see REGEX "^See ")
if(NOT see STREQUAL "See [[Persons/I1]], [[Persons/I1.md|Johann]], [[Persons/I1#Life|his life]] and [[I1]].")
  message(FATAL_ERROR "the links after the merge: ${see}")
endif()

file(REMOVE_RECURSE "${WORK}")
