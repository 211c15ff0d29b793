/*
 * Applies single-field edits to a draft's event rows and answers the questions the edit form asks
 * about a draft against the family tree: missing names, implausible ages, and which stored union a
 * draft row stands for. Apart from the row edit, the functions here read the draft and the tree
 * and return fresh values or pointers into the tree. The union lookups share one ordered list per
 * couple, built by merging the couple's families by union number and then sorting; ordinals and
 * parent-couple choices are read from it. Missing people, families or dates mostly lead to an
 * empty result.
 */
#include "edit/draft_checks.hpp"

#include <algorithm>
#include <limits>

#include "dates/comparison.hpp"
#include "edit/planner.hpp"
#include "dates/stored_form.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// Joins several lambdas into one visitor, so std::visit picks the lambda by the variant's active
// type; an alternative without a lambda fails to compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool has_text(OptionalTextRef s) { return s && !text::trim(*s).empty(); }

// None when the person is not in the tree, has no dated birth, or the date yields no year; callers
// then skip that relative.
std::optional<std::int32_t> birth_year_of(const FamilyTree& tree, const std::string& id) {
  auto it = tree.persons.find(id);
  if (it == tree.persons.end() || !it->second.birth || !it->second.birth->date) return std::nullopt;
  return date_year(*it->second.birth->date);
}

// Parent-child order and age checks; `d` is the later birth year minus the earlier.
std::optional<AgeProblem> parent_child_problem(std::int64_t d, const QualityThresholds& limits) {
  // The order test must come first: a negative d is also below a minimum age and would be reported
  // as TooYoung. The minimum itself passes, the maximum does not: with limits 14 and 60, 14 is
  // accepted and 60 is TooOld.
  if (d < 0) return AgeProblem::WrongOrder;
  if (limits.min_parent_age && d < *limits.min_parent_age) return AgeProblem::TooYoung;
  if (limits.max_parent_age && d >= *limits.max_parent_age) return AgeProblem::TooOld;
  return std::nullopt;
}

