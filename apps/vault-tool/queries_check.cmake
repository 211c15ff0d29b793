# Runs `corvane-vault-tool queries-resave` and `query <saved name>` on a copy
# of the example vault whose queries.toml holds one good and one malformed
# entry: the resave keeps the old file as queries.toml.bad and writes the
# good entry back; the saved query then runs by its name.
#   cmake -DTOOL=<corvane-vault-tool> -DVAULT=<example vault> -DWORK=<scratch folder> -P queries_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(COPY "${VAULT}/" DESTINATION "${WORK}/vault")
set(old [=[[[query]]
name = "Born somewhere with an a"
entity = "people"
columns = ["birth_place"]

[[query.root.children]]
leaf = { field = "birth_place", op = "contains", value = "a" }

[[query]]
name = "Broken"
entity = "persons"
]=])
file(WRITE "${WORK}/vault/queries.toml" "${old}")

execute_process(COMMAND "${TOOL}" queries-resave "${WORK}/vault" OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "queries-resave exited with ${result}\n${output}${errors}")
endif()
file(READ "${WORK}/vault/queries.toml.bad" kept)
if(NOT kept STREQUAL old)
  message(FATAL_ERROR "queries.toml.bad does not hold the old file:\n${kept}")
endif()
file(READ "${WORK}/vault/queries.toml" written)
set(expected [=[[[query]]
name = "Born somewhere with an a"
entity = "people"
columns = ["birth_place"]
sort = "label_asc"
group = "none"

[[query.root.children]]

[query.root.children.leaf]
field = "birth_place"
op = "contains"
value = "a"
]=])
if(NOT written STREQUAL expected)
  message(FATAL_ERROR "queries.toml written as:\n${written}")
endif()

execute_process(COMMAND "${TOOL}" query "${WORK}/vault" "Born somewhere with an a"
                OUTPUT_VARIABLE csv ERROR_VARIABLE errors RESULT_VARIABLE result)
string(FIND "${csv}" "ID,Name,Birth place,Group" header)
if(NOT result EQUAL 0 OR NOT header EQUAL 3 OR NOT csv MATCHES "\n'@I[0-9]+@,")
  message(FATAL_ERROR "query by saved name exited with ${result}:\n${csv}${errors}")
endif()
execute_process(COMMAND "${TOOL}" query "${WORK}/vault" "Broken" OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE result)
if(result EQUAL 0 OR NOT errors MATCHES "no preset or saved query named \"Broken\"")
  message(FATAL_ERROR "a skipped entry ran: ${result} ${errors}")
endif()
