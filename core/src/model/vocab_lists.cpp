/*
 * Adds terms to a plain vocabulary list and writes such a list into a TOML document as an array of
 * tables.
 */
#include "model/vocab_lists.hpp"

#include <algorithm>
#include <toml++/toml.h>

#include "text.hpp"

namespace corvane {

bool add_vocab_term(std::vector<std::string>& list, std::string_view term) {
  std::string_view t = text::trim(term);
  if (t.empty()) return false;
  // Compared after trimming but with case kept, so "Birth" and "birth" are two terms.
  if (std::find(list.begin(), list.end(), t) != list.end()) return false;
  list.emplace_back(t);
  return true;
}

Status write_name_entry_tables(toml::table& document, std::string_view section_key,
                               const std::vector<std::string>& list) {
  toml::array tables;
  for (const auto& term : list) {
    if (!text::is_valid_utf8(term)) return fail("vocabulary term is not valid UTF-8");
    toml::table entry;
    entry.insert("name", term);
    tables.push_back(std::move(entry));
  }
  // Replaces the section only after all terms have passed the UTF-8 check, so a failure leaves the
  // document as it was.
  document.insert_or_assign(section_key, std::move(tables));
  return {};
}

}  // namespace corvane
