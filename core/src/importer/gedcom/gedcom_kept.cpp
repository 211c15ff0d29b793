/*
 * Takes care of the structures of a GEDCOM record that its reader did not take: each goes into
 * custom fields or is tallied in LeftOutTags by its parent's tag and its own. keep_unread_children
 * and count_unread_children do this on the reader's nodes, while drop_unresolved_pointers works on
 * the built tree. That step looks ids up among persons and sources, so both have to be complete
 * before it runs. What it removes joins the same tally, which left_out_list and left_out_summary
 * turn into text.
 */
#include "importer/gedcom/gedcom_kept.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "exporter/gedcom_facts.hpp"
#include "importer/gedcom/gedcom_persons.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// A standard tag has to match exactly. With `user_tags_read` a tag that starts with an underscore
// passes without a look at the list.
bool is_read(std::string_view tag, TagList read, bool user_tags_read) {
  if (!tag.starts_with('_')) return std::find(read.begin(), read.end(), tag) != read.end();
  // User tags are read in any letter case (_HL, _hl).
  return user_tags_read || std::any_of(read.begin(), read.end(), [&](std::string_view r) {
           return text::ascii_equal_ignoring_case(r, tag);
         });
}

// A tag as the summary names it: a control character (a hostile file's
// NUL) shows as "?".
std::string shown_tag(std::string_view tag) {
  std::string out(tag);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

}  // namespace

// The key is built from the shown tags, so two tags that differ only in which control character
// they hold share one count.
void LeftOutTags::add(std::string_view parent, std::string_view tag, std::uint64_t n) {
  std::string key;
  key.reserve(parent.size() + tag.size() + 1);
  // A whole record is named by its tag alone ("SUBM 3").
  if (!parent.empty()) key.append(shown_tag(parent)).append(".");
  key.append(shown_tag(tag));
  counts[std::move(key)] += n;
}

void LeftOutTags::add_all(const LeftOutTags& other) {
  for (const auto& [key, n] : other.counts) counts[key] += n;
}

std::uint64_t LeftOutTags::total() const {
  std::uint64_t n = 0;
  for (const auto& [key, count] : counts) n += count;
  return n;
}


// Only direct children are looked at. A child named in `read` is passed over with all that is
// below it, so the caller that reads it has to check its children in turn, as
// count_media_link_details does for FILE and FORM. A counted child adds one, however much it
// holds.
void keep_unread_children(const GedcomNode& node, TagList read, CustomFields* fields, LeftOutTags& left_out,
                          bool user_tags_read) {
  for (const GedcomNode& child : node.children) {
    if (is_read(child.tag, read, user_tags_read)) continue;
    if (fields != nullptr) {
      insert_custom_tag(*fields, std::string(child.tag), custom_tag_value(child));
    } else {
      left_out.add(node.tag, child.tag);
    }
  }
}

void count_unread_children(const GedcomNode& node, TagList read, LeftOutTags& left_out) {
  keep_unread_children(node, read, nullptr, left_out);
}

void count_media_link_details(const GedcomNode& record, LeftOutTags& left_out) {
  // A link's title and format are kept beside the record (an OBJE entry
  // that the media step follows to the copied file, or that holds a web
  // address or a file not found); the format only where the link has one
  // file, as GEDCOM 5.5 writes it, or sits under its file (5.5.1).
  static constexpr std::array<std::string_view, 4> kOneFileTags = {"FILE", "_PRIM", "TITL", "FORM"};
  static constexpr std::array<std::string_view, 3> kFilesTags = {"FILE", "TITL", "_PRIM"};
  static constexpr std::array<std::string_view, 2> kFileTags = {"FORM", "TITL"};
  static constexpr std::array<std::string_view, 1> kFileTitleTags = {"TITL"};
  static constexpr std::array<std::string_view, 0> kFormTags = {};
  for (const GedcomNode& obje : record.children) {
    if (obje.tag != "OBJE") continue;
    // With two FILE lines, a FORM beside them belongs to neither for certain, so it is counted as
    // OBJE.FORM. describe_media_files clears the form in the same case, and the two have to agree
    // or a form would be lost uncounted.
    const bool one_file = std::count_if(obje.children.begin(), obje.children.end(),
                                        [](const GedcomNode& c) { return c.tag == "FILE"; }) == 1;
    if (one_file) count_unread_children(obje, kOneFileTags, left_out);
    else count_unread_children(obje, kFilesTags, left_out);
    for (const GedcomNode& part : obje.children) {
      if (part.tag == "FILE") {
        if (one_file) count_unread_children(part, kFileTags, left_out);
        else count_unread_children(part, kFileTitleTags, left_out);
      } else if (part.tag == "FORM") {
        count_unread_children(part, kFormTags, left_out);
      }
      // A FORM under FILE is one level deeper than the loop above reaches. Nothing below a FORM is
      // kept, so a MEDI there is counted as FORM.MEDI.
      if (part.tag != "FILE") continue;
      for (const GedcomNode& form : part.children)
        if (form.tag == "FORM") count_unread_children(form, kFormTags, left_out);
    }
  }
}

namespace {

// Prunes custom fields against the tree that holds them. Only custom fields change during the
// walk, so the person and source ids it looks up stay the same from start to end.
class PointerPruner {
 public:
  PointerPruner(const FamilyTree& tree, LeftOutTags& left_out) : tree_(tree), left_out_(left_out) {}

