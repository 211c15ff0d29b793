/*
 * Runs one saved query over the tree and returns its matching records as sorted, grouped rows of
 * display text. The query's conditions are compiled once, then a row builder for the chosen entity
 * tests a record and, if it passes, fills the cells, the sort values and the group key together.
 * People and places go through parallel slots; sources and research notes are built one after
 * another. The surviving rows are then sorted through pointers, split into groups by key, and the
 * groups themselves ordered. Sorting has to come before grouping, because groups take their rows
 * in sorted order.
 */
#include "query/eval_run.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "dates/display.hpp"
#include "i18n/folding.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "model/place_name_key.hpp"
#include "notes/research_frontmatter.hpp"
#include "places/place_choices.hpp"
#include "places/place_query.hpp"
#include "query/eval.hpp"
#include "text.hpp"

namespace corvane {

namespace {

constexpr std::string_view kCheck = "\u2713";

// A result row plus the values that sorting and grouping read. Just the inner row reaches the
// result. A builder fills the fields its entity has and leaves the others at their defaults, so a
// sort on an absent value finds all rows equal there and falls back to label order.
struct SortableRow {
  QueryRow row;
  std::string sort_label;
  std::string key;
  std::optional<std::int32_t> birth_year;
  std::optional<std::int32_t> lifespan;
  std::int64_t count = 0;
};

std::string check(bool fact) { return fact ? std::string(kCheck) : std::string(); }

std::string join(const std::vector<std::string_view>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    out += texts[i];
  }
  return out;
}

// A year rounded down to its ten, in 64 bits so that nothing overflows; a
// key outside 32 bits reads as no number later and sorts last.
std::string ten_key(std::optional<std::int32_t> value) {
  if (!value) return {};
  std::int64_t v = *value;
  // Integer division cuts toward zero, so a negative value is pushed past the next ten before
  // dividing. 1987 gives 1980; -7 gives -((7 + 9) / 10) * 10 = -10, and -10 stays -10.
  std::int64_t floor = v >= 0 ? v / 10 * 10 : -((-v + 9) / 10) * 10;
  return fmt::format("{}", floor);
}

// Fields that each matching row is known to lack, read from the conditions alone. This holds just
// for a plain "all" root: there a row that passed has met each Lacks leaf. Under "any" or a
// negated root a single leaf proves nothing about a row, so the list is empty. One nested group
// also empties it, even when earlier leaves had been gathered.
std::vector<QueryField> missing_fields(const FilterGroup& root) {
  std::vector<QueryField> out;
  if (root.conjunction != Conjunction::All || root.negate) return out;
  for (const FilterNode& child : root.children) {
    const auto* leaf = std::get_if<Filter>(&child.value);
    if (!leaf) return {};
    if (leaf->op == QueryOp::Lacks && !leaf->negate) out.push_back(leaf->field);
  }
  return out;
}

// Visits candidates in parallel: make(i) gives the row of candidate i, or
// none when it fails the conditions. Slots stay in candidate order.
template <class Make>
void collect_rows(std::vector<std::optional<SortableRow>>& slots, std::size_t n, Make&& make) {
  // The slots are sized before the loop starts, so tasks write to separate elements and need
  // neither a lock nor an append. That also keeps candidate order, whichever thread finishes
  // first.
  slots.resize(n);
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, n, 256),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& r) {
                              for (std::size_t i = r.begin(); i != r.end(); ++i) {
                                slots[i] = make(i);
                                // The sort label is made here so that this text work runs in
                                // parallel too, and just for rows that passed.
                                if (slots[i]) strip_combining_marks(slots[i]->row.label, slots[i]->sort_label);
                              }
                            });
}

// Texts looked up once per run, not once per row.
struct RunTexts {
  std::string male = lookup_text("sex.male");
  std::string female = lookup_text("sex.female");
  std::string unknown = lookup_text("sex.unknown");
  std::string off_map = lookup_text("query.group_key.off_map");
  // Indexed by the numeric value of ChildKind, so the order here must follow the enumerators. A
  // new kind needs an entry here, or the Pedigree column reads past the end.
  std::array<std::string, 4> kinds = {lookup_text("childkind.parents_birth"), lookup_text("childkind.parents_adopted"),
                                      lookup_text("childkind.parents_step"), lookup_text("childkind.parents_foster")};
};

