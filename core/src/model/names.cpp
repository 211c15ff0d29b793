#include "model/names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>

#include "dates/stored_form.hpp"
#include "note_stem.hpp"
#include "text.hpp"

namespace corvane {
namespace {

// A name part counts only when it has text once trimmed.
std::optional<std::string_view> usable(OptionalTextRef part) {
  if (!part) return std::nullopt;
  std::string_view t = text::trim(*part);
  if (t.empty()) return std::nullopt;
  return t;
}

// The name text of the surname display: a view of the full name, else the
// given name and the surname (or maiden name) joined in `scratch`.
std::string_view surname_display_name(const PersonName& name, std::string& scratch) {
  if (auto full = usable(name.full)) return *full;
  std::string_view surname;
  if (auto s = usable(name.surname)) surname = *s;
  else if (auto m = usable(name.maiden)) surname = *m;
  scratch.assign(usable(name.given).value_or(std::string_view{}));
  if (!scratch.empty() && !surname.empty()) scratch.push_back(' ');
  scratch.append(surname);
  return scratch;
}

// The base title into `out`; `scratch` holds a joined name on the way.
void base_title_into(std::string& out, const Person& person, std::string& scratch) {
  sanitize_note_stem_into(out, surname_display_name(person.name, scratch));
  if (out.empty()) out = "Unknown";
}

std::string maiden_name_text(const PersonName& name, std::string_view maiden) {
  if (auto given = usable(name.given)) return fmt::format("{} {}", *given, maiden);
  auto full = usable(name.full);
  if (!full) return std::string(maiden);
  std::string_view strip = usable(name.surname).value_or(maiden);
  auto full_words = text::split_white_space(*full);
  auto strip_words = text::split_white_space(strip);
  std::string given;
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
  if (!matched) given = full_words.empty() ? std::string() : std::string(full_words.front());
  if (given.empty()) return std::string(maiden);
  return fmt::format("{} {}", given, maiden);
}

std::optional<std::int32_t> event_year(const OptionalEvent& event) {
  if (!event || !event->date) return std::nullopt;
  return date_year(*event->date);
}

}  // namespace

NameDisplay name_display_from_byte(std::uint8_t value) {
  return value == 1 ? NameDisplay::Maiden : NameDisplay::Surname;
}

std::string format_person_name(const Person& person, NameDisplay display) {
  const PersonName& name = person.name;
  if (display == NameDisplay::Maiden) {
    if (auto maiden = usable(name.maiden)) return maiden_name_text(name, *maiden);
  }
  std::string joined;
  const std::string_view text = surname_display_name(name, joined);
  if (text.data() == joined.data()) return joined;
  return std::string(text);
}

std::string person_note_base_title(const Person& person) {
  std::string out, scratch;
  base_title_into(out, person, scratch);
  return out;
}

std::size_t append_person_note_title_candidates(const Person& person, std::string& out, TitleCandidateEnds& ends) {
  // Texts on the way, reused by each thread: titles are made for every
  // person of a vault.
  thread_local std::string name_scratch, place, base;
  base_title_into(base, person, name_scratch);
  const std::optional<std::int32_t> birth = event_year(person.birth);
  const std::optional<std::int32_t> death = birth ? event_year(person.death) : std::nullopt;
  bool placed = false;
  if (person.birth && person.birth->place) {
    sanitize_note_stem_into(place, person.birth->place->text);
    placed = !place.empty();
  }
  char born_digits[16], died_digits[16];
  std::string_view born, died;
  if (birth) born = {born_digits, std::to_chars(born_digits, std::end(born_digits), *birth).ptr};
  if (death) died = {died_digits, std::to_chars(died_digits, std::end(died_digits), *death).ptr};

  // Each variant is the base with its own kind of suffix, so no two are
  // alike.
  std::size_t count = 0;
  out.append(base);
  ends[count++] = out.size();
  auto variant = [&](std::string_view first, std::string_view separator, std::string_view second) {
    out.append(base).append(" (").append(first).append(separator).append(second).push_back(')');
    ends[count++] = out.size();
  };
  if (birth) {
    variant(born, {}, {});
    if (death) variant(born, "\u2013", died);
    if (placed) variant(born, ", ", place);
  } else if (placed) {
    variant(place, {}, {});
  }
  return count;
}

namespace {

// `title` is `candidate`, or `candidate` numbered ("{candidate} {digits}").
bool title_of_candidate(std::string_view title, std::string_view candidate) {
  if (!title.starts_with(candidate)) return false;
  std::string_view rest = title.substr(candidate.size());
  if (rest.empty()) return true;
  if (rest.size() < 2 || rest.front() != ' ') return false;
  return rest.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

// The whole name a title was made of: without its number, then without
// the years or place in brackets after it.
std::string_view name_of_title(std::string_view title) {
  std::size_t end = title.size();
  while (end > 0 && title[end - 1] >= '0' && title[end - 1] <= '9') --end;
  if (end < title.size() && end > 1 && title[end - 1] == ' ') title = title.substr(0, end - 1);
  if (title.ends_with(')'))
    if (std::size_t open = title.rfind(" ("); open != std::string_view::npos && open > 0) title = title.substr(0, open);
  return title;
}

}  // namespace

void take_whole_name_from_title(Person& person) {
  if (person.aliases.empty()) return;
  const std::string_view title = text::trim(person.aliases.front());
  std::string scratch;
  const std::string_view joined = surname_display_name(person.name, scratch);
  if (joined.empty()) return;  // a name of no parts has nothing to be whole of
  // The usual note: its title is the parts' own (a base, a variant or a
  // number of it).
  const std::string base = sanitize_note_stem(joined);
  const std::string_view whole = name_of_title(title);
  if (whole.empty() || whole == base) return;
  // Every word of the parts is a word of the whole name.
  const auto words = text::split_white_space(whole);
  for (const OptionalText* part : {&person.name.given, &person.name.surname, &person.name.maiden}) {
    if (part == &person.name.maiden && usable(person.name.surname)) continue;
    auto text = usable(*part);
    if (!text) continue;
    // The words are views into the stem, which must outlive the loop.
    const std::string stem = sanitize_note_stem(*text);
    for (std::string_view word : text::split_white_space(stem))
      if (std::find(words.begin(), words.end(), word) == words.end()) return;
  }
  Person probe;
  probe.name.full = std::string(whole);
  probe.birth = person.birth;
  probe.death = person.death;
  const auto candidates = person_note_title_candidates(probe);
  if (std::none_of(candidates.begin(), candidates.end(),
                   [&](const std::string& c) { return title_of_candidate(title, c); }))
    return;
  person.name.full = std::string(whole);
}

std::vector<std::string> person_note_title_candidates(const Person& person) {
  thread_local std::string texts;
  texts.clear();
  TitleCandidateEnds ends;
  const std::size_t count = append_person_note_title_candidates(person, texts, ends);
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t k = 0, start = 0; k < count; start = ends[k++]) out.emplace_back(texts, start, ends[k] - start);
  return out;
}

}  // namespace corvane
