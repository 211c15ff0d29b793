#include <algorithm>
#include <vector>

#include "exporter/gedcom_text.hpp"
#include "importer/gedcom/gedcom_events.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "importer/gedcom/gedcom_records.hpp"
#include "model/ids.hpp"
#include "model/membership.hpp"
#include "model/union_words.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// The first user tag `tag` of the record (ASCII case ignored), or null.
const GedcomNode* first_user_tag(const GedcomNode& record, std::string_view tag) {
  for (const GedcomNode& c : record.children)
    if (c.tag.starts_with('_') && ascii_equal_ignoring_case(c.tag, tag)) return &c;
  return nullptr;
}

std::optional<UnionKind> union_kind_of(const GedcomNode& record, const std::vector<Event>& events) {
  if (const GedcomNode* tag = first_user_tag(record, "_UNION"); tag != nullptr && !tag->value.empty()) {
    if (auto kind = union_kind_from_phrase(tag->value)) return kind;
  }
  // Only the first marriage's type speaks; a plain "civil" marriage is an
  // ordinary one, though the word alone would mean a civil union.
  for (const Event& event : events) {
    if (event.kind != EventKind::Marriage) continue;
    if (!event.event_type || ascii_equal_ignoring_case(text::trim(*event.event_type), "civil")) return std::nullopt;
    return union_kind_from_phrase(*event.event_type);
  }
  return std::nullopt;
}

}  // namespace

void build_imported_families(const GedcomRecords& records, const EventMarks& marks, const MediaIndex& media,
                             FamilyTree& tree) {
  for (const GedcomNode& record : records.families) {
    if (record.xref.empty()) continue;
    Family family;
    family.id = record.xref;
    EventMarkCursor cursor{marks, record.xref, {}};
    for (const GedcomNode& c : record.children) {
      if (c.tag == "HUSB") {
        family.partner1 = c.value;
      } else if (c.tag == "WIFE") {
        family.partner2 = c.value;
      } else if (c.tag == "CHIL") {
        family.children.emplace_back(c.value);
      } else if (is_family_event_tag(c.tag)) {
        merge_event_into_list(family.events, convert_gedcom_event(c, event_mark_for(cursor, c.tag)),
                              couple_events_match);
      }
    }
    family.union_kind = union_kind_of(record, family.events);
    if (const GedcomNode* tag = first_user_tag(record, "_UNION_ID"); tag != nullptr) {
      if (auto number = parse_union_number(tag->value)) family.union_id = UnionId{*number};
    }
    family.sources = convert_gedcom_citations(record);
    family.notes = joined_notes(record, "\n\n");
    family.media = media_paths_for(media, family.id);
    std::string id = family.id;
    tree.families.insert_or_assign(std::move(id), std::move(family));
  }
  number_partnerless_families(tree);
}

void number_partnerless_families(FamilyTree& tree) {
  // A vault names such a family only through its children's parent unions:
  // one without a number gets the next one free, in id order.
  std::uint64_t highest = 0;
  std::vector<Family*> unnumbered;
  for (auto& [id, f] : tree.families) {
    if (f.union_id) highest = std::max(highest, f.union_id->value);
    else if (!f.partner1 && !f.partner2 && !f.children.empty()) unnumbered.push_back(&f);
  }
  std::sort(unnumbered.begin(), unnumbered.end(), [](const Family* a, const Family* b) { return a->id < b->id; });
  for (Family* f : unnumbered) f->union_id = UnionId{++highest};
}

}  // namespace corvane
