#include "places/place_ref_table.hpp"

#include <unordered_map>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "model/place_name_key.hpp"
#include "places/gazetteer.hpp"

namespace corvane {

PlaceRefTable::PlaceRefTable(const FamilyTree& t, const Gazetteer& g)
    : PlaceRefTable(t, g, records_in_id_order(t.persons), records_in_id_order(t.families)) {}

PlaceRefTable::PlaceRefTable(const FamilyTree& t, const Gazetteer& g, std::span<const PersonEntry* const> persons,
                             std::span<const FamilyEntry* const> families)
    : tree(t), gazetteer(g) {
  std::unordered_map<std::string_view, std::uint32_t> index;
  std::unordered_map<std::string_view, std::uint32_t> link_index;
  std::vector<char> wanted;                 // per text: some reference needs it resolved
  std::vector<std::uint32_t> link_of_text;  // per text: the link its last linked reference had
  rows.reserve(3 * tree.persons.size() + tree.families.size());
  // A text is nearly always linked to the same id wherever it stands, so
  // the id its reference had last is tried before the ids are looked up.
  auto link_of = [&](std::uint32_t text, std::string_view id) {
    std::uint32_t& last = link_of_text[text];
    if (last != kNoPlaceLink && links[last].id == id) return last;
    auto [it, fresh] = link_index.try_emplace(id, static_cast<std::uint32_t>(links.size()));
    if (fresh) links.push_back(PlaceRefId{id, gazetteer.entries.contains(id)});
    return last = it->second;
  };
  auto add = [&](PlaceRefRow row) {
    const PlaceRef& ref = *row.ref;
    auto [it, fresh] = index.try_emplace(ref.text, static_cast<std::uint32_t>(texts.size()));
    if (fresh) {
      texts.push_back(PlaceRefText{ref.text, {}, {}, false});
      wanted.push_back(0);
      link_of_text.push_back(kNoPlaceLink);
    }
    row.text = it->second;
    if (ref.id) row.link = link_of(row.text, ref.id->value);
    if (!wanted[row.text] && (!ref.id || !links[row.link].in_index)) wanted[row.text] = 1;
    rows.push_back(row);
  };
  walk_place_refs(
      persons, families,
      [&](const Person& p, PlaceRefSlot slot, const PlaceRef& ref) { add({&p, nullptr, nullptr, &ref, slot, 0}); },
      [&](const Family& f, PlaceRefSlot slot, const Event& e) { add({nullptr, &f, &e, &*e.place, slot, 0}); });

  // Each text is worked on alone against the unchanged index, so the
  // distinct texts split freely over the pool.
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, texts.size(), 64),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                PlaceRefText& t = texts[i];
                                if (wanted[i]) {
                                  t.resolution = gazetteer.resolve_text_keyed(t.text, t.name_key);
                                  t.resolved = true;
                                } else {
                                  t.name_key = place_name_key(t.text);
                                }
                              }
                            });
}

}  // namespace corvane
