/*
 * Decides whether a person, place, source or research note meets a tree of filters.
 * compile_filter_group parses the filter values once and drops filters that lack a usable value;
 * the eval_ functions then walk the compiled tree for one record at a time. At each filter a leaf
 * function for the record kind picks the field, hands its value to a match or test helper and
 * applies the filter's negation, while groups apply their own. The compiled tree points back at
 * the original filters, which must outlive it and stay in place.
 */
#include "query/eval.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "gap_rules/evidence_scan.hpp"
#include "i18n/folding.hpp"
#include "model/family_walks.hpp"
#include "model/labels.hpp"
#include "notes/research_frontmatter.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// The result is a view into the referenced text, so that text must outlive it.
std::optional<std::string_view> view_of(OptionalTextRef t) {
  if (!t) return std::nullopt;
  return std::string_view(*t);
}

// A whole number with an optional sign, nothing else, within Int.
template <class Int>
std::optional<Int> read_whole(std::string_view text) {
  text = text::trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // At most one sign has been removed, so "+-5", "5 000" and a lone sign all fail here.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Digits that overflow 64 bits are reported through ec and give no number rather than a clipped
  // one.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const auto max = static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
  if (!negative) {
    if (magnitude > max) return std::nullopt;
    return static_cast<Int>(magnitude);
  }
  // The negative range reaches one further than the positive: for 32 bits, -2147483648 has a
  // magnitude of max + 1 and is returned as min, since that magnitude does not fit the type before
  // it is negated. -2147483649 gives none.
  if (magnitude > max + 1) return std::nullopt;
  if (magnitude == max + 1) return std::numeric_limits<Int>::min();
  return static_cast<Int>(-static_cast<Int>(magnitude));
}

std::string fold(std::string_view text) {
  std::string out;
  strip_combining_marks(text, out);
  return out;
}

// Each word is sought on its own, in any order and also inside longer words: ann and lee both hold
// in "leeds hannah".
bool contains_all_words(const SearchKey& key, std::string_view folded) {
  return std::all_of(key.words.begin(), key.words.end(),
                     [&](const std::string& w) { return folded.find(w) != std::string_view::npos; });
}

// Operators that do not fit a number hold, which leaves the outcome to the filter's negation.
bool number_test(const CompiledFilter& f, std::int64_t n) {
  switch (f.filter->op) {
    case QueryOp::Has: return n > 0;
    case QueryOp::Lacks: return n == 0;
    case QueryOp::Equals: return n == f.number;
    case QueryOp::AtLeast: return n >= f.number;
    case QueryOp::AtMost: return n <= f.number;
    default: return true;
  }
}

bool flag_test(const CompiledFilter& f, bool fact) {
  switch (f.filter->op) {
    case QueryOp::Has: return fact;
    case QueryOp::Lacks: return !fact;
    default: return true;
  }
}

// equals against one code word: the trimmed value must be the word; a blank
// value holds.
bool code_word_equals(const CompiledFilter& f, std::string_view word) {
  if (f.filter->op != QueryOp::Equals) return true;
  // The comparison is byte-exact, without folding: a value M does not equal the word m.
  std::string_view v = text::trim(f.filter->value);
  return v.empty() || v == word;
}

// Declared ahead because eval_node and eval_group call each other for nested groups.
template <class Leaf>
bool eval_group(const CompiledGroup& group, const Leaf& leaf);

template <class Leaf>
bool eval_node(const CompiledNode& node, const Leaf& leaf) {
  if (const auto* f = std::get_if<CompiledFilter>(&node.value)) return leaf(*f);
  return eval_group(std::get<CompiledGroup>(node.value), leaf);
}

template <class Leaf>
bool eval_group(const CompiledGroup& group, const Leaf& leaf) {
  // Starts from the answer for a group in which no child decides: true for all, false for any. The
  // loop stops at the first child that settles it, so later leaves are not evaluated.
  bool result = group.conjunction == Conjunction::All;
  for (const CompiledNode& child : group.children) {
    const bool holds = eval_node(child, leaf);
    if (group.conjunction == Conjunction::Any && holds) {
      result = true;
      break;
    }
    if (group.conjunction == Conjunction::All && !holds) {
      result = false;
      break;
    }
  }
  // Flips the result when the group is negated: a negated all over true and false gives false !=
  // true, so it holds.
  return result != group.negate;
}

