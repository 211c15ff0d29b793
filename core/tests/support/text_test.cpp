#include <gtest/gtest.h>

#include "text.hpp"

namespace text_test {

namespace {

using namespace corvane::text;

struct Utf8Case {
  std::string bytes;
  std::string expected;  // empty: valid
};

TEST(TextUtf8, StrictDecodingReportsFirstBadSequence) {
  const Utf8Case cases[] = {
      {"", ""},
      {"plain ascii", ""},
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA", ""},  // Łódź
      {"\xEF\xBB\x41", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"\xE9\x41", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"ab\xE9", "incomplete utf-8 byte sequence from index 2"},
      {"\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0"},
      {"x\xF0\x9F\x98\x41", "invalid utf-8 sequence of 3 bytes from index 1"},
      {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"},   // overlong
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // > U+10FFFF
      {"ok\xFF", "invalid utf-8 sequence of 1 bytes from index 2"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_utf8(c.bytes);
    if (c.expected.empty()) {
      ASSERT_TRUE(decoded.has_value()) << c.bytes;
      EXPECT_EQ(*decoded, c.bytes);
    } else {
      ASSERT_FALSE(decoded.has_value()) << c.expected;
      EXPECT_EQ(decoded.error().message, c.expected);
    }
  }
}

TEST(TextUtf8, ErrorsFoundWhereverTheyStandInALongText) {
  // ASCII runs of every length before and after the sequence under test,
  // so that it falls at each place of an eight-byte word.
  struct Case {
    std::string bytes;
    std::optional<std::size_t> error_len;  // nothing: valid
  };
  const Case cases[] = {
      {"\xC5\x84", std::nullopt},      {"\xC2\x80", std::nullopt},     {"\xDF\xBF", std::nullopt},
      {"\xE2\x82\xAC", std::nullopt},  {"\xF0\x9F\x98\x80", std::nullopt},
      {"\xC0\x80", 1u},                {"\xC1\xBF", 1u},               {"\xC5\x41", 1u},
      {"\xC5\xC5", 1u},                {"\x80", 1u},                   {"\xFF", 1u},
      {"\xED\xA0\x80", 1u},            {"\xE2\x82\x41", 2u},
  };
  for (const auto& c : cases) {
    for (std::size_t before = 0; before < 20; ++before) {
      for (std::size_t after : {0u, 1u, 7u, 8u, 9u, 17u}) {
        std::string text = std::string(before, 'a') + c.bytes + std::string(after, 'b');
        auto err = find_utf8_error(text);
        if (!c.error_len) {
          EXPECT_FALSE(err) << before << " " << after;
          continue;
        }
        ASSERT_TRUE(err) << before << " " << after;
        EXPECT_EQ(err->valid_up_to, before);
        EXPECT_EQ(err->error_len, c.error_len);
      }
      // Cut short at the end of the text.
      if (c.bytes.size() > 1 && !c.error_len) {
        auto err = find_utf8_error(std::string(before, 'a') + c.bytes.substr(0, 1));
        ASSERT_TRUE(err);
        EXPECT_EQ(err->valid_up_to, before);
        EXPECT_FALSE(err->error_len);
      }
    }
  }
}

TEST(TextWhiteSpace, TrimWithPrintableOrOtherEnds) {
  EXPECT_EQ(trim("abc"), "abc");
  EXPECT_EQ(trim("a"), "a");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("~"), "~");
  EXPECT_EQ(trim("a\x7F"), "a\x7F");
  EXPECT_EQ(trim("\x01" "a"), "\x01" "a");
  EXPECT_EQ(trim(" a"), "a");
  EXPECT_EQ(trim("a\n"), "a");
  EXPECT_EQ(trim("\xC5\x84 "), "\xC5\x84");
  EXPECT_EQ(trim("a\xC2\xA0"), "a");
  EXPECT_EQ(trim("\xE3\x80\x80z"), "z");
}

TEST(TextUtf8, LossyDecodingReplacesEachMaximalSubpart) {
  EXPECT_EQ(decode_utf8_lossy("a\xEF\xBB\x41"), "a\xEF\xBF\xBD" "A");
  EXPECT_EQ(decode_utf8_lossy("\xE9\x41\xE9"), "\xEF\xBF\xBD" "A" "\xEF\xBF\xBD");
  EXPECT_EQ(decode_utf8_lossy("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

TEST(TextWhiteSpace, TrimAndSplitUseUnicodeWhiteSpace) {
  // U+00A0 no-break space and U+3000 ideographic space are White_Space.
  EXPECT_EQ(trim("\xC2\xA0 abc\t\xE3\x80\x80"), "abc");
  EXPECT_EQ(trim_start("  a b "), "a b ");
  EXPECT_EQ(trim_end("  a b "), "  a b");
  EXPECT_EQ(trim(" \n "), "");
  auto parts = split_white_space(" ok\xC2\xA0 tak\u2003yes ");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], "ok");
  EXPECT_EQ(parts[1], "tak");
  EXPECT_EQ(parts[2], "yes");
  // U+200B zero width space is not White_Space.
  EXPECT_EQ(trim("\u200Bx"), "\u200Bx");
}

TEST(TextCase, FullMappingAndPerCharacter) {
  EXPECT_EQ(to_lower("ŁÓDŹ Straße"), "łódź straße");
  EXPECT_EQ(to_upper("straße"), "STRASSE");
  EXPECT_EQ(to_lower("\u0130"), "i\u0307");
  EXPECT_EQ(char_to_upper(U'ß'), "SS");
  EXPECT_EQ(char_to_lower(U'Σ'), "σ");
  EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");  // final sigma in context
}

TEST(TextProperties, AlphabeticNumericAndCounting) {
  EXPECT_TRUE(is_alphabetic(U'ż'));
  EXPECT_FALSE(is_alphabetic(U'1'));
  EXPECT_TRUE(is_numeric(U'1'));
  EXPECT_TRUE(is_numeric(U'Ⅻ'));  // Nl
  EXPECT_TRUE(is_numeric(U'½'));  // No
  EXPECT_FALSE(is_numeric(U'x'));
  EXPECT_EQ(char_count("żółw"), 4u);
  EXPECT_EQ(take_chars("żółw", 2), "żó");
  EXPECT_EQ(skip_chars("żółw", 3), "w");
  EXPECT_EQ(take_chars("ab", 9), "ab");
  EXPECT_EQ(nfkd("é"), "e\u0301");
  EXPECT_EQ(nfkd("ﬁ"), "fi");
  EXPECT_EQ(strip_bom("\xEF\xBB\xBFx"), "x");
}

}  // namespace

}  // namespace text_test
