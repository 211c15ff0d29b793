/*
 * Turns persons, couples and unions of the tree into what a view shows: names, sort keys, partner
 * order, ordinal texts and a starting person. The name order is one setting for the whole process,
 * guarded by a lock, and every name formatted through the global form reads it at that moment. The
 * other functions work from the tree passed in and keep nothing between calls.
 */
#include "model/labels.hpp"

#include <limits>
#include <mutex>
#include <shared_mutex>

#include "dates/stored_form.hpp"
#include "model/family_walks.hpp"
#include "i18n/locale.hpp"
#include "model/names.hpp"
#include "text.hpp"

namespace corvane {
namespace {

struct NameOrderSetting {
  std::shared_mutex lock;
  std::uint8_t value = 0;
};

// A static inside the function is set up on first use, even when several threads arrive together,
// and does not depend on the start-up order of other globals.
NameOrderSetting& name_order_setting() {
  static NameOrderSetting setting;
  return setting;
}

std::optional<std::int32_t> year_of(const OptionalEvent& e) {
  if (!e || !e->date) return std::nullopt;
  return date_year(*e->date);
}

// An id with no person record counts as Sex::Unknown, so a dangling partner link can still be
// ordered.
Sex sex_of(const FamilyTree& tree, const std::string& id) {
  auto it = tree.persons.find(id);
  return it == tree.persons.end() ? Sex::Unknown : it->second.sex;
}

// The search goes on after the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty, or the loop would never end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

// Without a year a "{year}" in the text stays as it is, so callers choose the text and pass the
// year from the same condition.
std::string fill_ordinal(std::string text, std::uint64_t n, std::optional<std::int32_t> year) {
  replace_all(text, "{n}", std::to_string(n));
  if (year) replace_all(text, "{year}", std::to_string(*year));
  return text;
}

}  // namespace

std::optional<std::int32_t> Person::birth_year() const { return year_of(birth); }
std::optional<std::int32_t> Person::death_year() const { return year_of(death); }

void set_name_order(std::uint8_t value) {
  auto& s = name_order_setting();
  std::unique_lock lock(s.lock);
  s.value = value;
}

// Returns a copy under the shared lock: readers do not block each other, and the lock is free
// again before any name is formatted.
std::uint8_t name_order() {
  auto& s = name_order_setting();
  std::shared_lock lock(s.lock);
  return s.value;
}

std::string format_person_name_global(const Person& person) {
  return format_person_name(person, name_display_from_byte(name_order()));
}

// A missing person and one whose formatted name is empty both end at the id. Every at sign at
// either end is removed, paired or not, so "I12@" also gives "I12".
std::string person_label_or_id(const FamilyTree& tree, std::string_view id) {
  if (auto it = tree.persons.find(std::string(id)); it != tree.persons.end()) {
    std::string name = format_person_name_global(it->second);
    if (!name.empty()) return name;
  }
  while (!id.empty() && id.front() == '@') id.remove_prefix(1);
  while (!id.empty() && id.back() == '@') id.remove_suffix(1);
  return std::string(id);
}

// The views point into `person` and must not outlive it or a change to its name. With both a
// surname and a maiden name the person gets two keys, surname first, and equal ones are not
// merged.
std::vector<std::string_view> person_surname_keys(const Person& person) {
  auto usable = [](OptionalTextRef part) -> std::optional<std::string_view> {
    if (!part) return std::nullopt;
    std::string_view t = text::trim(*part);
    if (t.empty()) return std::nullopt;
    return t;
  };
  auto surname = usable(person.name.surname);
  auto maiden = usable(person.name.maiden);
  if (surname) {
    std::vector<std::string_view> out{*surname};
    if (maiden) out.push_back(*maiden);
    return out;
  }
  if (maiden) return {*maiden};
  // Reached when both parts are absent or blank; the full name is taken whole and untrimmed.
  if (person.name.full) return {std::string_view(*person.name.full)};
  return {};
}

// Swaps only when that brings a man forward or moves a woman back: female with unknown and unknown
// with male swap, while two of the same sex, or unknown with female, stay as given.
bool male_first_swaps(Sex a, Sex b) {
  return (b == Sex::Male && a != Sex::Male) || (a == Sex::Female && b != Sex::Female);
}

PartnerPair order_partners_male_first(const FamilyTree& tree, const std::optional<std::string>& a,
                                      const std::optional<std::string>& b) {
  if (a && b) return male_first_swaps(sex_of(tree, *a), sex_of(tree, *b)) ? PartnerPair{b, a} : PartnerPair{a, b};
  if (a) {
    // A lone partner also gets a side: a woman goes second and a man first, whichever argument
    // held the id. With any other sex the id keeps the place it was given in.
    if (sex_of(tree, *a) == Sex::Female) return {std::nullopt, a};
    return {a, std::nullopt};
  }
  if (b) {
    if (sex_of(tree, *b) == Sex::Male) return {b, std::nullopt};
    return {std::nullopt, b};
  }
  return {};
}

std::string union_ordinal_label(std::uint64_t n, std::optional<std::int32_t> year) {
  return fill_ordinal(lookup_text(year ? "union.ordinal_year" : "union.ordinal"), n, year);
}

std::string union_ordinal_label_in_locale(std::uint64_t n, std::optional<std::int32_t> year) {
  // Printed reports use the English texts whatever the current language.
  return fill_ordinal(english_locale_table().get(year ? "union.ordinal_year" : "union.ordinal"), n, year);
}

std::optional<std::string> pick_root_person(const FamilyTree& tree) {
  struct Candidate {
    std::size_t descendants;
    std::int32_t born;
    const std::string* id;
  };
  std::optional<Candidate> best;
  for (const auto& [id, p] : tree.persons) {
    // Leaves persons at the top of a line who have a family of their own: no research persons,
    // nobody with a family as a child.
    if (p.research || !p.families_as_child.empty() || p.families_as_spouse.empty()) continue;
    std::size_t reached = reachable_relatives(tree, id, false, true).size();
    // The count is taken to include the person, hence the limit of 1 and the subtraction below.
    if (reached <= 1) continue;
    Candidate c{reached - 1, p.birth_year().value_or(std::numeric_limits<std::int32_t>::max()), &id};
    // More descendants win, then the earlier birth, with an unknown year last. At 12 descendants
    // each, 1848 beats 1850. The final comparison of ids makes the choice independent of the order
    // in which the map is walked.
    auto better = [](const Candidate& a, const Candidate& b) {
      if (a.descendants != b.descendants) return a.descendants > b.descendants;
      if (a.born != b.born) return a.born < b.born;
      return *a.id < *b.id;
    };
    if (!best || better(c, *best)) best = c;
  }
  if (!best) return std::nullopt;
  return *best->id;
}

}  // namespace corvane