// These range tests depend on the order in which QueryField declares its fields. A field inserted
// inside a range joins that record kind, and without a case in the leaf function it falls to the
// default, which holds.
bool is_person_field(QueryField f) { return f <= QueryField::Notes; }
bool is_place_field(QueryField f) { return f >= QueryField::PlaceName && f <= QueryField::HistoricalNames; }
bool is_source_field(QueryField f) {
  return f == QueryField::Media || f == QueryField::Notes ||
         (f >= QueryField::Title && f <= QueryField::CitationCount);
}
bool is_research_field(QueryField f) { return f >= QueryField::Status; }

// "L" and one or more ASCII digits, after trimming.
bool is_place_id_value(std::string_view v) {
  if (v.size() < 2 || v.front() != 'L') return false;
  return std::all_of(v.begin() + 1, v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Calls fn(place reference) for the facts person_place_texts visits, in its
// order.
template <class Fn>
void for_each_person_place(const FamilyTree& tree, const Person& p, Fn&& fn) {
  auto event = [&](const Event& e) {
    if (e.place) fn(*e.place);
  };
  if (p.birth) event(*p.birth);
  if (p.death) event(*p.death);
  for (const Event& e : p.events) event(e);
  for (const Attribute& a : p.attributes)
    if (a.place) fn(*a.place);
  for (const UnresolvedUnion& u : p.unresolved_links().marriages)
    for (const Event& e : u.events) event(e);
  for (const std::string& id : p.families_as_spouse) {
    auto f = tree.families.find(id);
    // An id that leads to no family record is passed over.
    if (f == tree.families.end()) continue;
    for (const Event& e : f->second.events) event(e);
  }
}

bool any_place_id_equals(const FamilyTree& tree, const Person& p, std::string_view id) {
  // The walk cannot be stopped early, so found keeps the first hit and later references are no
  // longer compared.
  bool found = false;
  for_each_person_place(tree, p, [&](const PlaceRef& ref) { found = found || (ref.id && ref.id->value == id); });
  return found;
}

// The walk behind unsourced_facts and explained_gaps: the first fact in
// `state`. A union event's own citations are its only ones here (no person's
// count for it), except that a cited family covers its marriage, divorce and
// annulment.
bool person_gap_walk(const FamilyTree& tree, const Person& p, const GapRuleContext& gaps, EvidenceState state) {
  // The person's own citations are handed to the checks of birth, death and personal events;
  // attributes are judged without them.
  const bool cited = !p.sources.empty();
  if (p.birth && fact_evidence_state(FactKind::Birth, *p.birth, cited, gaps) == state) return true;
  if (p.death && fact_evidence_state(FactKind::Death, *p.death, cited, gaps) == state) return true;
  for (const Event& e : p.events)
    if (fact_evidence_state(FactKind::Event, e, cited, gaps) == state) return true;
  for (const Attribute& a : p.attributes)
    if (fact_evidence_state(a, gaps) == state) return true;
  for (const UnresolvedUnion& u : p.unresolved_links().marriages)
    for (const Event& e : u.events)
      if (fact_evidence_state(FactKind::Event, e, false, gaps) == state) return true;
  for (const std::string& id : p.families_as_spouse) {
    auto f = tree.families.find(id);
    if (f == tree.families.end()) continue;
    const bool family_cited = !f->second.sources.empty();
    for (const Event& e : f->second.events) {
      // A covered event is skipped whichever state is sought, so it counts neither as unsourced
      // nor as explained.
      if (family_cited && union_sources_cover(e.kind)) continue;
      if (fact_evidence_state(FactKind::Event, e, false, gaps) == state) return true;
    }
  }
  return false;
}

// These are the words a pedigree filter's value is compared with. The empty return serves a value
// outside the enumerators.
std::string_view child_kind_word(ChildKind kind) {
  switch (kind) {
    case ChildKind::Birth: return "birth";
    case ChildKind::Adopted: return "adopted";
    case ChildKind::Step: return "step";
    case ChildKind::Foster: return "foster";
  }
  return "";
}

bool person_leaf(const CompiledFilter& f, const PersonConditionContext& row) {
  const Person& p = row.person;
  const QueryField field = f.filter->field;
  // A field of another record kind counts as holding before negation, so the plain filter passes
  // every person and the negated one passes none.
  if (!is_person_field(field)) return !f.filter->negate;
  auto event_date = [](const OptionalEvent& e) -> std::optional<std::string_view> {
    if (!e || !e->date) return std::nullopt;
    return std::string_view(*e->date);
  };
  auto event_place = [](const OptionalEvent& e) -> std::optional<std::string_view> {
    if (!e || !e->place) return std::nullopt;
    return std::string_view(e->place->text);
  };
  bool r = true;
  switch (field) {
    case QueryField::Name: {
      std::string formatted = format_person_name_global(p);
      // Operators other than contains look at the formatted name alone, so equals needs the whole
      // name as shown.
      if (f.filter->op != QueryOp::Contains) {
        r = match_text_condition(f, std::string_view(formatted));
        break;
      }
      // contains also searches the single name parts, since the formatted name need not hold them
      // all; the words sought may be spread over several parts.
      std::vector<std::string_view> texts{formatted};
      for (const auto* part : {&p.name.given, &p.name.surname, &p.name.maiden, &p.name.full, &p.name.nickname,
                               &p.name.surname_prefix})
        if (!text::absent_or_blank(*part)) texts.push_back(text::trim(**part));
      r = match_text_list_condition(f, texts);
      break;
    }
    case QueryField::Surname:
      if (f.filter->op == QueryOp::Contains) {
        r = match_text_list_condition(f, person_surname_keys(p));
      } else {
        // Kept in a local variable because view_of returns a view into it.
        std::optional<std::string> s = p.name.surname_or_maiden();
        r = match_text_condition(f, view_of(s));
      }
      break;
    case QueryField::GivenName: r = match_text_condition(f, view_of(p.name.given)); break;
    case QueryField::MaidenName: r = match_text_condition(f, view_of(p.name.maiden)); break;
    case QueryField::Sex: r = code_word_equals(f, query_sex_word(p.sex)); break;
    case QueryField::BirthDate: r = match_date_condition(f, event_date(p.birth), row.date_year); break;
    case QueryField::BirthPlace: r = match_text_condition(f, event_place(p.birth)); break;
    case QueryField::DeathDate: r = match_date_condition(f, event_date(p.death), row.date_year); break;
    case QueryField::DeathPlace: r = match_text_condition(f, event_place(p.death)); break;
    case QueryField::Lifespan: {
      auto years = lifespan_years(p, row.date_year);
      // Without a readable lifespan no operator holds, lacks included, so such a person passes
      // only a negated filter.
      r = years && number_test(f, *years);
      break;
    }
    case QueryField::AnyPlace: {
      std::string_view v = text::trim(f.filter->value);
      // A value such as L12 is compared with place ids instead of place texts, but only for
      // equals; contains with the same value searches the texts.
      if (f.filter->op == QueryOp::Equals && is_place_id_value(v))
        r = any_place_id_equals(row.tree, p, v);
      else
        r = match_text_list_condition(f, person_place_texts(row.tree, p));
      break;
    }
    case QueryField::Tag: {
      std::vector<std::string_view> tags(p.tags().begin(), p.tags().end());
      r = match_text_list_condition(f, tags);
      break;
    }
    case QueryField::Sources: r = flag_test(f, person_has_citations(row.tree, p)); break;
    case QueryField::UnsourcedFacts: r = flag_test(f, person_has_unsourced_facts(row.tree, p, row.gaps)); break;
    case QueryField::ExplainedGaps: r = flag_test(f, person_has_explained_gaps(row.tree, p, row.gaps)); break;
    case QueryField::ResearchFlag: r = flag_test(f, p.research); break;
    case QueryField::Parents: r = flag_test(f, !p.families_as_child.empty()); break;
    case QueryField::Pedigree: {
      // Birth links are left out of kinds, so has means at least one adopted, step or foster link.
      auto kinds = person_pedigree_kinds(row.tree, p);
      switch (f.filter->op) {
        case QueryOp::Has: r = !kinds.empty(); break;
        case QueryOp::Lacks: r = kinds.empty(); break;
        case QueryOp::Equals: {
          std::string_view v = text::trim(f.filter->value);
          r = v.empty() || std::any_of(kinds.begin(), kinds.end(), [&](ChildKind k) { return child_kind_word(k) == v; });
          break;
        }
        default: r = true;
      }
      break;
    }
    case QueryField::Marriage: r = flag_test(f, !p.families_as_spouse.empty()); break;
    case QueryField::Media: r = flag_test(f, !p.media.empty()); break;
    case QueryField::Notes: r = match_text_condition(f, view_of(p.notes)); break;
    default: r = true;
  }
  // The cases above answer for the plain condition; the negation is applied here, once.
  return r != f.filter->negate;
}

bool place_leaf(const CompiledFilter& f, const PlaceConditionContext& row) {
  const QueryField field = f.filter->field;
  const bool negate = f.filter->negate;
  if (!is_place_field(field)) return !negate;
  bool r = true;
  switch (field) {
    case QueryField::PlaceName:
      // contains uses the search text supplied with the row, the other operators the place's name
      // alone.
      r = f.filter->op == QueryOp::Contains ? match_text_condition(f, row.search_text)
                                            : match_text_condition(f, std::string_view(row.use.name));
      break;
    case QueryField::Coordinates: {
      // Not plain inversion: a place off the map is neither placed nor
      // missing, so it fails has, lacks and both negations.
      const bool placed = row.use.has_map_coord;
      const bool missing = !placed && !row.use.off_map;
      switch (f.filter->op) {
        // Both answers already take the negation into account and return at once, so they must not
        // reach the inversion at the end.
        case QueryOp::Has: return negate ? missing : placed;
        case QueryOp::Lacks: return negate ? placed : missing;
        default: return !negate;
      }
    }
    case QueryField::Country: r = match_text_condition(f, view_of(row.country)); break;
    case QueryField::Region: r = match_text_condition(f, view_of(row.region)); break;
    case QueryField::UsesCount: r = number_test(f, static_cast<std::int64_t>(row.use.uses)); break;
    case QueryField::HistoricalNames: r = flag_test(f, row.places.has_historical_names_for_id(row.key)); break;
    default: r = true;
  }
  return r != negate;
}

// The citation count is supplied with the row rather than worked out here; the other fields are
// read from the source itself.
bool source_leaf(const CompiledFilter& f, const SourceConditionContext& row) {
  const Source& s = row.source;
  const QueryField field = f.filter->field;
  if (!is_source_field(field)) return !f.filter->negate;
  bool r = true;
  switch (field) {
    case QueryField::Media: r = flag_test(f, !s.media.empty()); break;
    case QueryField::Notes: r = match_text_condition(f, view_of(s.notes)); break;
    case QueryField::Title: r = match_text_condition(f, std::string_view(s.title)); break;
    case QueryField::Category: r = match_text_condition(f, view_of(s.category)); break;
    case QueryField::Author: r = match_text_condition(f, view_of(s.author)); break;
    case QueryField::Url: r = match_text_condition(f, view_of(s.url)); break;
    case QueryField::Repository: r = match_text_condition(f, view_of(s.repository)); break;
    case QueryField::CitationCount: r = number_test(f, row.citations); break;
    default: r = true;
  }
  return r != f.filter->negate;
}

// Needs no context beyond the note, since each condition is answered from its own fields.
bool research_leaf(const CompiledFilter& f, const ResearchNote& n) {
  const QueryField field = f.filter->field;
  if (!is_research_field(field)) return !f.filter->negate;
  bool r = true;
  switch (field) {
    case QueryField::Status: r = code_word_equals(f, research_status_word(n.status)); break;
    case QueryField::Question: r = match_text_condition(f, std::string_view(n.question)); break;
    case QueryField::Conclusion: r = match_text_condition(f, view_of(n.conclusion)); break;
    case QueryField::Searches: r = flag_test(f, !n.searches.empty()); break;
    case QueryField::LinkedPeople: r = flag_test(f, !n.people.empty()); break;
    default: r = true;
  }
  return r != f.filter->negate;
}

}  // namespace

// query_group_label in query/csv.cpp tests its keys against the same m and f, and reads any other
// key as unknown.
std::string_view query_sex_word(Sex sex) {
  switch (sex) {
    case Sex::Male: return "m";
    case Sex::Female: return "f";
    case Sex::Unknown: break;
  }
  return "u";
}

// A sign is accepted, so -44 is a year; 1850s, a blank text and numbers beyond 32 bits give none.
std::optional<std::int32_t> read_query_year(std::string_view text) { return read_whole<std::int32_t>(text); }

std::optional<CompiledGroup> compile_filter_group(const FilterGroup& group) {
  CompiledGroup out;
  out.conjunction = group.conjunction;
  out.negate = group.negate;
  for (const FilterNode& child : group.children)
    if (auto c = compile_filter_node(child)) out.children.push_back(std::move(*c));
  // A group left without children is dropped too, and its parent may follow. Kept, an empty any
  // group would reject each row, and so would an empty negated all group.
  if (out.children.empty()) return std::nullopt;
  return out;
}

std::optional<CompiledNode> compile_filter_node(const FilterNode& node) {
  if (const auto* group = std::get_if<FilterGroup>(&node.value)) {
    auto compiled = compile_filter_group(*group);
    if (!compiled) return std::nullopt;
    return CompiledNode{std::move(*compiled)};
  }
  const Filter& filter = std::get<Filter>(node.value);
  // Years and number are parsed here whatever the operator is, so that evaluating a row does not
  // parse them again.
  CompiledFilter c{SearchKey(filter.value), read_query_year(filter.value), read_query_year(filter.value2), &filter,
                   read_whole<std::int64_t>(filter.value).value_or(0)};
  bool keep = true;
  switch (filter.op) {
    case QueryOp::Has:
    case QueryOp::Lacks: break;
    case QueryOp::YearBefore:
    case QueryOp::YearAfter: keep = c.year.has_value(); break;
    // One bound is enough: the missing side stays open.
    case QueryOp::YearBetween: keep = c.year || c.year2; break;
    case QueryOp::Contains:
    case QueryOp::Equals:
    case QueryOp::AtLeast:
    case QueryOp::AtMost: keep = !text::is_blank(filter.value); break;
  }
  if (!keep) return std::nullopt;
  return CompiledNode{std::move(c)};
}

// An absent text and a blank one both count as lacking; for contains and equals an absent text is
// compared as an empty one.
bool match_text_condition(const CompiledFilter& f, std::optional<std::string_view> text) {
  switch (f.filter->op) {
    case QueryOp::Has: return text && !text::is_blank(*text);
    case QueryOp::Lacks: return !text || text::is_blank(*text);
    case QueryOp::Contains:
      // A key without words sets no condition, so the filter holds for each text.
      if (f.key.words.empty()) return true;
      return contains_all_words(f.key, fold(text.value_or("")));
    case QueryOp::Equals:
      if (f.key.words.empty()) return true;
      // Compares the whole folded text, so a longer text that merely contains the value does not
      // match.
      return fold(text.value_or("")) == f.key.folded;
    default: return true;
  }
}

bool match_date_condition(const CompiledFilter& f, std::optional<std::string_view> date,
                          const DateYearFunction& date_year) {
  switch (f.filter->op) {
    case QueryOp::Has:
    // has and lacks look at the stored text, so a date whose year cannot be read still counts as
    // present.
    case QueryOp::Lacks: return match_text_condition(f, date);
    case QueryOp::YearBefore:
    case QueryOp::YearAfter:
    case QueryOp::YearBetween: break;
    default: return true;
  }
  // No date or no readable year fails all three year operators, and therefore passes their
  // negation.
  if (!date) return false;
  auto year = date_year(*date);
  if (!year) return false;
  switch (f.filter->op) {
    case QueryOp::YearBefore: return f.year && *year < *f.year;
    case QueryOp::YearAfter: return f.year && *year > *f.year;
    // Both bounds are included and a missing one does not limit: for 1850 to 1860 the year 1860
    // holds and 1861 does not.
    default: return !(f.year && *year < *f.year) && !(f.year2 && *year > *f.year2);
  }
}

bool match_text_list_condition(const CompiledFilter& f, const std::vector<std::string_view>& texts) {
  switch (f.filter->op) {
    // Only the number of entries matters, so a caller that wants blank texts ignored must leave
    // them out, as person_place_texts does.
    case QueryOp::Has: return !texts.empty();
    case QueryOp::Lacks: return texts.empty();
    case QueryOp::Contains: {
      if (f.key.words.empty()) return true;
      // Joining lets one word match in one text and the next word in another. The line break keeps
      // neighbours apart: ann followed by a would otherwise read as anna.
      std::string joined;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) joined += '\n';
        joined += fold(texts[i]);
      }
      return contains_all_words(f.key, joined);
    }
    case QueryOp::Equals:
      if (f.key.words.empty()) return true;
      // Here a single entry must equal the whole value; entries are not combined.
      return std::any_of(texts.begin(), texts.end(), [&](std::string_view t) { return fold(t) == f.key.folded; });
    default: return true;
  }
}

