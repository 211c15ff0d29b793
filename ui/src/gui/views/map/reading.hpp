#pragma once
// The reading pace of caption cards: when each word of a card starts being
// read and when the reading ends, at a reading tempo in percent. The film
// holds a card that long; read-along lights the words at their starts.
#include <string_view>
#include <vector>

#include "gui/views/map/legacy.hpp"

namespace corvane::ui {

struct ReadingSchedule {
  // One start per white-space separated token, in text order, from the
  // moment the card is shown; a token without letters or digits lights
  // with the word after it (or the last word).
  std::vector<FilmTime> word_starts;
  // When the last word has been read (its trailing pause not counted).
  FilmTime end{0};
  bool operator==(const ReadingSchedule&) const = default;
};

// A tempo of 0 (only a hand-edited settings file can hold it) reads as 100.
ReadingSchedule reading_schedule(std::string_view text, std::uint16_t tempo);
// At least one letter or digit (Unicode Alphabetic or Numeric).
bool has_alphanumeric(std::string_view text);
// The pause a token's closing punctuation asks for, closing quotes and
// brackets skipped: 250 ms after , : ; and 500 ms after . ! ? …
FilmTime trailing_pause(std::string_view token);

}  // namespace corvane::ui
