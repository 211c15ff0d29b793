# Shared compile settings for our own targets.
function(corvane_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE TOML_HEADER_ONLY=0)
endfunction()

# The programs allocate through mimalloc: a load makes millions of small
# allocations from several threads, where glibc's allocator spends a fifth
# of the time. Sanitizer builds keep the system allocator (theirs).
option(CORVANE_USE_MIMALLOC "Link the programs against mimalloc" ON)
if(CORVANE_USE_MIMALLOC)
  find_package(mimalloc 2.0 REQUIRED)
endif()

# Replaces malloc and operator new of a whole executable: the library must
# be linked even though no symbol is named after it.
function(corvane_program_allocator target)
  if(CORVANE_USE_MIMALLOC)
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" mimalloc "-Wl,--pop-state")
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
