# Every file the programs write into a vault goes into their commit: after
# an import into a new folder (a few persons with a photo, and more than two
# hundred), a replacing and a merging import, a duplicate merge and the demo
# vault, and after the CLI has read a git copy of the example vault, git
# finds nothing changed and nothing untracked.
#   cmake -DTOOL=<corvane-vault-tool> -DCLI=<corvane-family-cli> -DVAULT=<examples/vault>
#         -DWORK=<scratch folder> -P clean_tree_check.cmake
cmake_minimum_required(VERSION 3.25)

find_program(GIT git)
if(NOT GIT)
  message(STATUS "git not found: clean tree check skipped")
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/check_scratch.cmake")

function(expect_clean folder what)
  run("${GIT}" -C "${folder}" status --porcelain --untracked-files=all)
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "${what}: the work tree of ${folder} is not clean:\n${out}")
  endif()
endfunction()

function(expect_commits folder want)
  run("${GIT}" -C "${folder}" log --format=%s)
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "commits of ${folder}:\n${out}expected:\n${want}")
  endif()
endfunction()

# A small file whose person has a photo beside it.
file(MAKE_DIRECTORY "${WORK}/in")
file(WRITE "${WORK}/in/photo.jpg" "not really a jpeg\n")
file(WRITE "${WORK}/in/small.ged"
  "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Jan /Lis/\n1 SEX M\n1 BIRT\n2 PLAC Kraków\n1 OBJE\n2 FILE photo.jpg\n"
  "0 @I2@ INDI\n1 NAME Anna /Lis/\n1 SEX F\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 TRLR\n")
run("${TOOL}" import "${WORK}/in/small.ged" "${WORK}/small")
expect_clean("${WORK}/small" "a small import into a new folder")
expect_commits("${WORK}/small" "Import GEDCOM\n")
run("${GIT}" -C "${WORK}/small" ls-files -- .gitignore counters.toml Media)
if(NOT out STREQUAL ".gitignore\nMedia/photo.jpg\ncounters.toml\n")
  message(FATAL_ERROR "committed beside the notes:\n${out}")
endif()

# More persons than the first commit of the program's own takes at once.
run("${TOOL}" generate "${WORK}/generated" 260 5)
run("${TOOL}" export "${WORK}/generated" "${WORK}/in/large.ged")
run("${TOOL}" import "${WORK}/in/large.ged" "${WORK}/large")
expect_clean("${WORK}/large" "a large import into a new folder")
expect_commits("${WORK}/large" "Import GEDCOM\n")

# Merged and replaced; a duplicate merged.
run("${TOOL}" import "${WORK}/in/small.ged" "${WORK}/large" --merge)
expect_clean("${WORK}/large" "a merging import")
run("${TOOL}" import "${WORK}/in/large.ged" "${WORK}/small" --replace)
expect_clean("${WORK}/small" "a replacing import")
run("${TOOL}" merge-duplicate "${WORK}/small" @I1@ @I2@)
expect_clean("${WORK}/small" "a duplicate merge")
run("${TOOL}" demo "${WORK}/demo")
expect_clean("${WORK}/demo" "the demo vault")

# A git copy of the example vault, read by the CLI.
file(COPY "${VAULT}/" DESTINATION "${WORK}/example")
run("${GIT}" -C "${WORK}/example" init -q)
run("${GIT}" -C "${WORK}/example" add -A)
run("${GIT}" -C "${WORK}/example" -c user.name=Tester -c user.email=tester@example.org commit -q -m Example)
foreach(command IN ITEMS validate stats)
  run("${CLI}" "${WORK}/example" ${command})
  expect_clean("${WORK}/example" "the CLI's ${command}")
endforeach()
