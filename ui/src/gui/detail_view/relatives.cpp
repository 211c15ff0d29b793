/*
 * Builds the family rows of one person by walking from the person to families and on to their
 * members. person_relations_section is the entry: it appends parents, siblings, a block for each
 * union and one row of children, in that order, to a single list. Ids that name no family record
 * are skipped, while a person without a record can still appear under the id. Rows share one
 * layout: names and notes collect in RelativesItems, and relatives_wrap sets them beside the
 * label. Nothing is kept between calls.
 */
#include "gui/detail_view/relatives.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/family_walks.hpp"
#include "model/ids.hpp"
#include "model/kind_labels.hpp"
#include "model/labels.hpp"
#include "quality/audit.hpp"
#include "text.hpp"
#include "tk/joined_wrap.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

constexpr std::string_view kRelativesDot = "\xC2\xB7";  // ·

// The largest 32-bit value stands for a missing person, birth, date or readable year, which puts
// those relatives after the dated ones in an ascending sort.
std::int32_t relative_year_key(const FamilyTree& tree, std::string_view id) {
  auto it = tree.persons.find(std::string(id));
  if (it != tree.persons.end() && it->second.birth && it->second.birth->date)
    if (std::optional<std::int32_t> year = date_year(*it->second.birth->date)) return *year;
  return std::numeric_limits<std::int32_t>::max();
}

struct ChildWithKind {
  std::string id;
  ChildKind kind = ChildKind::Birth;
};

tk::Element relatives_label(std::string label) {
  label += ':';
  return tk::element(sized_text(std::move(label), 13).width(tk::fixed(90)).style(muted_text_style));
}

tk::Element relatives_separator() { return tk::element(sized_text(std::string(kRelativesDot), 14).style(faint_text_style)); }

// A link's text stands this far inside its button: a note or a plain name
// is set in as far, so that a line it starts lines up with the names.
constexpr float kRelativesLinkInset = 10;

tk::Element relatives_inset(tk::Element text) {
  return tk::element(tk::container(std::move(text)).padding(tk::Padding(0, 0, 0, kRelativesLinkInset)));
}

tk::Element relatives_note(std::string text) {
  return relatives_inset(tk::element(sized_text(std::move(text), 13).style(muted_text_style)));
}

// The names and notes of a row, and which of them are the "·" between two
// names.
struct RelativesItems {
  // The two lists run in step: joiners[i] tells whether items[i] is a separator. Add through push,
  // since relatives_wrap hands both to the wrap as a pair.
  std::vector<tk::Element> items;
  std::vector<bool> joiners;
  void push(tk::Element e, bool joiner = false) {
    items.push_back(std::move(e));
    joiners.push_back(joiner);
  }
};

// The label in its column, the names and notes wrapping beside it: a second
// line starts under the first name, not under the label. A "·" between
// two names stands only between names on one line, never at a line's end.
tk::Element relatives_wrap(tk::Element label, RelativesItems items) {
  // The label's text stands on the names' line: a link's padding above it.
  tk::Element column = tk::element(tk::container(std::move(label)).padding(tk::Padding(5, 0, 0, 0)));
  tk::JoinedWrap names(std::move(items.items), std::move(items.joiners));
  names.spacing(4).line_spacing(0).align_y(tk::Alignment::Center).width(tk::fill());
  return tk::element(tk::row({std::move(column), tk::element(std::move(names))}).spacing(4).width(tk::fill()));
}

void push_links(const RelativeLinkContext& context, RelativesItems& items, const std::vector<std::string>& ids) {
  // Separators go between the ids, not before the first or after the last: three ids pushed into
  // an empty list make five elements, with joiners at places 1 and 3.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) items.push(relatives_separator(), true);
    items.push(tk::element(person_link_button(context, ids[i])));
  }
}

std::vector<std::string> present_partners(const Family& family) {
  std::vector<std::string> out;
  if (family.partner1) out.push_back(*family.partner1);
  if (family.partner2) out.push_back(*family.partner2);
  return out;
}

std::string_view parent_kind_key(ChildKind kind) {
  switch (kind) {
    case ChildKind::Adopted: return "childkind.parents_adopted";
    case ChildKind::Step: return "childkind.parents_step";
    case ChildKind::Foster: return "childkind.parents_foster";
    case ChildKind::Birth: break;
  }
  return "childkind.parents_birth";
}

