# Runs `corvane-vault-tool site` into a small file system that a site of
# 400 persons does not fit on (a tmpfs mounted in a user and mount
# namespace of its own): the export fails, and the output folder is as it
# was before it, both when it was missing and when it held an earlier,
# smaller site. Skipped (exit 77) where such a namespace cannot be made.
#   cmake -DTOOL=<corvane-vault-tool> -DSOURCE=<source tree> -DWORK=<scratch folder> -P site_full_disk_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/core/tests/fixtures/report_vault/" DESTINATION "${WORK}/small")
file(COPY "${SOURCE}/core/tests/fixtures/report_vault/" DESTINATION "${WORK}/large")
string(REPEAT "A long line of notes that makes the page of this person larger. " 20 notes)
foreach(i RANGE 100 499)
  file(WRITE "${WORK}/large/Persons/I${i}.md"
       "---\ntype: person\ngiven: Person${i}\nsurname: Filler\nborn: '1850'\ndied: '1900'\ngedcom_id: '@I${i}@'\n---\n${notes}\n")
endforeach()
file(MAKE_DIRECTORY "${WORK}/disk")

# Inside the namespace: mount, export the small vault, list the disk,
# export the large one, list it again; the lists are compared here.
set(script [=[
tool=$0 small=$1 large=$2 disk=$3 work=$4
mount -t tmpfs -o size=320k tmpfs "$disk" || exit 77
list() { (cd "$disk" && find . | LC_ALL=C sort && find . -type f | LC_ALL=C sort | xargs -r -d '\n' md5sum); }
"$tool" site "$small" "$disk/site" --year 2025 >/dev/null || { echo "the small site failed"; exit 3; }
list > "$work/with-small"
"$tool" site "$large" "$disk/site" --year 2025 >/dev/null 2>"$work/large-error" && { echo "the large site fitted"; exit 3; }
list > "$work/after-large"
rm -rf "$disk/site"
"$tool" site "$large" "$disk/new/site" --year 2025 >/dev/null 2>"$work/new-error" && { echo "the large site fitted"; exit 3; }
list > "$work/after-new"
exit 0
]=])
# A machine that gives no user namespace cannot run the check at all.
execute_process(COMMAND unshare -r -m true RESULT_VARIABLE probe OUTPUT_QUIET ERROR_VARIABLE probe_errors)
if(NOT probe EQUAL 0)
  message("no namespace of our own here (${probe}): ${probe_errors}")
  cmake_language(EXIT 77)
endif()
execute_process(COMMAND unshare -r -m sh -c "${script}" "${TOOL}" "${WORK}/small" "${WORK}/large" "${WORK}/disk" "${WORK}"
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(status EQUAL 77 OR NOT status MATCHES "^[0-9]+$")
  message("no tmpfs in a namespace of our own here (${status}): ${errors}")
  cmake_language(EXIT 77)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the check failed (${status}): ${output}${errors}")
endif()

file(READ "${WORK}/large-error" large_error)
if(NOT large_error MATCHES "No space left on device")
  message(FATAL_ERROR "the full disk was not told: ${large_error}")
endif()
# The folder named is the one asked for, not the one the run put the site
# together in.
if(large_error MATCHES "site-writing" OR NOT large_error MATCHES "/disk/site/")
  message(FATAL_ERROR "the full disk's message does not name the output folder: ${large_error}")
endif()
file(READ "${WORK}/with-small" with_small)
file(READ "${WORK}/after-large" after_large)
if(NOT with_small MATCHES "index.html" OR NOT with_small MATCHES "persons/")
  message(FATAL_ERROR "the small site was not written: ${with_small}")
endif()
if(NOT after_large STREQUAL with_small)
  message(FATAL_ERROR "a failed export changed the site it was to replace:\nbefore:\n${with_small}\nafter:\n${after_large}")
endif()
file(READ "${WORK}/after-new" after_new)
if(NOT after_new STREQUAL ".\n")
  message(FATAL_ERROR "a failed export into a new folder left files:\n${after_new}")
endif()