// Drops the sign, so -5 becomes 5, and caps the result, since the difference of two 32-bit years
// can exceed 32 bits.
std::int32_t clamp_years(std::int64_t d) {
  std::int64_t a = d < 0 ? -d : d;
  return static_cast<std::int32_t>(std::min<std::int64_t>(a, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The edit is taken by value so its text can be moved into the row. An index past the end leaves
// the rows unchanged.
void apply_event_draft_field_edit(std::vector<EventRow>& rows, std::size_t index, EventFieldEdit edit) {
  if (index >= rows.size()) return;
  EventRow& row = rows[index];
  std::visit(Overloaded{
                 [&](event_edit::Kind& e) { row.kind = e.kind; },
                 [&](event_edit::TypeName& e) {
                   // A typed name applies to the kind Other, so both change together; choosing a
                   // kind leaves the typed name in the row.
                   row.kind = EventKind::Other;
                   row.event_type = std::move(e.text);
                 },
                 [&](event_edit::Date& e) { row.date = std::move(e.text); },
                 [&](event_edit::Place& e) { row.place = std::move(e.text); },
                 [&](event_edit::Note& e) {
                   // A blank note is stored as absent, not as an empty string; other text keeps
                   // its outer spaces.
                   if (text::trim(e.text).empty()) {
                     row.note.reset();
                   } else {
                     row.note = std::move(e.text);
                   }
                 },
                 [&](event_edit::ParticipantSearch& e) { row.participant_search = std::move(e.text); },
                 [&](event_edit::AddParticipant& e) {
                   // Adding someone already listed changes nothing in the list, but the search
                   // text is cleared either way.
                   if (std::find(row.participants.begin(), row.participants.end(), e.id) == row.participants.end())
                     row.participants.push_back(std::move(e.id));
                   row.participant_search.clear();
                 },
                 [&](event_edit::RemoveParticipant& e) {
                   if (e.index < row.participants.size())
                     row.participants.erase(row.participants.begin() + static_cast<std::ptrdiff_t>(e.index));
                 },
             },
             edit);
}

// Given name, surname or maiden name is enough; a nickname does not count. An existing person who
// had no name may be saved without one again, while emptying the names of a stored person who had
// one stops the save.
bool save_needs_name(const PersonDraft& draft, bool is_new, const Person* stored) {
  if (!text::trim(draft.given).empty() || !text::trim(draft.surname).empty()) return false;
  if (!text::trim(draft.maiden).empty()) return false;
  if (is_new) return true;
  if (!stored) return false;
  return has_text(stored->name.given) || has_text(stored->name.surname) || has_text(stored->name.maiden);
}

std::vector<AgeWarning> age_warnings(const PersonDraft& draft, const FamilyTree& tree, const QualityThresholds& limits) {
  std::vector<AgeWarning> out;
  auto own = date_year(draft.birth_date);
  if (draft.birth_date.empty() || !own) return out;
  // Widened to 64 bits so the subtractions below cannot overflow.
  const std::int64_t y = *own;
  auto add = [&](AgeWarning w) {
    // A relative reached twice, such as a partner with two unions, gives one warning as long as
    // all its fields are equal.
    if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(std::move(w));
  };
  for (const auto& couple : draft.parent_couples)
    for (const auto& id : couple.partners)
      if (auto p = birth_year_of(tree, id)) {
        // For a draft born 1900 and a parent born 1890, d is 10; a minimum age of 14 gives
        // TooYoung with 10 years.
        std::int64_t d = y - *p;
        if (auto problem = parent_child_problem(d, limits)) add({id, clamp_years(d), AgeRelative::Parent, *problem});
      }
  for (const auto& u : draft.unions)
    if (auto s = birth_year_of(tree, u.partner)) {
      std::int64_t gap = y - *s;
      if (gap < 0) gap = -gap;
      if (limits.max_spouse_birth_gap && gap >= *limits.max_spouse_birth_gap)
        add({u.partner, clamp_years(gap), AgeRelative::Partner, AgeProblem::GapTooLarge});
    }
  for (const auto& id : draft.children)
    if (auto c = birth_year_of(tree, id)) {
      // Here the draft is the parent, so its year is the one subtracted.
      std::int64_t d = *c - y;
      if (auto problem = parent_child_problem(d, limits)) add({id, clamp_years(d), AgeRelative::Child, *problem});
    }
  return out;
}

namespace {

// Adds one family of the couple to its union list (unsorted).
void add_couple_union(std::vector<CoupleUnion>& out, const Family& f) {
  std::optional<std::int32_t> year;
  for (const auto& e : f.events)
    if (e.kind == EventKind::Marriage && e.date)
      if (auto y = date_year(*e.date)) year = year ? std::min(*year, *y) : *y;
  std::optional<std::uint64_t> number;
  if (f.union_id) number = f.union_id->value;
  // Two absent numbers compare equal, so families without a number merge into one entry.
  auto same = std::find_if(out.begin(), out.end(), [&](const CoupleUnion& u) { return u.union_id == number; });
  if (same != out.end()) {
    if (year) {
      // The year field is 0 while has_year is false, so it must not enter the minimum: min(0,
      // 1920) would lose the 1920.
      same->year = same->has_year ? std::min(same->year, *year) : *year;
      same->has_year = true;
    }
  } else {
    out.push_back({number, year.has_value(), year.value_or(0)});
  }
}

// Entries without a year sort as the largest year. Since union numbers are unique in the list, the
// order does not depend on how the families were walked.
void sort_couple_unions(std::vector<CoupleUnion>& out) {
  std::stable_sort(out.begin(), out.end(), [](const CoupleUnion& a, const CoupleUnion& b) {
    std::int32_t ya = a.has_year ? a.year : std::numeric_limits<std::int32_t>::max();
    std::int32_t yb = b.has_year ? b.year : std::numeric_limits<std::int32_t>::max();
    if (ya != yb) return ya < yb;
    return a.union_id < b.union_id;  // absent first, then ascending
  });
}

}  // namespace

std::vector<CoupleUnion> unions_of_couple(const std::unordered_map<std::string, Family>& families, const CoupleKey& key) {
  std::vector<CoupleUnion> out;
  for (const auto& [id, f] : families)
    if (f.has_couple_key(key)) add_couple_union(out, f);
  sort_couple_unions(out);
  return out;
}

std::vector<CoupleUnion> unions_of_couple(const FamilyTree& tree, const CoupleKey& key) {
  auto partner = tree.persons.find(key.first);
  // A partner the graph lacks has no family list to read: walk them all.
  if (partner == tree.persons.end()) return unions_of_couple(tree.families, key);
  std::vector<CoupleUnion> out;
  const std::vector<std::string>& ids = partner->second.families_as_spouse;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Searches only the ids before position i; a hit there means this family was already handled.
    if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) != ids.begin() + static_cast<std::ptrdiff_t>(i))
      continue;  // a family listed twice counts once
    auto f = tree.families.find(ids[i]);
    if (f != tree.families.end() && f->second.has_couple_key(key)) add_couple_union(out, f->second);
  }
  sort_couple_unions(out);
  return out;
}