  void fields(CustomFields& fields, std::string_view parent) {
    // The iterator moves on only when the field stays, as erase already returns the next one.
    for (auto it = fields.begin(); it != fields.end();) {
      if (keep(it->second, parent, it->first)) {
        ++it;
      } else {
        it = fields.erase(it);
      }
    }
  }

  void citations(std::vector<SourceCitation>& citations) {
    for (SourceCitation& c : citations) fields(c.custom_fields, "SOUR");
  }

  // Serves events and attributes alike. Fields of the fact's citations are counted under SOUR, not
  // under the fact's tag.
  template <class Fact>
  void fact(Fact& f, std::string_view tag) {
    fields(f.custom_fields, tag);
    citations(f.sources);
  }

 private:
  // Ordinary text counts as resolved. An id is looked up with its at signs on, and families are
  // left out on purpose of the lookup: their ids do not last into the vault.
  bool resolves(std::string_view value) const {
    const std::string_view v = text::trim(value);
    if (!is_pointer(v)) return true;
    const std::string id(v);
    return tree_.persons.contains(id) || tree_.sources.contains(id);
  }

  // Text between at signs is not always a pointer: "@#DJULIAN@" is a calendar escape and "@a b@"
  // has a space, so both stay as values.
  static bool is_pointer(std::string_view v) {
    return v.size() > 2 && v.front() == '@' && v.back() == '@' && v.find(' ') == std::string_view::npos &&
           v[1] != '#';
  }

  // False when `value` (the structure `tag` under `parent`) goes.
  bool keep(YamlValue& value, std::string_view parent, std::string_view tag) {
    if (const std::string* s = value.as_string()) {
      if (resolves(*s)) return true;
      left_out_.add(parent, tag);
      return false;
    }
    // Items are judged one by one: of two pointers with one unresolved, the other stays and one is
    // counted. A sequence left with no items goes too, without a further count.
    if (auto* items = std::get_if<YamlValue::Sequence>(&value.data)) {
      std::erase_if(*items, [&](YamlValue& item) { return !keep(item, parent, tag); });
      return !items->empty();
    }
    // The "value" entry is the structure's own text beside its sub-structures. It is tested before
    // they are pruned, so a structure that goes is counted once and nothing below it is counted
    // separately.
    if (auto* entries = std::get_if<YamlValue::Mapping>(&value.data)) {
      for (auto& [key, entry] : *entries)
        if (key == "value" && entry.as_string() && !resolves(*entry.as_string())) {
          left_out_.add(parent, tag);
          return false;
        }
      // One level down, `tag` becomes the parent: a lost NOTE under _X is counted as "_X.NOTE".
      // The mapping itself stays even if this empties it.
      std::erase_if(*entries, [&](auto& entry) { return entry.first != "value" && !keep(entry.second, tag, entry.first); });
    }
    return true;
  }

  const FamilyTree& tree_;
  LeftOutTags& left_out_;
};

std::string_view event_tag(const Event& event) {
  if (event.kind == EventKind::Baptism)
    if (std::string_view christening = gedcom_christening_tag(event.event_type); !christening.empty()) return christening;
  return gedcom_event_tag(event.kind);
}

}  // namespace

void drop_unresolved_pointers(FamilyTree& tree, LeftOutTags& left_out) {
  PointerPruner prune(tree, left_out);
  for (auto& [id, person] : tree.persons) {
    prune.fields(person.custom_fields, "INDI");
    prune.citations(person.sources);
    if (person.birth) prune.fact(*person.birth, "BIRT");
    if (person.death) prune.fact(*person.death, "DEAT");
    for (Event& e : person.events) prune.fact(e, event_tag(e));
    for (Attribute& a : person.attributes) prune.fact(a, gedcom_attribute_tag(a.kind));
    for (Relation& r : person.relations) prune.fields(r.custom_fields, "ASSO");
  }
  for (auto& [id, family] : tree.families) {
    prune.fields(family.custom_fields, "FAM");
    prune.citations(family.sources);
    for (Event& e : family.events) prune.fact(e, event_tag(e));
  }
  for (auto& [id, source] : tree.sources) prune.fields(source.custom_fields, "SOUR");
}

std::string left_out_list(const LeftOutTags& left_out) {
  // The most frequent first, ties in tag order.
  std::vector<std::pair<std::string_view, std::uint64_t>> rows(left_out.counts.begin(), left_out.counts.end());
  // The rows come from the map in key order, and the stable sort keeps that order among equals:
  // A.X 1, B.Y 3, C.Z 1 gives "B.Y 3, A.X 1, C.Z 1".
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string list;
  for (const auto& [key, n] : rows) {
    if (!list.empty()) list += ", ";
    list += fmt::format("{} {}", key, n);
  }
  return list;
}

// The plural follows the sum, not the number of different tags: FAMC.NOTE 2 alone reads "2
// structures". The caller takes an empty string as no warning.
std::string left_out_summary(const LeftOutTags& left_out) {
  if (left_out.empty()) return {};
  const std::string list = left_out_list(left_out);
  const std::uint64_t total = left_out.total();
  return fmt::format("not kept: {} structure{} the vault has no place for ({})", total, total == 1 ? "" : "s", list);
}

}  // namespace corvane