// The date as the tree stores it, for the row's birth and death fields; shown_date gives the
// readable form for cells. Both return an empty string when the event or its date is absent.
std::string stored_date(const OptionalEvent& e) {
  if (!e || !e->date) return {};
  return *e->date;
}

std::string shown_date(const OptionalEvent& e) {
  if (!e || !e->date) return {};
  return display_imprecise_date(*e->date);
}

std::string place_text(const OptionalEvent& e) {
  if (!e || !e->place) return {};
  return e->place->text;
}

// What a people query reads besides its cells' own texts.
struct PersonNeeds {
  bool birth_year = false;
  bool lifespan = false;
  explicit PersonNeeds(const SavedQuery& q) {
    // Each value is needed by a sort, a grouping or, for the lifespan, a column. A new use of
    // either in person_row or sort_rows must be added here, or it will find the value empty for
    // all rows.
    birth_year = q.sort == QuerySortKey::YearAsc || q.sort == QuerySortKey::YearDesc ||
                 q.group == QueryGrouping::BirthDecade;
    lifespan = q.sort == QuerySortKey::LifespanAsc || q.sort == QuerySortKey::LifespanDesc ||
               q.group == QueryGrouping::LifespanBand ||
               std::find(q.columns.begin(), q.columns.end(), QueryField::Lifespan) != q.columns.end();
  }
};

std::optional<SortableRow> person_row(const FamilyTree& tree, const GapRuleContext& gaps, const Person& p,
                                      const SavedQuery& query, const PersonNeeds& needs,
                                      const std::optional<CompiledGroup>& root, const DateYearFunction& date_year,
                                      const RunTexts& texts) {
  // The conditions are tested before any text is built, so a rejected person costs no formatting.
  // An absent root accepts everyone.
  if (root && !eval_person_condition(*root, PersonConditionContext{tree, gaps, p, date_year})) return std::nullopt;
  SortableRow s;
  std::string name = format_person_name_global(p);
  s.row.id = p.id;
  // The label falls back to the id so that a nameless person can still be shown and sorted. The
  // Name cell uses the name itself and stays empty.
  s.row.label = name.empty() ? p.id : name;
  s.row.birth = stored_date(p.birth);
  s.row.death = stored_date(p.death);
  // Years and lifespans only where the query reads them; nothing else
  // depends on them.
  if (needs.birth_year && p.birth && p.birth->date) s.birth_year = date_year(*p.birth->date);
  if (needs.lifespan) s.lifespan = lifespan_years(p, date_year);
  std::optional<std::string> surname = p.name.surname_or_maiden();
  s.row.cells.reserve(query.columns.size());
  for (QueryField column : query.columns) {
    std::string cell;
    switch (column) {
      case QueryField::Name: cell = name; break;
      case QueryField::Surname: cell = surname.value_or(""); break;
      case QueryField::GivenName: cell = p.name.given.value_or(""); break;
      case QueryField::MaidenName: cell = p.name.maiden.value_or(""); break;
      case QueryField::Sex:
        cell = p.sex == Sex::Male ? texts.male : p.sex == Sex::Female ? texts.female : texts.unknown;
        break;
      case QueryField::BirthDate: cell = shown_date(p.birth); break;
      case QueryField::BirthPlace: cell = place_text(p.birth); break;
      case QueryField::DeathDate: cell = shown_date(p.death); break;
      case QueryField::DeathPlace: cell = place_text(p.death); break;
      case QueryField::Lifespan:
        // Empty both when no lifespan could be worked out and when it was not asked for; the
        // second cannot happen here, since PersonNeeds looks for this column.
        if (s.lifespan) cell = fmt::format("{}", *s.lifespan);
        break;
      case QueryField::AnyPlace: cell = join(person_place_texts(tree, p)); break;
      case QueryField::Tag: cell = join(std::vector<std::string_view>(p.tags().begin(), p.tags().end())); break;
      case QueryField::Sources: cell = check(person_has_citations(tree, p)); break;
      case QueryField::UnsourcedFacts: cell = check(person_has_unsourced_facts(tree, p, gaps)); break;
      case QueryField::ExplainedGaps: cell = check(person_has_explained_gaps(tree, p, gaps)); break;
      case QueryField::ResearchFlag: cell = check(p.research); break;
      case QueryField::Parents: cell = check(!p.families_as_child.empty()); break;
      case QueryField::Pedigree: {
        std::vector<std::string_view> kinds;
        for (ChildKind k : person_pedigree_kinds(tree, p)) kinds.push_back(texts.kinds[static_cast<std::size_t>(k)]);
        cell = join(kinds);
        break;
      }
      case QueryField::Marriage: cell = check(!p.families_as_spouse.empty()); break;
      case QueryField::Media: cell = check(!p.media.empty()); break;
      case QueryField::Notes: cell = p.notes.value_or(""); break;
      // A field that has no meaning for a person leaves an empty cell. The cell is still pushed
      // below, so cell i belongs to column i.
      default: break;
    }
    s.row.cells.push_back(std::move(cell));
  }
  // Without a grouping the key stays empty, which puts all rows into one group.
  switch (query.group) {
    case QueryGrouping::Surname: s.key = surname.value_or(""); break;
    case QueryGrouping::BirthDecade: s.key = ten_key(s.birth_year); break;
    case QueryGrouping::BirthPlace: s.key = place_text(p.birth); break;
    // The code word rather than the translated text of the cell, because order_groups compares
    // keys with "m", "f" and "u".
    case QueryGrouping::Sex: s.key = query_sex_word(p.sex); break;
    case QueryGrouping::LifespanBand: s.key = ten_key(s.lifespan); break;
    default: break;
  }
  return s;
}

