#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>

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
  // so that it falls at each place of an eight-byte word and of the
  // thirty-two bytes taken at once.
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
    for (std::size_t before = 0; before < 70; ++before) {
      for (std::size_t after : {0u, 1u, 7u, 8u, 9u, 17u, 31u, 32u, 33u}) {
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

// The first error as the rules of well-formed sequences give it, a byte at
// a time: the sequence's length from its first byte, the ranges its second
// byte may take (no overlong forms, surrogates or values past U+10FFFF), and
// how many bytes of it are well formed before the one that is not.
std::optional<Utf8Error> first_error_bytewise(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = byte(i);
    std::size_t len = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b < 0x80) len = 1;
    else if (b >= 0xC2 && b <= 0xDF) len = 2;
    else if (b == 0xE0) len = 3, low = 0xA0;
    else if (b >= 0xE1 && b <= 0xEC) len = 3;
    else if (b == 0xED) len = 3, high = 0x9F;
    else if (b >= 0xEE && b <= 0xEF) len = 3;
    else if (b == 0xF0) len = 4, low = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) len = 4;
    else if (b == 0xF4) len = 4, high = 0x8F;
    if (len == 0) return Utf8Error{i, 1};
    for (std::size_t k = 1; k < len; ++k) {
      if (i + k == s.size()) return Utf8Error{i, std::nullopt};
      const unsigned char c = byte(i + k);
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return Utf8Error{i, k};
    }
    i += len;
  }
  return std::nullopt;
}

TEST(TextUtf8, ErrorsInRandomTextsAreTheBytewiseRulesErrors) {
  // ASCII runs between pieces of every kind, well formed or not, so that
  // each falls anywhere in the runs read many bytes at once, alone or among
  // others (two-byte letters are read sixteen bytes at once too).
  const std::string pieces[] = {
      "\xC5\x84", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xEF\xBB\xBF",  // well formed
      "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xF0\x80\x80\x80",                        // overlong
      "\xED\xA0\x80", "\xED\xBF\xBF",                                                        // surrogates
      "\xF4\x90\x80\x80", "\xF5\x80", "\xFF",                                               // past U+10FFFF
      "\x80", "\xBF", "\xC5", "\xE2\x82", "\xF0\x9F\x98", "\xE2\x41", "\xC5\xC5",          // cut short
  };
  std::mt19937 rng(1335);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 30000; ++round) {
    std::string text;
    const std::size_t parts = pick(12);
    for (std::size_t p = 0; p <= parts; ++p) {
      // Long runs, and short ones that pack pieces together.
      text.append(pick(2) ? pick(80) : pick(3), "ax~\x7F\t"[pick(5)]);
      // Mostly well formed, so that a run often holds several pieces.
      if (pick(3) != 0) text += pieces[pick(5)];
      else if (pick(2) == 0) text += pieces[pick(std::size(pieces))];
    }
    const auto expected = first_error_bytewise(text);
    const auto found = find_utf8_error(text);
    ASSERT_EQ(found.has_value(), expected.has_value()) << round;
    if (!found) continue;
    EXPECT_EQ(found->valid_up_to, expected->valid_up_to) << round;
    EXPECT_EQ(found->error_len, expected->error_len) << round;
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

// The word-wise comparisons of texts against the plain ones, on
// texts of every size up to past the longest compared in words, differing
// at every place or not at all, sizes apart, bytes past ASCII and zeros.
TEST(TextBytes, SameBytesAndSharedStartAsComparedByteByByte) {
  std::size_t differ = 0, pairs = 0;
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string a;
    for (std::size_t k = 0; k < n; ++k) a.push_back(static_cast<char>(k % 3 == 2 ? 0 : 'a' + k % 26));
    if (n > 5) a[5] = '\xC3';
    for (std::size_t at = 0; at <= n; ++at)
      for (const std::size_t size : {n, n + 1, n > 0 ? n - 1 : 0}) {
        std::string b = a;
        if (at < n) b[at] = static_cast<char>(b[at] ^ 0x40);
        b.resize(size, 'q');
        std::size_t plain = 0;
        while (plain < std::min(a.size(), b.size()) && a[plain] == b[plain]) ++plain;
        for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
          ++pairs;
          differ += same_bytes(x, y) != (x == y) ? 1 : 0;
          differ += shared_start_size(x, y) != plain ? 1 : 0;
        }
      }
  }
  EXPECT_EQ(differ, 0u) << "of " << pairs;
}

// A piece's copy writes its bytes and nothing around them, at every
// length across the forms it takes (byte by byte, two words, two or four
// halves of a line, memcpy) and at every alignment.
TEST(TextBytes, CopyWritesExactlyThePiece) {
  std::string source(300, '\0');
  for (std::size_t k = 0; k < source.size(); ++k) source[k] = static_cast<char>('!' + k % 90);
  std::size_t wrong = 0;
  for (std::size_t n = 0; n <= 160; ++n)
    for (std::size_t from = 0; from < 8; ++from)
      for (std::size_t to = 0; to < 8; ++to) {
        std::string buffer(200, '~');
        copy_bytes(buffer.data() + 16 + to, std::string_view(source).substr(from, n));
        std::string expected(200, '~');
        expected.replace(16 + to, n, source, from, n);
        wrong += buffer != expected;
      }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace

}  // namespace text_test
