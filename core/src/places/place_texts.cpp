/*
 * Reduces the place references of the graph to a sorted list with one trimmed text per place key,
 * leaving out those of persons marked research. One path walks the records and computes keys
 * itself; the other reads rows and keys from a PlaceRefTable. Both take the first text met for a
 * key, so they agree as long as the table's rows stand in the same walk order.
 */
#include "places/place_texts.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "model/place_name_key.hpp"
#include "places/place_ref_table.hpp"
#include "places/place_walk.hpp"
#include "text.hpp"

namespace corvane {

std::vector<std::string> distinct_place_texts(const FamilyTree& tree) {
  return distinct_place_texts(records_in_id_order(tree.persons), records_in_id_order(tree.families));
}

std::vector<std::string> distinct_place_texts(std::span<const PersonEntry* const> persons,
                                              std::span<const FamilyEntry* const> families) {
  std::unordered_set<std::string> keys;
  std::vector<std::string> texts;
  // Most references repeat a text met before, whose key is then taken
  // already: those are passed over without computing the key again.
  std::unordered_set<std::string_view> seen;
  auto take = [&](const PlaceRef& ref) {
    if (!seen.insert(ref.text).second) return;
    std::string key = place_name_key(ref.text);
    // A text whose key is empty is left out of the list altogether.
    if (key.empty() || !keys.insert(std::move(key)).second) return;
    texts.emplace_back(text::trim(ref.text));
  };
  walk_place_refs(
      persons, families,
      [&](const Person& p, PlaceRefSlot, const PlaceRef& ref) {
        // Tested before take, so a research person's text is not marked as seen and can still be
        // listed when another owner uses it.
        if (!p.research) take(ref);
      },
      [&](const Family&, PlaceRefSlot, const Event& e) { take(*e.place); });
  // Equal trimmed texts have equal keys, so the list holds each text once.
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<std::string> distinct_place_texts(const PlaceRefTable& table) {
  // Views of the table's name_key strings, which stay in place because the table is const here.
  std::unordered_set<std::string_view> keys;
  keys.reserve(table.texts.size());
  std::vector<char> seen(table.texts.size(), 0);
  std::vector<std::string> texts;
  for (const PlaceRefRow& row : table.rows) {
    // Must come before the seen mark, or a text first met on a research person would be lost for
    // later rows.
    if (row.person && row.person->research) continue;
    if (seen[row.text]) continue;
    seen[row.text] = 1;
    const PlaceRefText& t = table.texts[row.text];
    if (t.name_key.empty() || !keys.insert(t.name_key).second) continue;
    texts.emplace_back(text::trim(t.text));
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

}  // namespace corvane
