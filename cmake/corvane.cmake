# Shared compile settings for our own targets.
function(corvane_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC collects its own garbage each time its heap doubles; with a window
  # unit's precompiled headers loaded that is a twelfth of the compile. Let
  # the heap grow further first: the largest unit stays near 1.5 GB.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE --param=ggc-min-expand=300 --param=ggc-min-heapsize=262144)
  endif()
  target_compile_definitions(${target} PRIVATE TOML_HEADER_ONLY=0)
endfunction()

# The programs allocate through mimalloc: a load makes millions of small
# allocations from several threads, where glibc's allocator spends a fifth
# of the time. Sanitizer builds keep the system allocator (theirs).
option(CORVANE_USE_MIMALLOC "Link the programs against mimalloc" ON)
if(CORVANE_USE_MIMALLOC)
  find_package(mimalloc 2.0 REQUIRED)
endif()

# The sanitizer build's one list of leaks that are the system libraries'
# (cmake/lsan_suppressions.txt), as a string for cmake/lsan_suppressions.cpp.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  set(CORVANE_LSAN_SUPPRESSIONS ON)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.txt)
  file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.txt lsan_lines REGEX "^[^#]")
  set(lsan_text "")
  foreach(line IN LISTS lsan_lines)
    string(APPEND lsan_text "\"${line}\\n\"\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/lsan/lsan_suppressions.inc "${lsan_text}")
endif()

# Replaces malloc and operator new of a whole executable: the library must
# be linked even though no symbol is named after it. In the sanitizer build
# every program takes the shared leak suppressions here too.
function(corvane_program_allocator target)
  if(CORVANE_USE_MIMALLOC)
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" mimalloc "-Wl,--pop-state")
  endif()
  if(CORVANE_LSAN_SUPPRESSIONS)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.cpp)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.cpp TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON
                                INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/lsan)
  endif()
endfunction()

# A program that runs one pass over a vault and exits gives freed pages back
# at once (cmake/allocator_options.cpp), so its peak is what is alive. Not
# for the window or the benches of its frames: they free and allocate again
# every frame, and each page given back would fault in anew.
function(corvane_prompt_decommit target)
  if(CORVANE_USE_MIMALLOC)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/allocator_options.cpp)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/cmake/allocator_options.cpp TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# Precompiled headers, one set per target: the standard library for all,
# and, for a target whose units nearly all include the same heavy headers
# (the window's state record, GoogleTest, fmt), those too, so that each is
# parsed and instantiated once per target instead of once per unit. A header
# of a precompiled set is read as a system header: its warnings show only in
# a unit that skips the set (corvane_pch_warning_unit).
function(corvane_std_pch target)
  target_precompile_headers(${target} PRIVATE
    <algorithm> <cstdint> <expected> <filesystem> <functional> <map>
    <memory> <optional> <string> <string_view> <unordered_map> <utility>
    <variant> <vector> ${ARGN})
endfunction()

# A unit compiled without its target's precompiled set, so that the warnings
# of the project headers in that set are still seen in every build.
function(corvane_pch_warning_unit source)
  set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# One GoogleTest executable per library; tests are listed at test time so a
# build never has to run them. Test units are optimised for compile time
# (-Og): the code they test is the libraries', built at -O2. PCH names the
# project headers most of the executable's units include.
function(corvane_test_executable name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;PCH" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources})
  corvane_target_defaults(${name})
  target_compile_options(${name} PRIVATE -Og)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  corvane_program_allocator(${name})
  target_include_directories(${name} PRIVATE ${ARG_DIR})
  corvane_std_pch(${name} <gtest/gtest.h> ${ARG_PCH})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# A fresh build spends most of its time reading the same headers and
# instantiating the same templates once per unit: a unit of the window costs
# about 4 s before its first line of its own. Units are therefore compiled
# in batches, filled in path order up to `kb` kilobytes of source, so that a
# batch costs about half a minute, and a new file only reshuffles the batches
# after it in its own area. An area is the folder a source lies in, cut to
# DEPTH folders below the target's own folder (all of it by default). A unit
# that is heavy on its own (most of a minute, or near a gigabyte) is named
# with corvane_unit_alone before the call and keeps its own compile, as do
# units with flags of their own. Two files batched together share one set of
# file-local names: each file names its own helpers apart.
option(CORVANE_UNITY "Compile each target's units in batches" ON)
set(CORVANE_UNITY_EXCLUDE "" CACHE STRING "Targets compiled a unit at a time even when CORVANE_UNITY is on")
function(corvane_unity target kb)
  cmake_parse_arguments(ARG "" "DEPTH" "" ${ARGN})
  if(NOT CORVANE_UNITY OR target IN_LIST CORVANE_UNITY_EXCLUDE)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(sources ${target} SOURCES)
  get_target_property(root ${target} SOURCE_DIR)
  set(entries "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(alone ${src} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(no_pch ${src} SKIP_PRECOMPILE_HEADERS)
    get_source_file_property(defs ${src} COMPILE_DEFINITIONS)
    get_source_file_property(opts ${src} COMPILE_OPTIONS)
    if(alone OR no_pch OR defs OR opts)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${root} OUTPUT_VARIABLE path)
    list(APPEND entries ${path})
  endforeach()
  list(SORT entries)
  math(EXPR budget "${kb} * 1024")
  set(batch 0)
  set(filled 0)
  set(area "")
  foreach(path IN LISTS entries)
    cmake_path(GET path PARENT_PATH folder)
    file(RELATIVE_PATH rel ${root} ${folder})
    if(ARG_DEPTH)
      string(REPLACE "/" ";" parts "${rel}")
      list(LENGTH parts n)
      if(n GREATER ARG_DEPTH)
        list(SUBLIST parts 0 ${ARG_DEPTH} parts)
      endif()
      list(JOIN parts "/" rel)
    else()
      set(rel "")
    endif()
    file(SIZE ${path} size)
    math(EXPR after "${filled} + ${size}")
    if(NOT rel STREQUAL area OR (filled GREATER 0 AND after GREATER budget))
      math(EXPR batch "${batch} + 1")
      set(filled 0)
      set(area "${rel}")
    endif()
    math(EXPR filled "${filled} + ${size}")
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "b${batch}")
  endforeach()
endfunction()

function(corvane_unit_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
