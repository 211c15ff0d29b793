/*
 * Looks up each parent link of a person's kind mapping in the stem table and writes the kind into
 * the families listed in families_as_child. Those lists and the families' partner ids must be
 * filled in first: an entry that finds no match stays in the field.
 */
#include "load/partner_kinds.hpp"

#include "text.hpp"
#include "wikilink.hpp"

namespace corvane {

void take_parent_kinds(std::span<Person* const> persons, std::unordered_map<std::string, Family>& families,
                       const StemTable& person_stems) {
  for (Person* person : persons) {
    if (person == nullptr || person->custom_fields.empty()) continue;
    auto field = person->custom_fields.find(std::string(kParentKindsKey));
    if (field == person->custom_fields.end()) continue;
    const YamlValue::Mapping* entries = field->second.as_mapping();
    if (entries == nullptr) continue;
    YamlValue::Mapping kept;
    for (const auto& [link, value] : *entries) {
      const std::string* word = value.as_string();
      const std::optional<ChildKind> kind = word ? parent_kind_from_word(*word) : std::nullopt;
      const std::string* parent = person_stems.find(text::trim(parse_wikilink(link).target));
      bool taken = false;
      if (kind && parent) {
        // No stop at the first match: a parent who is a partner in two of these families gets the
        // kind in both.
        for (const std::string& family_id : person->families_as_child) {
          auto family = families.find(family_id);
          if (family == families.end()) continue;
          Family& f = family->second;
          if (f.partner1 != *parent && f.partner2 != *parent) continue;
          f.set_child_kind_to(person->id, *parent, *kind);
          taken = true;
        }
      }
      if (!taken) kept.emplace_back(link, value);
    }
    // `kept` holds copies, as `entries` points into the value that is erased or replaced here.
    if (kept.empty()) person->custom_fields.erase(field);
    else field->second = YamlValue::mapping(std::move(kept));
  }
}

}  // namespace corvane