std::optional<SortableRow> place_row(const PlaceUse& use, const PlaceLookup& places,
                                     const SavedQuery& query, const std::optional<CompiledGroup>& root,
                                     const RunTexts& texts) {
  // The lookups below go by this key: the note's id when the place has one, otherwise a key made
  // from its name. The row's own id, set further down, falls back to the plain name instead.
  const std::string key = use.note_id ? *use.note_id : place_name_key(use.name);
  std::string search_text = use.name;
  if (auto label = places.hierarchy_label(key)) search_text += " " + *label;
  // The key is tried first; the place's own text is read for region and country just when the key
  // yields nothing.
  auto region_country = places.region_country_for_id(key);
  if (!region_country) region_country = places.region_and_country_of_text(use.name);
  // A named empty value for region and country to refer to. Both are references that the condition
  // context and the cells read, so what they refer to must live until the row is finished.
  const std::optional<std::string> none;
  const std::optional<std::string>& region = region_country ? region_country->first : none;
  const std::optional<std::string>& country = region_country ? region_country->second : none;
  const PlaceCoord* coord = places.coord_for_id(key);
  if (root && !eval_place_condition(*root, PlaceConditionContext{key, search_text, region, country, use, places, coord}))
    return std::nullopt;
  SortableRow s;
  s.row.id = use.note_id ? *use.note_id : use.name;
  s.row.place_record = use.note_id;
  s.row.label = place_label_with_region(use);
  s.count = static_cast<std::int64_t>(use.uses);
  for (QueryField column : query.columns) {
    std::string cell;
    switch (column) {
      case QueryField::PlaceName: cell = s.row.label; break;
      case QueryField::Coordinates:
        // A known position comes before the off-map mark, and a place with neither leaves the cell
        // empty. Four decimals are kept, so 48.85661 and 2.35222 give "48.8566, 2.3522". When the
        // use names a place it lies within, that text is wrapped in a translated phrase.
        if (coord) {
          cell = fmt::format("{:.4f}, {:.4f}", coord->lat, coord->lon);
          if (use.within)
            cell = lookup_text_with_args("query.coord_within", {{"coord", std::move(cell)}, {"place", *use.within}});
        } else if (use.off_map) {
          cell = texts.off_map;
        }
        break;
      case QueryField::Country: cell = country.value_or(""); break;
      case QueryField::Region: cell = region.value_or(""); break;
      case QueryField::UsesCount: cell = fmt::format("{}", use.uses); break;
      case QueryField::HistoricalNames: cell = check(places.has_historical_names_for_id(key)); break;
      default: break;
    }
    s.row.cells.push_back(std::move(cell));
  }
  switch (query.group) {
    case QueryGrouping::Country: s.key = country.value_or(""); break;
    // The words must match the list in order_groups. A map position wins if both flags are set,
    // and "missing" means neither is. The flags come from the use itself, not from the coord
    // looked up above.
    case QueryGrouping::CoordStatus: s.key = use.has_map_coord ? "placed" : use.off_map ? "off_map" : "missing"; break;
    default: break;
  }
  return s;
}

