#include "reports/site_person_page.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "dates/display.hpp"
#include "i18n/locale.hpp"
#include "model/birth_order.hpp"
#include "model/family_walks.hpp"
#include "model/kind_labels.hpp"
#include "model/labels.hpp"
#include "notes/relations.hpp"
#include "query/display.hpp"
#include "text.hpp"
#include "xml_escape.hpp"

namespace corvane {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view kDot = " \u00B7 ";

bool has_text(OptionalTextRef value) { return value && !text::is_blank(*value); }

void append_heading(std::string& out, const SiteContext& context, SiteText text) {
  if (const std::string& made = context.frame.headings[static_cast<std::size_t>(text)]; !made.empty()) {
    out += made;
    return;
  }
  out += "<h2>"sv;
  append_site_text(out, context, text);
  out += "</h2>"sv;
}

// append_site_text and append_site_person_link among gathered pieces: the
// texts made once per export are gathered, the others written at once.
void add_site_text(SitePieces& pieces, const SiteContext& context, SiteText text) {
  if (const std::string& made = context.fixed_markup[static_cast<std::size_t>(text)]; !made.empty()) {
    pieces.add(made);
    return;
  }
  append_site_text(pieces.flush(), context, text);
}
void add_person_link(SitePieces& pieces, const SiteContext& context, const std::string& person_id) {
  if (context.people) {
    if (const auto place = context.people->place_of(person_id)) {
      pieces.add(context.people->link_markup(*place));
      return;
    }
  }
  append_site_person_link(pieces.flush(), context, person_id);
}
// The same for a person whose place in context.people was found already
// (none: not held there).
void add_person_link_at(SitePieces& pieces, const SiteContext& context, const std::string& person_id,
                        std::optional<std::uint32_t> place) {
  if (place) {
    pieces.add(context.people->link_markup(*place));
    return;
  }
  append_site_person_link(pieces.flush(), context, person_id);
}

// Whether the export's tables were made (fill_site_page_links): the pages
// then take the quicker ways below, which give the same bytes as the ways
// without them.
bool made_once(const SiteContext& context) { return context.people || !context.person_texts.empty(); }

// union_ordinal_of_couple gives an ordinal only when the couple's first
// partner is a partner in at least two families.
// `anchor_place`: that partner's place in context.people when the caller
// found it already (none: not held there), else null to look it up.
bool may_have_union_ordinal(const SiteContext& context, const Family& family,
                            const std::optional<std::uint32_t>* anchor_place = nullptr) {
  const std::optional<std::string>& anchor = family.partner1 ? family.partner1 : family.partner2;
  if (!anchor) return false;
  if (const SitePeople* people = context.people.get()) {
    const auto place = anchor_place ? *anchor_place : people->place_of(*anchor);
    return place && people->person(*place).families_as_spouse.size() >= 2;
  }
  auto it = context.tree.persons.find(*anchor);
  return it != context.tree.persons.end() && it->second.families_as_spouse.size() >= 2;
}

// The children's links in sort_person_ids_by_birth_year's order: by birth
// year (none last), then by id, each person's year read once.
void append_children_by_birth_year(SitePieces& line, const SiteContext& context, const Family& family) {
  constexpr std::int32_t kNoYear = std::numeric_limits<std::int32_t>::max();
  if (const SitePeople* people = context.people.get()) {
    // Each child found once: its year and its link's markup from its place.
    struct Child {
      std::int32_t year;
      const std::string* id;
      std::optional<std::uint32_t> place;
    };
    thread_local std::vector<Child> placed;
    placed.clear();
    // The children's records lie anywhere in the tree: all are asked for
    // before the first is read, so that their reads overlap.
    for (const std::string& child : family.children) {
      const auto place = people->place_of(child);
      if (place) __builtin_prefetch(&people->person(*place).birth);
      placed.push_back({kNoYear, &child, place});
    }
    for (Child& child : placed)
      if (child.place) child.year = people->person(*child.place).birth_year().value_or(kNoYear);
    // The table holds its persons in id order, each id once: two children
    // it holds are in id order by their places.
    std::sort(placed.begin(), placed.end(), [](const Child& a, const Child& b) {
      if (a.year != b.year) return a.year < b.year;
      if (a.place && b.place) return *a.place < *b.place;
      return *a.id < *b.id;
    });
    for (const Child& child : placed) {
      line.add("<li>"sv);
      if (child.place) {
        line.add(people->link_markup(*child.place));
      } else {
        append_site_person_link(line.flush(), context, *child.id);
      }
      line.add("</li>"sv);
    }
    return;
  }
  thread_local std::vector<std::pair<std::int32_t, const std::string*>> children;
  children.clear();
  for (const std::string& child : family.children) {
    auto it = context.tree.persons.find(child);
    const std::int32_t year = it == context.tree.persons.end() ? kNoYear : it->second.birth_year().value_or(kNoYear);
    children.emplace_back(year, &child);
  }
  // Equal year and id: the same link, so any order of those is the stable one.
  std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return *a.second < *b.second;
  });
  for (const auto& [year, child] : children) {
    line.add("<li>"sv);
    add_person_link(line, context, *child);
    line.add("</li>"sv);
  }
}