std::string_view child_kind_mark_key(ChildKind kind) {
  switch (kind) {
    case ChildKind::Adopted: return "childkind.child_adopted";
    case ChildKind::Step: return "childkind.child_step";
    case ChildKind::Foster: return "childkind.child_foster";
    case ChildKind::Birth: break;
  }
  return "childkind.child_birth";
}

// The text of one couple event after "· ", or none.
std::optional<std::string> couple_event_line(const Event& event) {
  std::string where;
  if (event.date) where = display_imprecise_date(*event.date);
  if (event.place) {
    if (!where.empty()) where += ", ";
    where += event.place->text;
  }
  std::string line;
  // A wedding or divorce gets a line even with neither date nor place, because the phrase alone
  // tells the fact.
  if (event.kind == EventKind::Marriage || event.kind == EventKind::Divorce) {
    line = lookup_text(event.kind == EventKind::Marriage ? "phrase.married" : "phrase.divorced");
    if (!where.empty()) line += ' ' + where;
  } else {
    // Other events need a date or a place; without either the event is dropped, together with its
    // note.
    if (where.empty()) return std::nullopt;
    line = event_kind_label(event) + ": " + where;
  }
  if (event.texts().note && !text::is_blank(*event.texts().note)) line += " \xE2\x80\x94 " + *event.texts().note;
  return line;
}

// Sorts the parents into one row of birth parents, gathered over the families the person is a
// child in, and one row for each other group. A birth mother and a stepfather in one family give
// two rows: she joins the birth parents, he gets a row with the step note.
void relatives_parent_rows(const RelativeLinkContext& context, const Person& person,
                           std::vector<tk::Element>& rows) {
  std::vector<std::string> birth_parents;
  std::vector<std::pair<std::vector<std::string>, ChildKind>> groups;
  for (const std::string& fid : person.families_as_child) {
    auto it = context.tree.families.find(fid);
    if (it == context.tree.families.end()) continue;
    const Family& family = it->second;
    const ChildKind kind = family.child_kind(person.id);
    std::vector<std::string> parents = present_partners(family);
    // Without kinds set per partner, the family's one kind holds for both. A non-birth family with
    // no partner recorded still makes a group, so its row shows the kind alone.
    if (!family.has_partner_kinds(person.id)) {
      if (kind == ChildKind::Birth) birth_parents.insert(birth_parents.end(), parents.begin(), parents.end());
      else groups.emplace_back(std::move(parents), kind);
      continue;
    }
    // Links of two kinds (a stepfather beside the birth mother): each
    // parent is shown with the kind of its own link.
    const std::size_t first_own = groups.size();
    // first_own marks where this family's groups begin. It is an index, not an iterator, because
    // adding to groups may move the elements.
    for (std::string& parent : parents) {
      const ChildKind own = family.child_kind_to(person.id, parent);
      if (own == ChildKind::Birth) {
        birth_parents.push_back(std::move(parent));
        continue;
      }
      // The search starts at this family's first group: two partners of the same kind share a row,
      // but stepparents from two families keep separate rows.
      auto group = std::find_if(groups.begin() + static_cast<std::ptrdiff_t>(first_own), groups.end(),
                                [&](const auto& g) { return g.second == own; });
      if (group == groups.end()) groups.emplace_back(std::vector<std::string>{std::move(parent)}, own);
      else group->first.push_back(std::move(parent));
    }
  }
  relation_group_row(context, rows, lookup_text("relation.parents"), birth_parents);
  for (const auto& [parents, kind] : groups) {
    RelativesItems items;
    push_links(context, items, parents);
    items.push(relatives_note("\xC2\xB7 " + lookup_text(parent_kind_key(kind))));
    rows.push_back(relatives_wrap(relatives_label(lookup_text("relation.parents")), std::move(items)));
  }
}