// Counts the citations of each source in one walk over the tree, so that the source rows need a
// single lookup each. Repeats count: two citations of one source on the same event add two.
// Sources that are never cited have no entry, which the caller reads as 0.
std::unordered_map<std::string, std::int64_t> source_citation_counts(const FamilyTree& tree) {
  std::unordered_map<std::string, std::int64_t> counts;
  std::string key;
  auto count = [&](const std::vector<SourceCitation>& list) {
    for (const SourceCitation& c : list) {
      const SourceId* id = target_id(c.target);
      // A citation whose target gives no source id cannot be credited to any source and is passed
      // over.
      if (!id) continue;
      // The target's id is wrapped in "@" to match the ids that run_saved_query looks up, so "S1"
      // is counted under "@S1@". One buffer is reused for all citations, and the map copies it
      // when a key is new.
      key.assign("@").append(id->value).append("@");
      ++counts[key];
    }
  };
  for (const auto& [id, p] : tree.persons) {
    count(p.sources);
    if (p.birth) count(p.birth->sources);
    if (p.death) count(p.death->sources);
    for (const Event& e : p.events) count(e.sources);
    for (const Attribute& a : p.attributes) count(a.sources);
    for (const UnresolvedUnion& u : p.unresolved_links().marriages) {
      count(u.sources);
      for (const Event& e : u.events) count(e.sources);
    }
  }
  // Family citations are counted from the families, not through the spouses, so an event shared by
  // two spouses is counted once.
  for (const auto& [id, f] : tree.families) {
    count(f.sources);
    for (const Event& e : f.events) count(e.sources);
  }
  return counts;
}

// Gives a row a visible label when the title is empty or just white space. The Title cell of a
// source still shows the title as it is.
std::string title_or_id(const std::string& title, const std::string& id) {
  return text::is_blank(title) ? id : title;
}

std::optional<SortableRow> source_row(const Source& src, std::int64_t citations, const SavedQuery& query,
                                      const std::optional<CompiledGroup>& root) {
  if (root && !eval_source_condition(*root, SourceConditionContext{src, citations})) return std::nullopt;
  SortableRow s;
  s.row.id = src.id;
  s.row.label = title_or_id(src.title, src.id);
  // Kept as a number for the count sorts, apart from the CitationCount cell, whose text would put
  // "10" before "9".
  s.count = citations;
  auto text_of = [](const std::optional<std::string>& t) { return t.value_or(""); };
  for (QueryField column : query.columns) {
    std::string cell;
    switch (column) {
      case QueryField::Title: cell = src.title; break;
      case QueryField::Category: cell = text_of(src.category); break;
      case QueryField::Author: cell = text_of(src.author); break;
      case QueryField::Url: cell = text_of(src.url); break;
      case QueryField::Repository: cell = text_of(src.repository); break;
      case QueryField::Notes: cell = text_of(src.notes); break;
      case QueryField::Media: cell = check(!src.media.empty()); break;
      case QueryField::CitationCount: cell = fmt::format("{}", citations); break;
      default: break;
    }
    s.row.cells.push_back(std::move(cell));
  }
  switch (query.group) {
    case QueryGrouping::Category: s.key = text_of(src.category); break;
    case QueryGrouping::Repository: s.key = text_of(src.repository); break;
    case QueryGrouping::Author: s.key = text_of(src.author); break;
    // These words must match the Cited list in order_groups.
    case QueryGrouping::Cited: s.key = citations > 0 ? "cited" : "uncited"; break;
    default: break;
  }
  return s;
}

