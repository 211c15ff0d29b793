#include <algorithm>
#include <array>
#include <vector>

#include "exporter/gedcom_text.hpp"
#include "importer/gedcom/gedcom_events.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "importer/gedcom/gedcom_persons.hpp"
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

constexpr std::array<std::string_view, 8> kFamilyFieldTags = {"HUSB", "WIFE",      "CHIL", "SOUR",
                                                             "NOTE", "_UNION",    "OBJE", "_UNION_ID"};
constexpr std::array<std::string_view, 2> kChildRelationTags = {"_FREL", "_MREL"};
constexpr std::array<std::string_view, 0> kNoPartnerTags = {};

ChildKind relation_word_kind(std::string_view word) {
  word = text::trim(word);
  if (ascii_equal_ignoring_case(word, "adopted")) return ChildKind::Adopted;
  if (ascii_equal_ignoring_case(word, "step") || ascii_equal_ignoring_case(word, "stepchild")) return ChildKind::Step;
  if (ascii_equal_ignoring_case(word, "foster")) return ChildKind::Foster;
  return ChildKind::Birth;  // "Natural", "Birth", ...
}

// A child's relation to the father and to the mother (_FREL, _MREL:
// "Natural", "Adopted", "Step", "Foster" ...), Birth where not said.
struct ChildRelations {
  std::string child;
  ChildKind to_father = ChildKind::Birth;
  ChildKind to_mother = ChildKind::Birth;
};

ChildRelations child_relations(const GedcomNode& chil) {
  ChildRelations out{std::string(chil.value)};
  for (const GedcomNode& rel : chil.children) {
    if (ascii_equal_ignoring_case(rel.tag, "_FREL")) out.to_father = relation_word_kind(rel.value);
    else if (ascii_equal_ignoring_case(rel.tag, "_MREL")) out.to_mother = relation_word_kind(rel.value);
  }
  return out;
}

// The child's kind in the family is the higher of its kinds to the partners
// the family has; a partner whose kind differs keeps it as its own.
void set_child_relations(Family& family, const ChildRelations& rel) {
  if (rel.to_father == ChildKind::Birth && rel.to_mother == ChildKind::Birth) return;
  ChildKind kind = ChildKind::Birth;
  if (family.partner1) kind = std::max(kind, rel.to_father);
  if (family.partner2) kind = std::max(kind, rel.to_mother);
  if (!family.partner1 && !family.partner2) kind = std::max(rel.to_father, rel.to_mother);
  family.set_child_kind(rel.child, kind);
  if (family.partner1) family.set_child_kind_to(rel.child, *family.partner1, rel.to_father);
  if (family.partner2) family.set_child_kind_to(rel.child, *family.partner2, rel.to_mother);
}

}  // namespace

void build_imported_families(const GedcomRecords& records, const EventMarks& marks, const MediaIndex& media,
                             FamilyTree& tree, LeftOutTags& left_out) {
  for (const GedcomNode& record : records.families) {
    if (record.xref.empty()) continue;
    Family family;
    family.id = record.xref;
    EventMarkCursor cursor{marks, record.xref, {}};
    std::vector<ChildRelations> relations;  // applied once the partners are known
    for (const GedcomNode& c : record.children) {
      if (c.tag == "HUSB") {
        family.partner1 = c.value;
        count_unread_children(c, kNoPartnerTags, left_out);
      } else if (c.tag == "WIFE") {
        family.partner2 = c.value;
        count_unread_children(c, kNoPartnerTags, left_out);
      } else if (c.tag == "CHIL") {
        family.children.emplace_back(c.value);
        relations.push_back(child_relations(c));
        count_unread_children(c, kChildRelationTags, left_out);
      } else if (is_family_event_tag(c.tag)) {
        Event event = convert_gedcom_event(c, event_mark_for(cursor, c.tag), left_out);
        // A second divorce or marriage that says otherwise is kept beside
        // the first, as a person's second birth is.
        auto same = [&](const Event& have, const Event& incoming) {
          return couple_events_match(have, incoming) && events_merge_without_loss(have, incoming);
        };
        merge_event_into_list(family.events, std::move(event), same);
      } else if (std::ranges::find(kFamilyFieldTags, c.tag) == kFamilyFieldTags.end()) {
        insert_custom_tag(family.custom_fields, std::string(c.tag), custom_tag_value(c));
      }
    }
    for (const ChildRelations& rel : relations) set_child_relations(family, rel);
    family.union_kind = union_kind_of(record, family.events);
    if (const GedcomNode* tag = first_user_tag(record, "_UNION_ID"); tag != nullptr) {
      if (auto number = parse_union_number(tag->value)) family.union_id = UnionId{*number};
    }
    family.sources = convert_gedcom_citations(record, left_out);
    count_media_link_details(record, left_out);
    family.notes = joined_notes(record, "\n\n");
    family.media = media_paths_for(media, family.id);
    keep_described_web_links(media, family.id, family.media, family.custom_fields);
    std::size_t other_titles = 0, other_forms = 0;
    describe_media_files(media, family.id, family.media, family.custom_fields, &other_titles, &other_forms);
    if (other_titles > 0) left_out.add("OBJE", "TITL", other_titles);  // a second title of one file
    if (other_forms > 0) left_out.add("OBJE", "FORM", other_forms);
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
