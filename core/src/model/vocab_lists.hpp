#pragma once
// The plain name lists of a vault's vocabulary (event kinds, attribute kinds,
// source categories).
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace toml {
inline namespace v3 {
class table;
}
}  // namespace toml

namespace corvane {

// Appends the trimmed term unless it is blank or already listed (exact bytes).
bool add_vocab_term(std::vector<std::string>& list, std::string_view term);

// Sets `section_key` of the document to an array of tables { name = term }.
Status write_name_entry_tables(toml::table& document, std::string_view section_key,
                               const std::vector<std::string>& list);

}  // namespace corvane