// The node and group overloads lead into the same recursion. The lambda binds the row, so
// eval_node and eval_group need not know the record kind.
bool eval_person_condition(const CompiledNode& node, const PersonConditionContext& row) {
  return eval_node(node, [&](const CompiledFilter& f) { return person_leaf(f, row); });
}
bool eval_place_condition(const CompiledNode& node, const PlaceConditionContext& row) {
  return eval_node(node, [&](const CompiledFilter& f) { return place_leaf(f, row); });
}
bool eval_source_condition(const CompiledNode& node, const SourceConditionContext& row) {
  return eval_node(node, [&](const CompiledFilter& f) { return source_leaf(f, row); });
}
bool eval_research_condition(const CompiledNode& node, const ResearchNote& row) {
  return eval_node(node, [&](const CompiledFilter& f) { return research_leaf(f, row); });
}
bool eval_person_condition(const CompiledGroup& group, const PersonConditionContext& row) {
  return eval_group(group, [&](const CompiledFilter& f) { return person_leaf(f, row); });
}
bool eval_place_condition(const CompiledGroup& group, const PlaceConditionContext& row) {
  return eval_group(group, [&](const CompiledFilter& f) { return place_leaf(f, row); });
}
bool eval_source_condition(const CompiledGroup& group, const SourceConditionContext& row) {
  return eval_group(group, [&](const CompiledFilter& f) { return source_leaf(f, row); });
}
bool eval_research_condition(const CompiledGroup& group, const ResearchNote& row) {
  return eval_group(group, [&](const CompiledFilter& f) { return research_leaf(f, row); });
}

