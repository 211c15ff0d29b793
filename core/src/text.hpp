#pragma once
// Unicode text services. Everything that needs case mapping, character
// properties, normalisation or UTF-8 checking calls this module, never
// <cctype> or ICU directly. Texts are UTF-8 in std::string; a "char" here
// is a Unicode scalar value.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace corvane::text {

// --- Character properties -------------------------------------------------
bool is_white_space(char32_t c);  // Unicode White_Space
bool is_alphabetic(char32_t c);   // Unicode Alphabetic
bool is_numeric(char32_t c);      // general category Nd, Nl or No
bool is_alphanumeric(char32_t c);
bool is_lowercase(char32_t c);    // Unicode Lowercase
bool is_uppercase(char32_t c);    // Unicode Uppercase
// "0".."9" only: the digits our stored forms (dates, ids, numbers) are written in.
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
// At least one character, and every one an ASCII digit.
inline bool all_ascii_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_ascii_digit(c)) return false;
  return true;
}
inline bool has_ascii_digit(std::string_view s) {
  for (char c : s)
    if (is_ascii_digit(c)) return true;
  return false;
}
// Equal when ASCII letters are compared without case (other bytes exactly).
inline bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// --- Walking UTF-8 ----------------------------------------------------------
// Decodes the scalar at byte offset `pos` of valid UTF-8 and moves `pos`
// past it. Invalid bytes decode as U+FFFD one byte at a time.
char32_t next_char(std::string_view s, std::size_t& pos);
// Decodes the scalar that ends at byte offset `pos` and moves `pos` to its start.
char32_t prev_char(std::string_view s, std::size_t& pos);
void append_char(std::string& out, char32_t c);
std::string from_char(char32_t c);
std::u32string to_u32(std::string_view s);
std::string from_u32(std::u32string_view s);

// Number of scalar values.
std::size_t char_count(std::string_view s);
// The first `n` scalar values (the whole text when it is shorter).
std::string_view take_chars(std::string_view s, std::size_t n);
// Everything after the first `n` scalar values.
std::string_view skip_chars(std::string_view s, std::size_t n);
// Byte offset of the n-th scalar (s.size() when past the end).
std::size_t byte_offset_of_char(std::string_view s, std::size_t n);

// --- White space ------------------------------------------------------------
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
inline std::string_view trim(std::string_view s) {
  // Most texts start and end with printable ASCII: nothing to trim.
  if (!s.empty()) {
    auto first = static_cast<unsigned char>(s.front()), last = static_cast<unsigned char>(s.back());
    if (first > 0x20 && first < 0x80 && last > 0x20 && last < 0x80) return s;
  }
  return trim_end(trim_start(s));
}
// Pieces between runs of white space; no empty pieces.
std::vector<std::string_view> split_white_space(std::string_view s);
bool is_blank(std::string_view s);  // empty or only white space
// A text that is missing counts as blank too.
inline bool absent_or_blank(const std::optional<std::string>& s) { return !s || is_blank(*s); }
// The same for any other optional text (the records' compact ones).
template <class OptionalString>
  requires requires(const OptionalString& s) {
    !s;
    is_blank(*s);
  }
bool absent_or_blank(const OptionalString& s) {
  return !s || is_blank(*s);
}
// The text, or nothing when it is absent or blank.
inline std::optional<std::string> unless_blank(std::optional<std::string> s) {
  if (absent_or_blank(s)) return std::nullopt;
  return s;
}

// --- Case and normalisation --------------------------------------------------
// Full case mapping, language independent.
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);
// One character mapped on its own, without context (may give several chars).
std::string char_to_lower(char32_t c);
std::string char_to_upper(char32_t c);
// Compatibility decomposition with canonical ordering.
std::string nfkd(std::string_view s);
// Canonical decomposition (NFD).
std::string nfd(std::string_view s);
// Canonical composition (NFC).
std::string nfc(std::string_view s);
// Combining marks (general category Mn, Mc or Me).
bool is_combining_mark(char32_t c);

// The text in double quotes for log lines and debug forms: quotes and
// backslashes escaped, line feed, carriage return and tab as \n \r \t,
// other control characters (C0, DEL, C1) as \u{hex}.
std::string debug_quoted(std::string_view s);

// --- UTF-8 validation ---------------------------------------------------------
struct Utf8Error {
  std::size_t valid_up_to = 0;               // bytes before the first bad byte
  std::optional<std::size_t> error_len;       // absent: the data ends inside a sequence
  // "invalid utf-8 sequence of {} bytes from index {}" or
  // "incomplete utf-8 byte sequence from index {}".
  std::string message() const;
};