std::optional<SortableRow> research_row(const ResearchNote& n, const SavedQuery& query,
                                        const std::optional<CompiledGroup>& root) {
  if (root && !eval_research_condition(*root, n)) return std::nullopt;
  SortableRow s;
  s.row.id = n.id;
  s.row.label = title_or_id(n.title, n.id);
  for (QueryField column : query.columns) {
    std::string cell;
    switch (column) {
      case QueryField::Status: cell = research_status_word(n.status); break;
      case QueryField::Question: cell = n.question; break;
      case QueryField::Conclusion: cell = n.conclusion.value_or(""); break;
      case QueryField::Searches: cell = check(!n.searches.empty()); break;
      case QueryField::LinkedPeople: cell = check(!n.people.empty()); break;
      default: break;
    }
    s.row.cells.push_back(std::move(cell));
  }
  // The same word as in the Status cell. order_groups ranks "open", "solved" and "abandoned"; any
  // other word would come after them.
  if (query.group == QueryGrouping::Status) s.key = research_status_word(n.status);
  return s;
}

// Sort labels byte by byte (a prefix first), then ids.
bool label_less(const SortableRow& a, const SortableRow& b) {
  // The id settles equal labels, so namesakes keep a fixed order from run to run. The other orders
  // fall back on this one.
  if (a.sort_label != b.sort_label) return a.sort_label < b.sort_label;
  return a.row.id < b.row.id;
}

// Rows with a value first, in the given direction; then the rest; ties in
// label order.
template <class Get>
auto optional_order(Get get, bool ascending) {
  // The getter and the direction are captured by value because the comparator is used after this
  // function has returned.
  return [get, ascending](const SortableRow& a, const SortableRow& b) {
    auto va = get(a), vb = get(b);
    // The direction is left out of this test on purpose of order: missing values go last both
    // ways. The years 1850, none, 1790 become 1790, 1850, none ascending and 1850, 1790, none
    // descending. Past this line va and vb are both set or both empty, so testing va alone is
    // enough before reading both.
    if (va.has_value() != vb.has_value()) return va.has_value();
    if (va && *va != *vb) return ascending ? *va < *vb : *va > *vb;
    return label_less(a, b);
  };
}

template <class Less>
auto by_pointer(Less less) {
  return [less](const SortableRow* a, const SortableRow* b) { return less(*a, *b); };
}

// Sorts pointers to the rows (a row is large; a pointer moves cheaply).
void sort_rows(std::vector<SortableRow*>& rows, QuerySortKey sort) {
  auto year = [](const SortableRow& r) { return r.birth_year; };
  auto life = [](const SortableRow& r) { return r.lifespan; };
  auto by_count = [](bool ascending) {
    return [ascending](const SortableRow& a, const SortableRow& b) {
      // Rows of people and research notes all keep a count of 0, so a count sort leaves them in
      // label order.
      if (a.count != b.count) return ascending ? a.count < b.count : a.count > b.count;
      return label_less(a, b);
    };
  };
  switch (sort) {
    case QuerySortKey::LabelAsc: std::stable_sort(rows.begin(), rows.end(), by_pointer(label_less)); break;
    case QuerySortKey::LabelDesc:
      std::stable_sort(rows.begin(), rows.end(), by_pointer([](const SortableRow& a, const SortableRow& b) {
                         // Just the labels are reversed; rows with equal labels still go by
                         // ascending id. Swapping the arguments of label_less would reverse the
                         // ids as well.
                         if (a.sort_label != b.sort_label) return a.sort_label > b.sort_label;
                         return a.row.id < b.row.id;
                       }));
      break;
    case QuerySortKey::YearAsc: std::stable_sort(rows.begin(), rows.end(), by_pointer(optional_order(year, true))); break;
    case QuerySortKey::YearDesc: std::stable_sort(rows.begin(), rows.end(), by_pointer(optional_order(year, false))); break;
    case QuerySortKey::CountDesc: std::stable_sort(rows.begin(), rows.end(), by_pointer(by_count(false))); break;
    case QuerySortKey::CountAsc: std::stable_sort(rows.begin(), rows.end(), by_pointer(by_count(true))); break;
    case QuerySortKey::LifespanAsc: std::stable_sort(rows.begin(), rows.end(), by_pointer(optional_order(life, true))); break;
    case QuerySortKey::LifespanDesc: std::stable_sort(rows.begin(), rows.end(), by_pointer(optional_order(life, false))); break;
  }
}