// The views point into the records, which must stay unchanged while the list is in use. A place
// named by several facts appears once for each.
std::vector<std::string_view> person_place_texts(const FamilyTree& tree, const Person& person) {
  std::vector<std::string_view> out;
  for_each_person_place(tree, person, [&](const PlaceRef& ref) {
    std::string_view t = text::trim(ref.text);
    if (!t.empty()) out.push_back(t);
  });
  return out;
}

// One citation on a visited record settles the answer, however many other facts have none.
bool person_has_citations(const FamilyTree& tree, const Person& p) {
  if (!p.sources.empty()) return true;
  if (p.birth && !p.birth->sources.empty()) return true;
  if (p.death && !p.death->sources.empty()) return true;
  for (const Event& e : p.events)
    if (!e.sources.empty()) return true;
  for (const Attribute& a : p.attributes)
    if (!a.sources.empty()) return true;
  for (const UnresolvedUnion& u : p.unresolved_links().marriages) {
    if (!u.sources.empty()) return true;
    for (const Event& e : u.events)
      if (!e.sources.empty()) return true;
  }
  for (const Family& f : iter_vault_records_by_unique_ids(tree, p.families_as_spouse))
    for (const Event& e : f.events)
      if (!e.sources.empty()) return true;
  return false;
}

bool person_has_unsourced_facts(const FamilyTree& tree, const Person& person, const GapRuleContext& gaps) {
  return person_gap_walk(tree, person, gaps, EvidenceState::Unsourced);
}

// Not the opposite of person_has_unsourced_facts: the two walks look for different states, so a
// person with one fact in each passes both.
bool person_has_explained_gaps(const FamilyTree& tree, const Person& person, const GapRuleContext& gaps) {
  return person_gap_walk(tree, person, gaps, EvidenceState::Explained);
}

std::vector<ChildKind> person_pedigree_kinds(const FamilyTree& tree, const Person& person) {
  std::vector<ChildKind> out;
  for (const std::string& id : person.families_as_child) {
    auto f = tree.families.find(id);
    if (f == tree.families.end()) continue;
    auto k = f->second.child_kinds.find(person.id);
    // A child without an entry in child_kinds is treated like a birth child and adds nothing.
    if (k == f->second.child_kinds.end() || k->second == ChildKind::Birth) continue;
    // Step in two families and adopted in one gives two entries, not three.
    if (std::find(out.begin(), out.end(), k->second) == out.end()) out.push_back(k->second);
  }
  // Sorting by enumerator value makes the result independent of the order in which the families
  // are listed.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace corvane
