/*
 * Scans the whole person map once and drops a person at the first filter that fails, so the ids
 * returned have passed all three. The typed filters are turned into words once, before the scan.
 */
#include "gui/views/map/tree_filters.hpp"

#include "i18n/folding.hpp"
#include "i18n/search_key.hpp"
#include "model/labels.hpp"

namespace corvane::ui {

bool texts_contain_all_terms(const std::vector<std::string>& terms, const std::vector<std::string_view>& parts) {
  if (terms.empty()) return true;
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += '\n';
    joined += strip_diacritics(parts[i]);
  }
  for (const std::string& term : terms)
    if (joined.find(term) == std::string::npos) return false;
  return true;
}

std::set<std::string> persons_matching_tree_filters(const std::unordered_map<std::string, Person>& persons,
                                                    const TreeOptions& options) {
  const SearchKey surname(options.surname_filter);
  const SearchKey tag(options.tag_filter);
  std::set<std::string> out;
  for (const auto& [id, person] : persons) {
    if (!texts_contain_all_terms(surname.words, person_surname_keys(person))) continue;
    // Without tag words the test would pass anyway, so the list of views is not built.
    if (!tag.words.empty()) {
      const std::vector<std::string_view> tags(person.tags().begin(), person.tags().end());
      if (!texts_contain_all_terms(tag.words, tags)) continue;
    }
    const bool dead = person.death.has_value();
    if (options.life_filter == LifeFilter::Living && dead) continue;
    // Any life filter other than Everyone and Living lands here and keeps only persons with a
    // death record.
    if (options.life_filter != LifeFilter::Everyone && options.life_filter != LifeFilter::Living && !dead) continue;
    out.insert(id);
  }
  return out;
}

}  // namespace corvane::ui