// The result runs parallel to draft.unions. With two stored unions and two new drafts for the same
// partner, the new ones get 3 and 4.
std::vector<std::optional<DraftUnionOrdinal>> union_ordinals(const PersonDraft& draft, const FamilyTree& tree) {
  std::vector<std::optional<DraftUnionOrdinal>> out(draft.unions.size());
  for (std::size_t i = 0; i < draft.unions.size(); ++i) {
    const UnionDraft& u = draft.unions[i];
    const std::vector<CoupleUnion> stored = unions_of_couple(tree, couple_key_of_ids(draft.id, u.partner));
    std::size_t all_new = 0, new_before = 0;
    for (std::size_t j = 0; j < draft.unions.size(); ++j)
      if (draft.unions[j].is_new && draft.unions[j].partner == u.partner) {
        ++all_new;
        if (j < i) ++new_before;
      }
    if (stored.size() + all_new < 2) continue;
    const std::optional<std::int32_t> own_year = date_text_year(u.marriage_date);
    if (u.is_new) {
      out[i] = DraftUnionOrdinal{stored.size() + new_before + 1, own_year};
      continue;
    }
    // The position comes from the stored order, so editing the wedding date in the draft changes
    // the year shown but not the ordinal.
    auto entry = std::find_if(stored.begin(), stored.end(), [&](const CoupleUnion& c) { return c.union_id == u.union_id; });
    if (entry == stored.end()) continue;
    std::optional<std::int32_t> year = own_year;
    if (!year && entry->has_year) year = entry->year;
    out[i] = DraftUnionOrdinal{static_cast<std::uint64_t>(entry - stored.begin()) + 1, year};
  }
  return out;
}

// The outer optional is empty when there is nothing to choose: a bad index, no couple key, or
// fewer than two unions. An empty number inside the pair means the union without a number.
std::optional<std::pair<std::optional<std::uint64_t>, std::vector<CoupleUnion>>> parent_couple_family(
    const PersonDraft& draft, std::size_t index, const FamilyTree& tree) {
  if (index >= draft.parent_couples.size()) return std::nullopt;
  const auto& couple = draft.parent_couples[index];
  auto key = couple_key_of_list(couple.partners);
  if (!key) return std::nullopt;
  auto unions = unions_of_couple(tree, *key);
  if (unions.size() < 2) return std::nullopt;
  UnionRef choice = couple.current_union_choice();
  std::optional<std::uint64_t> meant;
  if (const auto* n = std::get_if<std::uint64_t>(&choice)) {
    meant = *n;
  } else if (std::holds_alternative<UnionNoNumber>(choice)) {
    meant = couple_union_number(tree.families, *key, std::nullopt);
  } else {
    // Tracked apart from the number, because a matching family without one is a valid answer and
    // must not trigger the fallback.
    bool found = false;
    if (auto person = tree.persons.find(draft.id); person != tree.persons.end()) {
      for (const auto& fid : person->second.families_as_child) {
        auto f = tree.families.find(fid);
        if (f == tree.families.end() || !f->second.has_couple_key(*key)) continue;
        if (f->second.union_id) meant = f->second.union_id->value;
        found = true;
        break;
      }
    }
    if (!found) meant = couple_union_number(tree.families, *key, std::nullopt);
  }
  return std::make_pair(meant, std::move(unions));
}