// The keys of a fixed list first, in its order, then the others as they
// appeared.
void order_fixed(std::vector<std::string>& keys, std::initializer_list<std::string_view> fixed) {
  // The position of a key in the fixed list. An unlisted key gets the length of the list, so all
  // such keys share the last rank and the stable sort keeps them in order of appearance.
  auto rank = [&](const std::string& k) {
    std::size_t i = 0;
    for (std::string_view f : fixed) {
      if (k == f) return i;
      ++i;
    }
    return i;
  };
  std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
}

void order_groups(std::vector<std::string>& keys, QueryGrouping grouping) {
  switch (grouping) {
    case QueryGrouping::None: break;
    case QueryGrouping::Surname:
    case QueryGrouping::BirthPlace:
    case QueryGrouping::Country:
    case QueryGrouping::Category:
    case QueryGrouping::Repository:
    case QueryGrouping::Author: {
      std::unordered_map<std::string, std::string> folded;
      // Each key is folded once, ahead of the sort, rather than at each comparison. All keys are
      // entered here, so the lookups by [] in the comparator find an entry and add none.
      for (const auto& k : keys) folded.emplace(k, strip_diacritics(k));
      std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
        // The group without a value goes last: the first key precedes the second exactly when the
        // second is the empty one.
        if (a.empty() != b.empty()) return b.empty();
        const std::string& fa = folded[a];
        const std::string& fb = folded[b];
        // Keys that differ but fold alike are ordered by their raw bytes, so they stay separate
        // groups in a fixed order.
        if (fa != fb) return fa < fb;
        return a < b;
      });
      break;
    }
    case QueryGrouping::BirthDecade:
    case QueryGrouping::LifespanBand:
      std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        // Keys are compared as numbers because as text "1000" would come before "990". Keys that
        // read as no number, such as the empty one, go last; two of those compare as equal and
        // keep their order of appearance.
        auto na = read_group_number(a), nb = read_group_number(b);
        if (na.has_value() != nb.has_value()) return na.has_value();
        return na && *na < *nb;
      });
      break;
    case QueryGrouping::Sex: order_fixed(keys, {"m", "f", "u"}); break;
    case QueryGrouping::CoordStatus: order_fixed(keys, {"missing", "off_map", "placed"}); break;
    case QueryGrouping::Cited: order_fixed(keys, {"uncited", "cited"}); break;
    case QueryGrouping::Status: order_fixed(keys, {"open", "solved", "abandoned"}); break;
  }
}

}  // namespace

// Reads a whole key as a 32-bit number: at most one sign, then ASCII digits and nothing else.
// "-50" gives -50 and "+12" gives 12, while "", "+", "+-5" and " 12" give none.
std::optional<std::int32_t> read_group_number(std::string_view key) {
  std::string_view digits = key;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // from_chars accepts a leading minus but no plus, so the plus is taken off once the digits have
  // been checked.
  if (!key.empty() && key.front() == '+') key.remove_prefix(1);
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  // With the form already checked, this catches values beyond 32 bits. The lowest 32-bit value
  // rounds down to the key "-2147483650", which fails here and so sorts with the keys that have no
  // number.
  if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return value;
}

