# Turns every file under assets/ into a byte array in a generated source and
# builds one lookup table over them, so the programs carry their locale
# tables, fonts and data inside the binary.
set(CORVANE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)
# Large files go through the assembler where it speaks ELF (see embed_file.cmake).
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CORVANE_EMBED_INCBIN ON)
else()
  set(CORVANE_EMBED_INCBIN OFF)
endif()

function(corvane_embed_assets target assets_dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false
       RELATIVE ${assets_dir} ${assets_dir}/*)
  list(FILTER files EXCLUDE REGEX "(^|/)\\.")
  list(SORT files)
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/assets)
  set(sources "")
  set(decls "")
  set(entries "")
  set(index 0)
  foreach(rel IN LISTS files)
    set(symbol "corvane_asset_${index}")
    set(out ${gen_dir}/asset_${index}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${assets_dir}/${rel} -DOUTPUT=${out}
              -DSYMBOL=${symbol} -DINCBIN=${CORVANE_EMBED_INCBIN} -P ${CORVANE_EMBED_SCRIPT}
      DEPENDS ${assets_dir}/${rel} ${CORVANE_EMBED_SCRIPT}
      COMMENT "Embedding asset ${rel}"
      VERBATIM)
    list(APPEND sources ${out})
    string(APPEND decls "extern const unsigned char ${symbol}[];\nextern const std::size_t ${symbol}_size;\n")
    string(APPEND entries "    {\"${rel}\", ${symbol}, &${symbol}_size},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(index_cpp ${gen_dir}/asset_index.cpp)
  set(content "// Generated: the table of embedded assets, sorted by path.\n#include <cstddef>\n#include \"assets.hpp\"\n\n${decls}\nnamespace corvane::assets {\nnamespace {\n// Each size by its address: it lies beside its asset's bytes, and reading\n// every size at start (the table made at run time) mapped a page of each.\nstruct Entry { const char* path; const unsigned char* data; const std::size_t* size; };\nconst Entry kEntries[] = {\n${entries}    {nullptr, nullptr, 0},\n};\n}  // namespace\n\nstd::size_t embedded_count() { return ${index}; }\n\nstd::string_view embedded_path_at(std::size_t i) { return kEntries[i].path; }\n\nEmbeddedAsset embedded_at(std::size_t i) {\n  return {kEntries[i].path, std::string_view(reinterpret_cast<const char*>(kEntries[i].data), *kEntries[i].size)};\n}\n}  // namespace corvane::assets\n")
  file(CONFIGURE OUTPUT ${index_cpp} CONTENT "${content}" @ONLY)
  add_library(${target} STATIC ${sources} ${index_cpp}
              ${CMAKE_SOURCE_DIR}/core/src/assets.cpp)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/core/src)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