void append_row(std::string& out, std::string_view label, std::string_view value) {
  out += "<dt>"sv;
  append_xml_escaped(out, label);
  out += "</dt><dd>"sv;
  append_xml_escaped(out, value);
  out += "</dd>"sv;
}

// "../{path}", path-encoded and escaped for an attribute.
void append_media_src(std::string& out, std::string_view path) {
  out += "../"sv;
  append_html_escaped(out, encode_site_path(path));
}

std::string attribute_text(const Attribute& attribute) {
  std::string out = attribute.value.value_or("");
  auto add = [&out](std::string_view part) {
    if (text::is_blank(part)) return;
    if (!out.empty()) out += kDot;
    out += part;
  };
  if (attribute.date) add(display_imprecise_date(*attribute.date));
  if (attribute.place) add(attribute.place->text);
  return out;
}

// family_other_partner's partner, not copied.
const std::string* other_partner(const Family& family, const std::string& person_id) {
  if (family.partner1 != person_id && family.partner2 != person_id) return nullptr;
  if (family.partner1 && *family.partner1 != person_id) return &*family.partner1;
  if (family.partner2 && *family.partner2 != person_id) return &*family.partner2;
  return nullptr;
}

// A partner's family line up to its rest: "{Spouse}: {link}" of the other
// partner, or "{Unknown}" without one; `link(id)` adds a person's link.
template <class Link>
void append_family_line_opening(SitePieces& line, const SiteContext& context, const std::string* other,
                                const Link& link) {
  if (other) {
    add_site_text(line, context, SiteText::Spouse);
    line.add(": "sv);
    link(*other);
  } else {
    add_site_text(line, context, SiteText::Unknown);
  }
}
void append_family_line_partner(SitePieces& line, const SiteContext& context, const std::string& person_id,
                                const Family& family) {
  append_family_line_opening(line, context, other_partner(family, person_id),
                             [&](const std::string& id) { add_person_link(line, context, id); });
}

// The line after its partner: alike on both partners' pages.
// `anchor_place` as may_have_union_ordinal takes it.
void append_family_line_rest(SitePieces& line, const SiteContext& context, const Family& family,
                             const std::optional<std::uint32_t>* anchor_place = nullptr) {
  const bool once = made_once(context);
  std::optional<UnionOrdinal> ordinal;
  if (!once || may_have_union_ordinal(context, family, anchor_place)) ordinal = union_ordinal_of_couple(context.tree, family);
  if (ordinal) {
    std::string label = union_ordinal_label(ordinal->ordinal, ordinal->year);
    if (!label.empty()) {
      std::string& out = line.flush();
      out += kDot;
      append_xml_escaped(out, label);
    }
  }
  for (const Event& event : family.events) {
    std::string details = site_event_details(event);
    if (details.empty()) continue;
    std::string& out = line.flush();
    out += kDot;
    append_xml_escaped(out, event_kind_label(event));
    out += ' ';
    append_xml_escaped(out, details);
  }
  if (!family.children.empty()) {
    line.add(kDot);
    add_site_text(line, context, SiteText::Children);
    line.add(":<ul>"sv);
    if (once) {
      append_children_by_birth_year(line, context, family);
    } else {
      // A copy: the shared tree stays untouched.
      std::vector<std::string> children = family.children;
      sort_person_ids_by_birth_year(children, context.tree);
      for (const std::string& child : children) {
        line.add("<li>"sv);
        add_person_link(line, context, child);
        line.add("</li>"sv);
      }
    }
    line.add("</ul>"sv);
  }
}