const Family* existing_union_family(const PersonDraft& draft, std::size_t index, const FamilyTree& tree) {
  if (index >= draft.unions.size() || draft.unions[index].is_new) return nullptr;
  auto person = tree.persons.find(draft.id);
  if (person == tree.persons.end()) return nullptr;
  // family_of_union's choice, read from the person's own family list: the
  // form asks for it on every frame, and the whole-vault walk is the save's.
  const std::string& partner = draft.unions[index].partner;
  const CoupleKey key = couple_key_of_ids(person->second.id, partner);
  std::vector<const Family*> mine;
  for (const auto& fid : person->second.families_as_spouse) {
    auto it = tree.families.find(fid);
    if (it != tree.families.end() && std::find(mine.begin(), mine.end(), &it->second) == mine.end())
      mine.push_back(&it->second);
  }
  std::optional<std::uint64_t> number = draft.unions[index].union_id;
  // A draft without a number means the couple's lowest one, or the unnumbered family if there is
  // one: 3 and 1 give 1, but 3 and none give none. The reset discards a minimum already gathered.
  if (!number) {
    for (const Family* f : mine) {
      if (!f->has_couple_key(key)) continue;
      if (!f->union_id) {
        number.reset();
        break;
      }
      number = number ? std::min(*number, f->union_id->value) : f->union_id->value;
    }
  }
  const bool numbered = number.has_value();
  const std::uint64_t wanted = number.value_or(0);
  auto agrees = [&](const Family& f) {
    if (!f.union_id) return !numbered;
    return numbered && f.union_id->value == wanted;
  };
  const Family* best = nullptr;
  // Several families can carry the same number; family_preferred decides between them.
  for (const Family* f : mine)
    if (f->has_couple_key(key) && agrees(*f) && (!best || family_preferred(*f, *best))) best = f;
  if (best) return best;
  // With no match by couple key, the first family naming the partner directly and agreeing on the
  // number is taken.
  for (const Family* f : mine)
    if ((f->partner1 == partner || f->partner2 == partner) && agrees(*f)) return f;
  return nullptr;
}

// Looks for a dated marriage that cannot overlap the first dated one in the stored family. If a
// new union draft has already taken that event over, the answer is none.
std::optional<std::string> second_wedding_date(const PersonDraft& draft, std::size_t index, const FamilyTree& tree) {
  const Family* fam = existing_union_family(draft, index, tree);
  if (!fam || fam->events.empty()) return std::nullopt;
  const Event* first = nullptr;
  for (const auto& e : fam->events)
    if (e.kind == EventKind::Marriage && e.date) {
      first = &e;
      break;
    }
  if (!first) return std::nullopt;
  for (const auto& e : fam->events) {
    if (e.kind != EventKind::Marriage || !e.date) continue;
    if (imprecise_dates_may_overlap(*first->date, *e.date)) continue;
    for (const auto& u : draft.unions)
      if (u.is_new && std::find(u.moved_in_events.begin(), u.moved_in_events.end(), e) != u.moved_in_events.end())
        return std::nullopt;
    return *e.date;
  }
  return std::nullopt;
}

}  // namespace corvane
