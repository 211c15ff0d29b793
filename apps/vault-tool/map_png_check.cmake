# Runs `corvane-vault-tool map-png` on the example vault: the world, the same
# again (byte for byte), dark differing from light, a zoomed centre, and
# options that must fail.
#   cmake -DTOOL=<corvane-vault-tool> -DVAULT=<examples/vault> -DWORK=<scratch folder> -P map_png_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run_png out)
  execute_process(COMMAND "${TOOL}" map-png "${VAULT}" "${WORK}/${out}" ${ARGN}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "map-png ${out} ${ARGN} failed (${status}): ${errors}")
  endif()
  if(NOT EXISTS "${WORK}/${out}")
    message(FATAL_ERROR "map-png wrote no ${out}")
  endif()
endfunction()

run_png(world.png --size 640x400)
run_png(again.png --size 640x400)
file(SHA256 "${WORK}/world.png" a)
file(SHA256 "${WORK}/again.png" b)
if(NOT a STREQUAL b)
  message(FATAL_ERROR "two runs gave different PNG bytes")
endif()
run_png(dark.png --size 640x400 --dark)
file(SHA256 "${WORK}/dark.png" c)
if(a STREQUAL c)
  message(FATAL_ERROR "the dark map equals the light one")
endif()
run_png(zoomed.png --size 320x320 --centre 52,13 --zoom 8 --places-only)

# Clusters forced and kept off draw different maps; the placed labels come
# out as JSON with their boxes.
run_png(on.png --size 640x400 --clusters on)
run_png(off.png --size 640x400 --clusters off --labels-json "${WORK}/labels.json" --crowd-labels)
file(SHA256 "${WORK}/on.png" d)
file(SHA256 "${WORK}/off.png" e)
if(d STREQUAL e)
  message(FATAL_ERROR "clusters on and off gave the same map")
endif()
file(READ "${WORK}/labels.json" labels)
string(JSON count LENGTH "${labels}")
if(count LESS 1)
  message(FATAL_ERROR "no labels placed: ${labels}")
endif()
string(JSON box GET "${labels}" 0 box)
string(JSON text GET "${labels}" 0 text)
if(text STREQUAL "")
  message(FATAL_ERROR "a label without text: ${labels}")
endif()
run_png(grouped.png --size 640x400 --group --hover 320,200)

foreach(bad "--size;0x10" "--size;big" "--zoom;-1" "--centre;north" "--nonsense" "--clusters;maybe" "--hover;x")
  execute_process(COMMAND "${TOOL}" map-png "${VAULT}" "${WORK}/bad.png" ${bad}
                  OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 2)
    message(FATAL_ERROR "map-png ${bad} gave ${status}, not 2")
  endif()
endforeach()

# The map starts as the window's canvas does, with rivers and cities drawn:
# the default is `--base rivers,cities`, and `--base none` draws neither.
run_png(start.png --size 480x320 --centre 52,13 --zoom 8)
run_png(start-named.png --size 480x320 --centre 52,13 --zoom 8 --base rivers,cities)
run_png(start-bare.png --size 480x320 --centre 52,13 --zoom 8 --base none)
file(SHA256 "${WORK}/start.png" start)
file(SHA256 "${WORK}/start-named.png" start_named)
file(SHA256 "${WORK}/start-bare.png" start_bare)
if(NOT start STREQUAL start_named)
  message(FATAL_ERROR "map-png does not start with rivers and cities as the window does")
endif()
if(start STREQUAL start_bare)
  message(FATAL_ERROR "--base none still draws rivers and cities")
endif()

# A word it does not know is named, with the words it knows.
execute_process(COMMAND "${TOOL}" map-png "${VAULT}" "${WORK}/bad.png" --base rivers,lakes
                OUTPUT_QUIET ERROR_VARIABLE said RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT said MATCHES "unknown base layer 'lakes'; known: rivers, urban, provinces, cities, none")
  message(FATAL_ERROR "map-png --base rivers,lakes gave ${status}: ${said}")
endif()