// A child's item of its parents' list; `link(id)` adds a partner's link.
template <class Link>
void append_parents_item(SitePieces& out, const Family& family, const Link& link) {
  out.add("<li>"sv);
  if (family.partner1 && family.partner2) {
    link(*family.partner1);
    out.add(" &amp; "sv);
    link(*family.partner2);
  } else {
    link(family.partner1 ? *family.partner1 : *family.partner2);
  }
  out.add("</li>"sv);
}
void append_parents_item(SitePieces& out, const SiteContext& context, const Family& family) {
  append_parents_item(out, family, [&](const std::string& id) { add_person_link(out, context, id); });
}

// What the pages of a family's members show of it, appended to `out`: the
// item of a child's parents' list (nothing for a family without partners),
// the opening of the item of each partner's families' list (as
// other_partner picks the partner it names), then that item's rest; gives
// where the first three end and the partners' places. For the export's
// tables (context.people): each partner is found there once.
SitePeople::FamilyTextMarks append_family_texts(SitePieces& out, const SiteContext& context, const Family& family) {
  const SitePeople& people = *context.people;
  const std::size_t start = out.size();
  SitePeople::FamilyTextMarks marks{};
  auto place_of = [&](const std::optional<std::string>& id) { return id ? people.place_of(*id) : std::nullopt; };
  const std::optional<std::uint32_t> place1 = place_of(family.partner1), place2 = place_of(family.partner2);
  marks.partner_places = {place1 ? *place1 + 1 : 0, place2 ? *place2 + 1 : 0};
  // A partner's link from its place found above, told by which partner it is.
  auto link = [&](const std::string& id) {
    add_person_link_at(out, context, id, family.partner1 && &id == &*family.partner1 ? place1 : place2);
  };
  auto end_here = [&](std::size_t k) { marks.ends[k] = static_cast<std::uint32_t>(out.size() - start); };
  if (family.partner1 || family.partner2) append_parents_item(out, family, link);
  end_here(0);
  // other_partner names partner2 on partner1's line and partner1 on
  // partner2's, unless both are one person: then neither line names one.
  const bool one = family.partner1 && family.partner2 &&
                   (place1 && place2 ? *place1 == *place2 : *family.partner1 == *family.partner2);
  if (family.partner1) {
    out.add("<li>"sv);
    append_family_line_opening(out, context, family.partner2 && !one ? &*family.partner2 : nullptr, link);
  }
  end_here(1);
  if (family.partner2 && !one) {
    out.add("<li>"sv);
    append_family_line_opening(out, context, family.partner1 ? &*family.partner1 : nullptr, link);
  }
  end_here(2);
  // The ordinal's partner is the first one the family names, found above.
  append_family_line_rest(out, context, family, family.partner1 ? &place1 : &place2);
  out.add("</li>"sv);
  return marks;
}

}  // namespace

std::string site_event_details(const Event& event) {
  std::vector<std::string> parts;
  if (event.date) {
    std::string part = display_imprecise_date(*event.date);
    if (event.place) {
      part += ", "sv;
      part += event.place->text;
    }
    parts.push_back(std::move(part));
  } else if (event.place) {
    parts.push_back(event.place->text);
  }
  if (event.value) parts.push_back(*event.value);
  const std::pair<const std::optional<std::string>*, std::string_view> labelled[] = {
      {&event.texts().cause, "field.cause"}, {&event.texts().age, "field.age"}, {&event.texts().agency, "field.agency"},
      {&event.texts().address, "field.address"}};
  for (const auto& [field, key] : labelled)
    if (*field) parts.push_back(lookup_text(key) + ": " + **field);
  std::string joined;
  for (const std::string& part : parts) {
    if (&part != &parts.front()) joined += kDot;
    joined += part;
  }
  if (event.texts().note) {
    if (!joined.empty()) joined += " \u2014 "sv;
    joined += *event.texts().note;
  }
  return joined;
}