// The first problem in `bytes`, or nothing when they are valid UTF-8.
std::optional<Utf8Error> find_utf8_error(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
// Strict decoding: the text itself, or the error's message.
Result<std::string> decode_utf8(std::string_view bytes);
// Lossy decoding: each maximal invalid subpart becomes one U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);
// Drops one leading byte-order mark EF BB BF.
std::string_view strip_bom(std::string_view bytes);

// --- Other character sets -------------------------------------------------------
// Strict decoding with the ICU converter named `charset` ("UTF-16LE",
// "windows-1252", ...): the text, or an error at the first byte sequence the
// set cannot map or that the bytes end inside. A byte-order mark is kept as
// U+FEFF. An unknown name is an error too.
Result<std::string> decode_charset(std::string_view bytes, const char* charset);

// --- Bytes -----------------------------------------------------------------
// How many bytes `a` and `b` share from their starts (std::mismatch's
// count), compared eight at a time, the last word overlapping those before:
// sorted paths, index rows and neighbouring stems share long starts.
[[gnu::always_inline]] inline std::size_t shared_start_size(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  auto differ = [&](std::size_t k) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + k, 8);
    std::memcpy(&y, b.data() + k, 8);
    return x ^ y;
  };
  auto first = [](std::uint64_t bits) {
    if constexpr (std::endian::native == std::endian::little) return static_cast<std::size_t>(std::countr_zero(bits) / 8);
    return static_cast<std::size_t>(std::countl_zero(bits) / 8);
  };
  if (n >= 8) {
    std::size_t k = 0;
    for (; k + 8 < n; k += 8)
      if (const std::uint64_t bits = differ(k)) return k + first(bits);
    if (const std::uint64_t bits = differ(n - 8)) return n - 8 + first(bits);
    return n;
  }
  std::size_t k = 0;
  while (k < n && a[k] == b[k]) ++k;
  return k;
}

// Whether `a` and `b` hold the same bytes: names, dates and stems are a
// dozen bytes or so, compared in two overlapping words rather than through
// a call; only long ones go to memcmp.
[[gnu::always_inline]] inline bool same_bytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  auto same = [](const char* x, const char* y, auto word) {
    auto other = word;
    std::memcpy(&word, x, sizeof word);
    std::memcpy(&other, y, sizeof other);
    return word == other;
  };
  if (n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
  if (n >= 8)
    return same(a.data(), b.data(), std::uint64_t{}) && same(a.data() + n - 8, b.data() + n - 8, std::uint64_t{});
  if (n >= 4)
    return same(a.data(), b.data(), std::uint32_t{}) && same(a.data() + n - 4, b.data() + n - 4, std::uint32_t{});
  for (std::size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}

// Whether `a` and `b` (optional texts, or pointers to texts) are both
// unset or hold the same bytes, by same_bytes.
template <class Optional>
[[gnu::always_inline]] inline bool same_bytes_or_unset(const Optional& a, const Optional& b) {
  return a ? b && same_bytes(*a, *b) : !b;
}

// `piece` copied to `to` (the ranges apart): most pieces (page texts,
// numbered titles) are a few dozen bytes, copied here in two or four
// overlapping moves rather than through a call; only long ones go to
// memcpy. Every form writes exactly the piece's bytes.
[[gnu::always_inline]] inline void copy_bytes(char* to, std::string_view piece) {
  const char* from = piece.data();
  const std::size_t n = piece.size();
  auto move = [](char* to, const char* from, auto word) {
    std::memcpy(&word, from, sizeof word);
    std::memcpy(to, &word, sizeof word);
  };
  struct Sixteen {
    char bytes[16];
  };
  if (n > 64) {
    std::memcpy(to, from, n);
  } else if (n > 32) {
    move(to, from, Sixteen{});
    move(to + 16, from + 16, Sixteen{});
    move(to + n - 32, from + n - 32, Sixteen{});
    move(to + n - 16, from + n - 16, Sixteen{});
  } else if (n > 16) {
    move(to, from, Sixteen{});
    move(to + n - 16, from + n - 16, Sixteen{});
  } else if (n >= 8) {
    move(to, from, std::uint64_t{});
    move(to + n - 8, from + n - 8, std::uint64_t{});
  } else if (n >= 4) {
    move(to, from, std::uint32_t{});
    move(to + n - 4, from + n - 4, std::uint32_t{});
  } else {
    for (std::size_t k = 0; k < n; ++k) to[k] = from[k];
  }
}

}  // namespace corvane::text
