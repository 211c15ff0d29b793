// The reading pace of caption cards.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "gui/views/map/reading.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

std::vector<FilmTime> reading_ms(std::initializer_list<std::int64_t> ms) {
  std::vector<FilmTime> out;
  for (std::int64_t m : ms) out.push_back(milliseconds(m));
  return out;
}

TEST(MapReading, ScheduleTable) {
  struct Case {
    const char* text;
    std::uint16_t tempo;
    std::vector<FilmTime> starts;
    FilmTime end;
  } cases[] = {
      {"", 100, {}, nanoseconds(0)},
      {" \t\n ", 100, {}, nanoseconds(0)},
      {"Hello, world.", 100, reading_ms({0, 525}), milliseconds(800)},
      {"Hello, world.", 200, {nanoseconds(0), nanoseconds(262500000)}, milliseconds(400)},
      {"Hello, world.", 50, reading_ms({0, 1050}), milliseconds(1600)},
      {"Hello, world.", 0, reading_ms({0, 525}), milliseconds(800)},  // 0 reads as 100
      {"a", 100, reading_ms({0}), milliseconds(220)},
      {"abcd", 100, reading_ms({0}), milliseconds(220)},
      {"abcdef", 100, reading_ms({0}), milliseconds(330)},
      {"1850", 100, reading_ms({0}), milliseconds(220)},
      {"born 18500", 100, reading_ms({0, 220}), milliseconds(495)},
      // A closing quote after the full stop does not hide it.
      {"Stop.\" Go", 100, reading_ms({0, 720}), milliseconds(940)},
      // A lone dash pauses 250 ms and lights with the next word.
      {"one - two", 100, reading_ms({0, 470, 470}), milliseconds(690)},
      {"one \u2014 two", 100, reading_ms({0, 470, 470}), milliseconds(690)},
      // Before the first word: lights with it, no pause.
      {"\u2014 one", 100, reading_ms({0, 0}), milliseconds(220)},
      // Several in a row keep the largest pause, not the sum.
      {"one - ... two", 100, reading_ms({0, 720, 720, 720}), milliseconds(940)},
      // After the last word: lights with it, never lengthens the end.
      {"one two ...", 100, reading_ms({0, 220, 220}), milliseconds(440)},
      {"\u00e9t\u00e9 \u5927", 100, reading_ms({0, 220}), milliseconds(440)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" @" << c.tempo);
    const ReadingSchedule s = reading_schedule(c.text, c.tempo);
    EXPECT_EQ(s.word_starts, c.starts);
    EXPECT_EQ(s.end, c.end);
  }
}

TEST(MapReading, TrailingPauseAndLetters) {
  struct Case {
    const char* token;
    std::int64_t ms;
  } cases[] = {
      {"word", 0},    {"word,", 250}, {"word:", 250},      {"word;", 250},      {"word.", 500},
      {"word!", 500}, {"word?", 500}, {"word\u2026", 500}, {"word.\u201D", 500}, {"(word,)", 250},
      {"\"\u00BB", 0}, {"", 0},       {"word.'\")]", 500}, {"word-", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(trailing_pause(c.token), milliseconds(c.ms));
  }
  EXPECT_TRUE(has_alphanumeric("-a-"));
  EXPECT_TRUE(has_alphanumeric("\u0664"));  // an Arabic-Indic digit
  EXPECT_FALSE(has_alphanumeric("\u2014 ... \""));
  EXPECT_FALSE(has_alphanumeric(""));
}

}  // namespace
}  // namespace corvane::ui