// Finds full siblings in the person's own families first, then looks through the birth parents'
// other families. The order matters: seen lets a child in once, so a child of an own family cannot
// turn up again as a half sibling.
void relatives_sibling_rows(const RelativeLinkContext& context, const Person& shown, std::vector<tk::Element>& rows) {
  const FamilyTree& tree = context.tree;
  // The family lists are read from the tree's own record, not from the one passed in, so a person
  // the tree does not hold gets no sibling rows.
  auto self_it = tree.persons.find(shown.id);
  if (self_it == tree.persons.end()) return;
  const Person& person = self_it->second;
  // Both sets hold views into strings of the tree, which stays unchanged for the whole call; a
  // view of a shorter-lived local string would be left dangling.
  std::unordered_set<std::string_view> own_families(person.families_as_child.begin(), person.families_as_child.end());
  std::unordered_set<std::string_view> seen{person.id};
  std::vector<CoupleKey> own_keys;
  std::vector<std::string> full, half, birth_parents;
  for (const std::string& fid : person.families_as_child) {
    auto it = tree.families.find(fid);
    if (it == tree.families.end()) continue;
    const Family& family = it->second;
    // Children of a shared family count as full siblings whatever the kind of their link. The
    // person starts out in seen and so is left out.
    for (const std::string& child : family.children)
      if (seen.insert(child).second) full.push_back(child);
    // Half siblings are looked for through birth parents alone; the other families of a step or
    // adoptive parent are not followed.
    for (std::string& p : present_partners(family))
      if (family.child_kind_to(person.id, p) == ChildKind::Birth) birth_parents.push_back(std::move(p));
    // A family the person is not linked to by birth must not lend its couple to the same-couple
    // test below.
    if (family.child_kind(person.id) != ChildKind::Birth) continue;
    if (std::optional<CoupleKey> key = family.couple_key()) own_keys.push_back(*key);
  }
  for (const std::string& parent_id : birth_parents) {
    auto parent = tree.persons.find(parent_id);
    if (parent == tree.persons.end()) continue;
    for (const std::string& gid : parent->second.families_as_spouse) {
      if (own_families.contains(gid)) continue;
      auto g = tree.families.find(gid);
      if (g == tree.families.end()) continue;
      const Family& other = g->second;
      const std::optional<CoupleKey> key = other.couple_key();
      // The same couple may have a second family record. If the person's birth family has the
      // couple A and B, children of another A and B family are full siblings and those of A and C
      // are half. A family without a key counts as half.
      const bool same_couple = key && std::find(own_keys.begin(), own_keys.end(), *key) != own_keys.end();
      for (const std::string& child : other.children) {
        if (other.child_kind(child) != ChildKind::Birth) continue;
        if (!tree.persons.contains(child)) continue;
        // When both partners are followed, a second family of the same couple is walked twice;
        // seen keeps its children from being listed twice.
        if (!seen.insert(child).second) continue;
        (same_couple ? full : half).push_back(child);
      }
    }
  }
  relative_order(tree, full);
  relative_order(tree, half);
  relation_group_row(context, rows, lookup_text("relation.siblings"), full);
  relation_group_row(context, rows, lookup_text("relation.half_siblings"), half);
}

}  // namespace

Message go_to_detail_link(std::string_view person_id) { return m::GoToDetail{std::string(person_id)}; }

std::string person_label_in_tree(const FamilyTree& tree, std::string_view id) {
  auto it = tree.persons.find(std::string(id));
  if (it != tree.persons.end()) {
    std::string name = format_person_name_global(it->second);
    if (!name.empty()) return name;
  }
  return std::string(id);
}

// Works on (year, id) pairs, whose own comparison takes the year first and then the id. Ids c, a
// and b with the years 1900, none and 1900 come out as b, c, a.
void relative_order(const FamilyTree& tree, std::vector<std::string>& ids) {
  std::vector<std::pair<std::int32_t, std::string>> keyed;
  keyed.reserve(ids.size());
  // The year is worked out before the string is emptied: std::move is just a cast here, and the
  // real move happens inside emplace_back once its arguments are ready.
  for (std::string& id : ids) keyed.emplace_back(relative_year_key(tree, id), std::move(id));
  std::stable_sort(keyed.begin(), keyed.end());
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = std::move(keyed[i].second);
}

tk::Button person_link_button(const RelativeLinkContext& context, std::string_view id) {
  // With no labels the iterator is a bare default one and must not be compared, hence the second
  // test of the pointer below. A given label wins over the tree's name.
  const auto given = context.labels ? context.labels->find(std::string(id)) : PersonLabels::const_iterator{};
  std::string label = context.labels && given != context.labels->end() ? given->second
                                                                       : person_label_in_tree(context.tree, id);
  return tk::button(sized_text(std::move(label), 14))
      .padding(tk::Padding(5, 10))
      .style(link_button_style)
      .on_press(msg(context.link(id)));
}

