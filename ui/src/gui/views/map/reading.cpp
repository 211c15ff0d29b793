/*
 * Works out when each word of a caption is read, by walking its white-space separated tokens. A
 * token with letters or digits takes time by its length, and its closing punctuation delays the
 * next word. Times are summed at normal pace and scaled to the tempo at the end.
 */
#include "gui/views/map/reading.hpp"

#include <algorithm>

#include "text.hpp"

namespace corvane::ui {

namespace {

bool reading_is_closing(char32_t c) {
  switch (c) {
    case U'"': case U'\'': case U')': case U']': case U'\u00BB': case U'\u2019': case U'\u201D': return true;
    default: return false;
  }
}

// Counts characters, not bytes, so accented letters do not lengthen a word.
std::size_t reading_letter_count(std::string_view token) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < token.size();)
    if (text::is_alphanumeric(text::next_char(token, pos))) ++n;
  return n;
}

bool reading_only_dashes(std::string_view token) {
  for (std::size_t pos = 0; pos < token.size();) {
    const char32_t c = text::next_char(token, pos);
    if (c != U'-' && c != U'\u2013' && c != U'\u2014') return false;
  }
  return !token.empty();
}

}  // namespace

bool has_alphanumeric(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();)
    if (text::is_alphanumeric(text::next_char(text, pos))) return true;
  return false;
}

// Walks back from the end until a character is not a closing one, and that one decides: a full
// stop followed by a quote and a bracket still gives 500 ms. A token of closing characters alone
// gives 0.
FilmTime trailing_pause(std::string_view token) {
  std::size_t pos = token.size();
  while (pos > 0) {
    std::size_t at = pos;
    const char32_t c = text::prev_char(token, at);
    if (!reading_is_closing(c)) {
      switch (c) {
        case U',': case U':': case U';': return std::chrono::milliseconds(250);
        case U'.': case U'!': case U'?': case U'\u2026': return std::chrono::milliseconds(500);
        default: return FilmTime{0};
      }
    }
    pos = at;
  }
  return FilmTime{0};
}

// At tempo 100, "Born, 1850 – Rome." starts its words at 0, 470 and 940 ms, the dash lighting with
// "Rome." at 940, and ends at 1160.
ReadingSchedule reading_schedule(std::string_view text, std::uint16_t tempo) {
  const std::int64_t pace = tempo == 0 ? 100 : tempo;
  ReadingSchedule out;
  std::vector<std::size_t> waiting;
  FilmTime current{0};
  FilmTime end{0};
  FilmTime pending{0};
  bool word_seen = false;
  for (std::string_view token : text::split_white_space(text)) {
    const std::size_t letters = reading_letter_count(token);
    if (letters > 0) {
      const FilmTime start = word_seen ? end + pending : current;
      for (std::size_t w : waiting) out.word_starts[w] = start;
      waiting.clear();
      out.word_starts.push_back(start);
      current = start;
      // 55 ms a letter with a floor of 220 ms, reached at four letters; nine letters take 495 ms.
      end = start + std::max<FilmTime>(std::chrono::milliseconds(55) * static_cast<std::int64_t>(letters),
                                       std::chrono::milliseconds(220));
      pending = trailing_pause(token);
      word_seen = true;
    } else {
      // Remembers the index; the start pushed here is a placeholder until the next word is known.
      waiting.push_back(out.word_starts.size());
      out.word_starts.push_back(current);
      // The longer pause wins instead of the sum: a comma followed by a dash waits 250 ms, not
      // 500. Symbols before the first word add no delay.
      if (word_seen)
        pending = std::max(pending, reading_only_dashes(token) ? FilmTime{std::chrono::milliseconds(250)}
                                                               : trailing_pause(token));
    }
  }
  // Tokens after the last word light with it; in a text without words all starts and the end are
  // 0.
  for (std::size_t w : waiting) out.word_starts[w] = current;
  for (FilmTime& s : out.word_starts) s = scale_film_time(s, 100, pace);
  out.end = scale_film_time(end, 100, pace);
  return out;
}

}  // namespace corvane::ui
