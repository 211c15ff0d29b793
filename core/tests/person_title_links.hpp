#pragma once
// What a test reads of a vault's person notes after a rename: each note's
// title and the links whose text no longer shows the linked note's title.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.hpp"

namespace corvane::testing {

// The note's title: its first alias.
inline std::string note_first_alias(const std::string& text) {
  const std::string_view head = "aliases:\n- ";
  const std::size_t at = text.find(head);
  if (at == std::string::npos) return {};
  const std::size_t from = at + head.size();
  return text.substr(from, text.find('\n', from) - from);
}

// Every "[[I<n>|text]]" link of the person notes whose text is not the
// linked note's own title, as "file: link".
inline std::vector<std::string> person_links_not_showing_their_title(const std::filesystem::path& vault) {
  std::map<std::string, std::string> titles, texts;
  for (const auto& entry : std::filesystem::directory_iterator(vault / "Persons")) {
    const std::string stem = entry.path().stem().string();
    texts[stem] = slurp(entry.path());
    titles[stem] = note_first_alias(texts[stem]);
  }
  std::vector<std::string> out;
  for (const auto& [stem, text] : texts)
    for (std::size_t at = text.find("[[I"); at != std::string::npos; at = text.find("[[I", at + 1)) {
      const std::size_t bar = text.find('|', at), end = text.find("]]", at);
      if (bar == std::string::npos || end == std::string::npos || bar > end) continue;
      const std::string target = text.substr(at + 2, bar - at - 2), shown = text.substr(bar + 1, end - bar - 1);
      if (titles.contains(target) && titles[target] != shown) out.push_back(stem + ": " + text.substr(at, end + 2 - at));
    }
  return out;
}

}  // namespace corvane::testing
