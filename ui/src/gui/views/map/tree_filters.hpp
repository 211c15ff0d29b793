#pragma once
// The person filters of the family tree: surname words, tag words and the
// life state, tested over the whole vault.
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gui/views/tree/records.hpp"

namespace corvane::ui {

// True when every term occurs, as a byte sequence, in the search-key forms
// of the parts joined by line feeds (so no term spans two parts); true for
// no terms. The terms are in search-key form already.
bool texts_contain_all_terms(const std::vector<std::string>& terms, const std::vector<std::string_view>& parts);

// The ids of the persons (research persons included) that pass the three
// filters of `options`: surname words in the person's surname texts, tag
// words in its tags, and the life state (a death record, dated or not).
std::set<std::string> persons_matching_tree_filters(const std::unordered_map<std::string, Person>& persons,
                                                    const TreeOptions& options);

}  // namespace corvane::ui
