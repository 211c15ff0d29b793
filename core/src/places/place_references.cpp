#include "places/place_references.hpp"

#include <unordered_set>

#include "places/place_choices.hpp"

namespace corvane {

std::vector<PlaceReference> find_place_references(const FamilyTree& tree, const Gazetteer& gazetteer,
                                                  std::string_view target) {
  std::vector<PlaceReference> out;
  std::unordered_set<std::string_view> listed;
  auto is_target = [&](const PlaceRef& ref) {
    if (ref.id) return ref.id->value == target;
    auto r = gazetteer.resolve_text(ref.text);
    return r.kind == PlaceResolution::Kind::One && r.ids.front() == target;
  };
  auto list = [&](const std::string& person, std::uint8_t kind) {
    if (listed.insert(person).second) out.push_back(PlaceReference{person, kind});
  };

  for (const auto* item : records_in_id_order(tree.persons)) {
    const Person& p = item->second;
    auto visit = [&](const std::optional<PlaceRef>& place, std::uint8_t kind) {
      if (place && is_target(*place)) list(p.id, kind);
    };
    if (p.birth) visit(p.birth->place, 0);
    if (p.death) visit(p.death->place, 1);
    for (const auto& e : p.events) visit(e.place, 3);
    for (const auto& a : p.attributes) visit(a.place, 3);
    for (const auto& u : p.unresolved_links.marriages)
      for (const auto& e : u.events) visit(e.place, 3);
  }
  for (const auto* item : records_in_id_order(tree.families)) {
    const Family& f = item->second;
    for (const auto& e : f.events) {
      if (!e.place || !is_target(*e.place)) continue;
      std::uint8_t kind = e.kind == EventKind::Marriage ? 2 : 3;
      if (f.partner1) list(*f.partner1, kind);
      if (f.partner2) list(*f.partner2, kind);
    }
  }
  return out;
}

}  // namespace corvane