std::string site_person_link(const SiteContext& context, const std::string& person_id) {
  std::string out;
  append_site_person_link(out, context, person_id);
  return out;
}

void append_site_person_link(std::string& out, const SiteContext& context, const std::string& person_id) {
  if (context.people) {
    if (const auto place = context.people->place_of(person_id)) {
      out += context.people->link_markup(*place);
      return;
    }
  }
  if (!context.person_texts.empty()) {
    if (auto made = context.person_texts.find(person_id); made != context.person_texts.end()) {
      out += made->second.link_markup;
      return;
    }
  }
  auto it = context.tree.persons.find(person_id);
  std::string name = it == context.tree.persons.end() ? person_id : person_display_name(it->second);
  std::string scratch;
  auto page = site_page_link(context, person_id, scratch);
  if (!page) {
    append_xml_escaped(out, name);
    return;
  }
  out += "<a href=\""sv;
  append_html_escaped(out, *page);
  out += "\">"sv;
  append_xml_escaped(out, name);
  out += "</a>"sv;
}

std::string site_person_page(const SiteContext& context, const Person& person) {
  std::string out;
  out.reserve(2048);
  append_site_person_page(out, context, person);
  return out;
}

namespace {

// The page after its heading's name; `place`: the person's in
// context.people, when found there.
void append_person_page_rest(SitePieces& out, const SiteContext& context, const Person& person,
                             std::optional<std::uint32_t> place);

}  // namespace

void append_site_person_page(std::string& out, const SiteContext& context, const Person& person) {
  if (!context.frame.person_crumb.empty()) {
    out += context.frame.person_crumb;
  } else {
    out += "<p class=\"crumb\"><a href=\"../index.html\">\u2190 "sv;
    append_xml_escaped(out, context.options.site_title);
    out += "</a></p><header><h1>"sv;
  }
  std::string name;
  append_xml_escaped(out, site_person_name(context, person, name));
  SitePieces rest(out);
  append_person_page_rest(rest, context, person, context.people ? context.people->place_of(person.id) : std::nullopt);
}

void append_site_person_document(std::string& out, const SiteContext& context, const Person& person,
                                 std::optional<std::uint32_t> place) {
  const SitePeople* people = context.people.get();
  if (people && !context.frame.person_head_to_name.empty()) {
    if (!place) place = people->place_of(person.id);
    if (place) {
      // The frame's pieces around the name escaped once per export.
      const std::string_view name = people->name_markup(*place);
      SitePieces pieces(out);
      pieces.add(context.frame.head_open);
      pieces.add(name);
      pieces.add(context.frame.person_head_to_name);
      pieces.add(name);
      append_person_page_rest(pieces, context, person, place);
      pieces.add(context.frame.tail);
      return;
    }
  }
  std::string scratch;
  append_site_page_head(out, context.options, site_person_name(context, person, scratch), "../style.css", false,
                        &context);
  append_site_person_page(out, context, person);
  append_site_page_tail(out, &context);
}