// People and places are evaluated on several threads at once, so date_year and the lookups in
// places must allow concurrent calls. The tree, the places and the query must stay unchanged and
// alive until this returns.
QueryResult run_saved_query(const FamilyTree& tree, const PlaceLookup& places, std::span<const GapRule> gap_rules,
                            const SavedQuery& query, const DateYearFunction& date_year) {
  // The compiled conditions point into query.root, so they may be used just while the query lives.
  // An empty result means that no condition was left and all records pass.
  const std::optional<CompiledGroup> root = compile_filter_group(query.root);
  const RunTexts texts;
  const GapRuleContext gaps{gap_rules, &places};
  std::vector<std::optional<SortableRow>> rows;  // a slot per candidate; empty when it failed
  switch (query.entity) {
    case QueryEntityKind::People: {
      // The parallel loop needs candidates by index, which the tree's own container is not relied
      // on to give. The pointers stay good because the tree is not changed during the run.
      std::vector<const Person*> persons;
      persons.reserve(tree.persons.size());
      for (const auto& [id, p] : tree.persons) persons.push_back(&p);
      const PersonNeeds needs(query);
      collect_rows(rows, persons.size(), [&](std::size_t i) {
        return person_row(tree, gaps, *persons[i], query, needs, root, date_year, texts);
      });
      break;
    }
    case QueryEntityKind::Places: {
      // The list must outlive the rows being built, which read it by reference. collect_rows
      // returns after all tasks have ended, and the rows hold their own text by then.
      const std::vector<PlaceUse> uses = places.collect_place_uses(tree);
      collect_rows(rows, uses.size(), [&](std::size_t i) { return place_row(uses[i], places, query, root, texts); });
      break;
    }
    case QueryEntityKind::Sources: {
      const auto counts = source_citation_counts(tree);
      for (const auto& [id, src] : tree.sources) {
        // The lookup uses the source's id as stored, so it finds a count when that id has the "@"
        // on both sides that the counting adds.
        auto c = counts.find(src.id);
        rows.push_back(source_row(src, c == counts.end() ? 0 : c->second, query, root));
      }
      break;
    }
    case QueryEntityKind::Research:
      for (const auto& [id, note] : tree.research_notes)
        rows.push_back(research_row(note, query, root));
      break;
  }

  // The list depends on the conditions alone, so it is worked out once and copied into each row.
  const std::vector<QueryField> missing = missing_fields(query.root);
  std::vector<SortableRow*> order;
  order.reserve(rows.size());
  // From here on, rows must not grow or be reassigned: order holds pointers into its slots.
  for (std::optional<SortableRow>& r : rows) {
    if (!r) continue;
    // Sources and research notes did not pass through collect_rows and get their sort label here.
    // A label that was stripped to nothing is simply stripped again, with the same outcome.
    if (r->sort_label.empty()) strip_combining_marks(r->row.label, r->sort_label);
    r->row.missing = missing;
    order.push_back(&*r);
  }
  QueryResult result;
  result.entity = query.entity;
  result.columns = query.columns;
  result.group = query.group;
  result.total = order.size();
  // Done before the split, so that each group receives its rows in sorted order, and the keys are
  // first met in that order as well.
  sort_rows(order, query.sort);

  std::unordered_map<std::string, std::vector<QueryRow>> groups;
  std::vector<std::string> keys;
  for (SortableRow* r : order) {
    // A key is noted when its group is first created, since the map itself keeps no order. With no
    // grouping there is one group under the empty key; with no matching row there is no group at
    // all.
    auto [it, fresh] = groups.try_emplace(r->key);
    if (fresh) keys.push_back(r->key);
    // The row is moved out, so after this loop the slots hold no usable rows. The key is a
    // separate field and is not touched.
    it->second.push_back(std::move(r->row));
  }
  order_groups(keys, query.group);
  result.groups.reserve(keys.size());
  for (std::string& k : keys) {
    // Taking the node out of the map lets its rows be moved instead of copied. It must happen
    // before k is moved into the group, because k is what finds the node.
    auto node = groups.extract(k);
    result.groups.push_back(QueryGroup{std::move(k), std::move(node.mapped())});
  }
  return result;
}

}  // namespace corvane