void relation_group_row(const RelativeLinkContext& context, std::vector<tk::Element>& rows, std::string label,
                        const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  RelativesItems items;
  push_links(context, items, ids);
  rows.push_back(relatives_wrap(relatives_label(std::move(label)), std::move(items)));
}

std::vector<tk::Element> person_relations_section(const FamilyTree& tree, const Person& person,
                                                  const PersonLinkMaker& link, const std::filesystem::path& vault_root,
                                                  const PersonLabels* labels) {
  const RelativeLinkContext context{tree, link, labels};
  std::vector<tk::Element> rows;
  relatives_parent_rows(context, person, rows);
  relatives_sibling_rows(context, person, rows);

  // Children are gathered over the unions and shown in one row after them, not under each couple.
  std::vector<ChildWithKind> children;
  for (const std::string& fid : person.families_as_spouse) {
    auto it = tree.families.find(fid);
    if (it == tree.families.end()) continue;
    const Family& family = it->second;
    std::vector<std::string> spouses;
    // The person's own id is left out of the couple. If nothing remains, the row reads as unknown
    // but still carries the union's ordinal, kind and events.
    for (const auto* slot : {&family.partner1, &family.partner2})
      if (*slot && **slot != person.id) spouses.push_back(**slot);
    RelativesItems items;
    if (spouses.empty()) items.push(relatives_inset(tk::element(sized_text(lookup_text("relation.unknown"), 14))));
    else push_links(context, items, spouses);
    if (std::optional<UnionOrdinal> ordinal = union_ordinal_of_couple(tree, family))
      items.push(relatives_note("\xC2\xB7 " + union_ordinal_label(ordinal->ordinal, ordinal->year)));
    if (family.union_kind)
      items.push(relatives_note(
          "\xC2\xB7 " + lookup_text(*family.union_kind == UnionKind::Civil ? "union.civil" : "union.partners")));
    for (const Event& event : family.events)
      if (std::optional<std::string> line = couple_event_line(event)) items.push(relatives_note("\xC2\xB7 " + *line));
    rows.push_back(relatives_wrap(relatives_label(lookup_text("relation.spouse")), std::move(items)));
    // Each partner's note holds the union's facts; two that give different
    // wedding dates stay so until the user corrects one (a save keeps both).
    if (auto dates = conflicting_union_dates(family))
      rows.push_back(tk::element(sized_text(lookup_text_with_args("relation.union_dates_disagree",
                                                                  {{"a", display_imprecise_date(dates->first)},
                                                                   {"b", display_imprecise_date(dates->second)}}),
                                            13)
                                     .style(danger_text_style)));
    if (std::optional<tk::Element> media = media_tiles_row(family.media, vault_root, 56)) rows.push_back(std::move(*media));
    // The kind of each child's link to this parent (a stepchild of the
    // husband may be the wife's own).
    for (const std::string& child : family.children) children.push_back({child, family.child_kind_to(child, person.id)});
  }

  if (!children.empty()) {
    // Sorts positions, so that each child's kind stays with its id. Children born in 1902, an
    // unknown year and 1899 give (1899, 2), (1902, 0) and then position 1. Equal years go by id,
    // and full ties keep the order of the families.
    std::vector<std::pair<std::int32_t, std::size_t>> order;
    for (std::size_t i = 0; i < children.size(); ++i) order.emplace_back(relative_year_key(tree, children[i].id), i);
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return children[a.second].id < children[b.second].id;
    });
    RelativesItems items;
    for (std::size_t at = 0; at < order.size(); ++at) {
      const ChildWithKind& child = children[order[at].second];
      if (at > 0) items.push(relatives_separator(), true);
      // The name and its mark go to a line together.
      tk::Element link = tk::element(person_link_button(context, child.id));
      if (child.kind == ChildKind::Birth) {
        items.push(std::move(link));
        continue;
      }
      tk::Element mark = tk::element(
          sized_text("(" + lookup_text(child_kind_mark_key(child.kind)) + ")", 13).style(muted_text_style));
      items.push(tk::element(tk::row({std::move(link), std::move(mark)}).spacing(4).align_y(tk::Alignment::Center)));
    }
    rows.push_back(relatives_wrap(relatives_label(lookup_text("relation.children")), std::move(items)));
  }
  return rows;
}

}  // namespace corvane::ui