namespace {

// A kin list is opened at its first line, so an empty one writes no heading.
void open_kin_list(std::string& out, const SiteContext& context, SiteText heading, bool& listed) {
  if (listed) return;
  listed = true;
  if (heading == SiteText::Parents && !context.frame.parents_open.empty()) {
    out += context.frame.parents_open;
    return;
  }
  if (heading == SiteText::Family && !context.frame.families_open.empty()) {
    out += context.frame.families_open;
    return;
  }
  append_heading(out, context, heading);
  out += kSiteKinListOpen;
}
// The same among gathered pieces: once a list is open, only the test.
[[gnu::always_inline]] inline void open_kin_list(SitePieces& out, const SiteContext& context, SiteText heading,
                                                 bool& listed) {
  if (listed) return;
  const std::string& open = heading == SiteText::Parents ? context.frame.parents_open : context.frame.families_open;
  if (open.empty()) {
    open_kin_list(out.flush(), context, heading, listed);
    return;
  }
  listed = true;
  out.add(open);
}

// The parents' and families' lists, each family looked up where it shows.
void append_kin_lists(SitePieces& out, const SiteContext& context, const Person& person) {
  auto parent_family = [&](const std::string& family_id) -> const Family* {
    auto it = context.tree.families.find(family_id);
    if (it == context.tree.families.end()) return nullptr;
    const Family& family = it->second;
    return family.partner1 || family.partner2 ? &family : nullptr;
  };
  auto spouse_family = [&](const std::string& family_id) -> const Family* {
    auto it = context.tree.families.find(family_id);
    return it == context.tree.families.end() ? nullptr : &it->second;
  };
  // Each list opened at its first line: each family looked up once.
  bool listed = false;
  for (const std::string& family_id : person.families_as_child) {
    const Family* family = parent_family(family_id);
    if (!family) continue;
    open_kin_list(out, context, SiteText::Parents, listed);
    append_parents_item(out, context, *family);
  }
  if (listed) out.add("</ul>"sv);
  listed = false;
  for (const std::string& family_id : person.families_as_spouse) {
    const Family* family = spouse_family(family_id);
    if (!family) continue;
    open_kin_list(out, context, SiteText::Family, listed);
    out.add("<li>"sv);
    append_family_line_partner(out, context, person.id, *family);
    append_family_line_rest(out, context, *family);
    out.add("</li>"sv);
  }
  if (listed) out.add("</ul>"sv);
}

void append_person_page_rest(SitePieces& pieces, const SiteContext& context, const Person& person,
                             std::optional<std::uint32_t> place) {
  const std::string span = site_life_span(person);
  std::vector<const std::string*> images;
  for (const std::string& path : person.media)
    if (has_image_extension(path)) images.push_back(&path);
  if (span.empty() && images.empty()) {
    // Most pages (the privacy view's placeholders): the header closed at once.
    pieces.add("</h1></header>"sv);
  } else {
    pieces.add("</h1>"sv);
    if (!span.empty()) {
      std::string& out = pieces.flush();
      out += "<p class=\"sub\">"sv;
      append_xml_escaped(out, span);
      out += "</p>"sv;
    }
    if (!images.empty()) {
      std::string& out = pieces.flush();
      out += "<img class=\"portrait\" src=\""sv;
      append_media_src(out, *images.front());
      out += "\" alt=\"\">"sv;
    }
    pieces.add("</header>"sv);
  }

  std::vector<std::pair<std::string, std::string>> facts;
  std::string scratch;
  if (has_text(person.name.maiden) && has_text(person.name.surname))
    facts.emplace_back(site_text(context, "field.maiden_name", scratch), std::string(text::trim(*person.name.maiden)));
  if (person.birth) {
    if (std::string details = site_event_details(*person.birth); !details.empty())
      facts.emplace_back(site_text(context, "field.born", scratch), std::move(details));
  }
  if (person.death) {
    std::string details = site_event_details(*person.death);
    facts.emplace_back(site_text(context, "field.died", scratch), details.empty() ? std::string("\u2014") : std::move(details));
  }
  if (!facts.empty()) {
    std::string& out = pieces.flush();
    out += "<dl class=\"facts\">"sv;
    for (const auto& [label, value] : facts) append_row(out, label, value);
    out += "</dl>"sv;
  }

  if (!person.events.empty()) {
    std::string& out = pieces.flush();
    append_heading(out, context, SiteText::Events);
    out += "<dl class=\"facts\">"sv;
    for (const Event& event : person.events) append_row(out, event_kind_label(event), site_event_details(event));
    out += "</dl>"sv;
  }
  if (!person.attributes.empty()) {
    std::string& out = pieces.flush();
    append_heading(out, context, SiteText::Attributes);
    out += "<dl class=\"facts\">"sv;
    for (const Attribute& attribute : person.attributes)
      append_row(out, attribute_kind_label(attribute), attribute_text(attribute));
    out += "</dl>"sv;
  }

  // Parents, then families, each list only when it has a line.
  if (context.people && context.people->has_families()) {
    // Each family's texts made once per export, by the first page that
    // shows it; made here while another page makes them.
    const SitePeople& people = *context.people;
    // Inlined into both loops (in the GNU form, the one a lambda takes):
    // out of line, the call cost more than most asks do.
    auto texts_of = [&](std::uint32_t f) __attribute__((always_inline)) {
      return people.family_texts(f, [&](std::string& text) {
        SitePieces pieces(text);
        const SitePeople::FamilyTextMarks marks = append_family_texts(pieces, context, people.family(f));
        pieces.flush();
        return marks;
      });
    };
    bool listed = false;
    for (const std::string& family_id : person.families_as_child) {
      const auto f = people.family_of(family_id);
      if (!f) continue;
      const Family& family = people.family(*f);
      if (!family.partner1 && !family.partner2) continue;
      open_kin_list(pieces, context, SiteText::Parents, listed);
      if (const auto texts = texts_of(*f)) {
        pieces.add(texts->parents_item);
      } else {
        append_parents_item(pieces, context, family);
      }
    }
    if (listed) pieces.add("</ul>"sv);
    listed = false;
    for (const std::string& family_id : person.families_as_spouse) {
      const auto f = people.family_of(family_id);
      if (!f) continue;
      open_kin_list(pieces, context, SiteText::Family, listed);
      const Family& family = people.family(*f);
      if (const auto texts = texts_of(*f)) {
        // The opening other_partner's partner gives on this page: a
        // partner is this person where its place is this page's.
        const std::uint32_t here = place ? *place + 1 : 0;
        if (here ? texts->partner_places[0] == here : family.partner1 && *family.partner1 == person.id) {
          pieces.add(texts->partner1_open);
        } else if (here ? texts->partner_places[1] == here : family.partner2 && *family.partner2 == person.id) {
          pieces.add(texts->partner2_open);
        } else {
          std::string& out = pieces.flush();
          out += "<li>"sv;
          append_site_text(out, context, SiteText::Unknown);
        }
        pieces.add(texts->line_rest);
        continue;
      }
      pieces.add("<li>"sv);
      append_family_line_partner(pieces, context, person.id, family);
      append_family_line_rest(pieces, context, family);
      pieces.add("</li>"sv);
    }
    if (listed) pieces.add("</ul>"sv);
  } else {
    append_kin_lists(pieces, context, person);
  }

  if (context.options.mini_tree_generations != 0) {
    // The count is a setting capped at 3 by the starter; anything larger still means "no limit".
    const std::uint32_t gens = context.options.mini_tree_generations;
    const auto generations = static_cast<std::int32_t>(
        gens > static_cast<std::uint32_t>(kSiteTreeAllGenerations) ? kSiteTreeAllGenerations : gens);
    if (auto layout = lay_out_site_tree(context, person.id, generations)) {
      if (const std::string& heading = context.frame.headings[static_cast<std::size_t>(SiteText::Tree)];
          !heading.empty()) {
        pieces.add(heading);
      } else {
        append_heading(pieces.flush(), context, SiteText::Tree);
      }
      append_site_tree_block_of(pieces, context, *layout, person.id, "", false, true);
    }
  }

  if (!images.empty()) {
    std::string& out = pieces.flush();
    append_heading(out, context, SiteText::Photos);
    out += "<div class=\"gallery\">"sv;
    for (const std::string* path : images) {
      out += "<a href=\""sv;
      append_media_src(out, *path);
      out += "\"><img src=\""sv;
      append_media_src(out, *path);
      out += "\" loading=\"lazy\" alt=\"\"></a>"sv;
    }
    out += "</div>"sv;
  }

  if (person.notes) {
    std::string_view notes = text::trim(*person.notes);
    if (!notes.empty()) {
      std::string& out = pieces.flush();
      append_heading(out, context, SiteText::Notes);
      out += "<p class=\"note\">"sv;
      append_xml_escaped(out, notes);
      out += "</p>"sv;
    }
  }
}

}  // namespace

}  // namespace corvane
