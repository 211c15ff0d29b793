/*
 * Finds the smallest and largest year among a vault's dated facts by feeding persons and families
 * to one collector that widens its range as it goes. Since only the minimum and maximum are kept,
 * the order of feeding does not affect the result.
 */
#include "model/year_span.hpp"

#include <algorithm>

#include "dates/custom.hpp"
#include "dates/display.hpp"
#include "dates/stored_form.hpp"

namespace corvane {

namespace {

class YearSpanTaker {
 public:
  // Plain years, plain full dates and years about, before or after, most of
  // a vault's, are read here as the built-in reader reads them, when it is
  // the one installed and the vault has no calendar of its own.
  YearSpanTaker() : plain_(date_year_hook() == &date_text_year && !current_custom_calendar()) {}

  void person(const Person& person) {
    // A research person adds no year, not even through events or attributes.
    if (person.research) return;
    if (person.birth) take(person.birth->date);
    if (person.death) take(person.death->date);
    for (const Event& e : person.events) take(e.date);
    for (const Attribute& a : person.attributes) take(a.date);
  }
  void family(const Family& family) {
    for (const Event& e : family.events) take(e.date);
  }
  YearSpan span() const { return span_; }

 private:
  std::optional<std::int32_t> year_of(const std::string& date) const {
    // The year sits in the first four characters: "1912" gives 1000 + 900 + 10 + 2. The pattern
    // checks must come first, as the digits are read without further tests.
    if (plain_ && (is_plain_year(date) || is_plain_full_date(date)))
      return (date[0] - '0') * 1000 + (date[1] - '0') * 100 + (date[2] - '0') * 10 + (date[3] - '0');
    // Here four characters precede the year, so its digits start at index 4.
    if (plain_ && is_plain_qualified_year(date))
      return (date[4] - '0') * 1000 + (date[5] - '0') * 100 + (date[6] - '0') * 10 + (date[7] - '0');
    // Other forms, and all dates when plain_ is false, go through the general reader.
    return date_year(date);
  }
  void take(const std::optional<std::string>& date) {
    if (!date) return;
    const std::optional<std::int32_t> year = year_of(*date);
    if (!year) return;
    // The first year found becomes both ends; later ones can only widen the range.
    if (!span_) span_.emplace(*year, *year);
    span_->first = std::min(span_->first, *year);
    span_->second = std::max(span_->second, *year);
  }

  // Decided once at construction, so the date hook and custom calendar must stay the same while
  // one taker is in use.
  bool plain_;
  YearSpan span_;
};

}  // namespace

YearSpan vault_year_span(const FamilyTree& tree) {
  YearSpanTaker taker;
  for (const auto& [id, person] : tree.persons) taker.person(person);
  for (const auto& [id, family] : tree.families) taker.family(family);
  return taker.span();
}

YearSpan vault_year_span(std::span<const std::pair<const std::string, Person>* const> persons,
                         std::span<const std::pair<const std::string, Family>* const> families) {
  YearSpanTaker taker;
  // Entries are dereferenced unchecked, so the spans must not hold null pointers.
  for (const auto* entry : persons) taker.person(entry->second);
  for (const auto* entry : families) taker.family(entry->second);
  return taker.span();
}

}  // namespace corvane
