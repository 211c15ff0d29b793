/*
 * Builds a person's display name and the candidate titles for that person's note. Name parts pass
 * through usable, so a blank part counts as missing and the next fallback applies. Titles start
 * from the surname form of the name, cleaned by sanitize_note_stem, and the later candidates add
 * birth year, death year or birth place to it.
 */
#include "markdown/names.hpp"

#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "dates/stored_form.hpp"
#include "markdown/note_stems.hpp"
#include "text.hpp"

namespace corvane {
namespace {

// A name part counts only when it has text once trimmed.
std::optional<std::string_view> usable(const std::optional<std::string>& part) {
  // The result points into part, so it is valid only while that string lives unchanged.
  if (!part) return std::nullopt;
  std::string_view t = text::trim(*part);
  if (t.empty()) return std::nullopt;
  return t;
}

std::string join_space(std::string_view a, std::string_view b) {
  std::string out(a);
  if (!out.empty() && !b.empty()) out.push_back(' ');
  out.append(b);
  // The trimmed view points into the local out, so it must be copied into a new string before
  // returning.
  return std::string(text::trim(out));
}

std::string maiden_name_text(const PersonName& name, std::string_view maiden) {
  if (auto given = usable(name.given)) return fmt::format("{} {}", *given, maiden);
  auto full = usable(name.full);
  if (!full) return std::string(maiden);
  // Without a given name, the surname's words are taken off the end of the full name, ignoring
  // case: full "Anna Maria Smith", surname "Smith" and maiden "Jones" give "Anna Maria Jones".
  // With no surname, the maiden name itself is taken off, so it does not appear twice.
  std::string_view strip = usable(name.surname).value_or(maiden);
  auto full_words = text::split_white_space(*full);
  auto strip_words = text::split_white_space(strip);
  std::string given;
  // This size test also keeps the unsigned offset below from wrapping around.
  bool matched = full_words.size() >= strip_words.size();
  if (matched) {
    std::size_t offset = full_words.size() - strip_words.size();
    for (std::size_t i = 0; i < strip_words.size(); ++i) {
      if (text::to_lower(full_words[offset + i]) != text::to_lower(strip_words[i])) {
        matched = false;
        break;
      }
    }
    if (matched) {
      for (std::size_t i = 0; i < offset; ++i) {
        if (i) given.push_back(' ');
        given.append(full_words[i]);
      }
    }
  }
  // When the full name does not end in those words, its first word serves as the given name.
  if (!matched) given = full_words.empty() ? std::string() : std::string(full_words.front());
  if (given.empty()) return std::string(maiden);
  return fmt::format("{} {}", given, maiden);
}

std::optional<std::int32_t> event_year(const std::optional<Event>& event) {
  if (!event || !event->date) return std::nullopt;
  return date_year(*event->date);
}

}  // namespace

NameDisplay name_display_from_byte(std::uint8_t value) {
  // Any byte other than 1 falls back to Surname.
  return value == 1 ? NameDisplay::Maiden : NameDisplay::Surname;
}

std::string format_person_name(const Person& person, NameDisplay display) {
  const PersonName& name = person.name;
  if (display == NameDisplay::Maiden) {
    if (auto maiden = usable(name.maiden)) return maiden_name_text(name, *maiden);
  }
  if (auto full = usable(name.full)) return std::string(*full);
  // The maiden name stands in for a missing surname. With no usable part at all the result is
  // empty.
  std::string_view surname;
  if (auto s = usable(name.surname)) surname = *s;
  else if (auto m = usable(name.maiden)) surname = *m;
  return join_space(usable(name.given).value_or(std::string_view{}), surname);
}

std::string person_note_base_title(const Person& person) {
  std::string stem = sanitize_note_stem(format_person_name(person, NameDisplay::Surname));
  if (stem.empty()) return "Unknown";
  return stem;
}

std::vector<std::string> person_note_title_candidates(const Person& person) {
  std::string base = person_note_base_title(person);
  std::vector<std::string> out{base};
  std::optional<std::int32_t> birth = event_year(person.birth);
  std::optional<std::string> place;
  if (person.birth && person.birth->place) {
    std::string p = sanitize_note_stem(person.birth->place->text);
    if (!p.empty()) place = std::move(p);
  }
  if (birth) {
    out.push_back(fmt::format("{} ({})", base, *birth));
    if (auto death = event_year(person.death))
      out.push_back(fmt::format("{} ({}\u2013{})", base, *birth, *death));
    if (place) out.push_back(fmt::format("{} ({}, {})", base, *birth, *place));
  } else if (place) {
    out.push_back(fmt::format("{} ({})", base, *place));
  }
  std::vector<std::string> unique;
  for (auto& c : out)
    if (unique.empty() || unique.back() != c) unique.push_back(std::move(c));
  return unique;
}

}  // namespace corvane
