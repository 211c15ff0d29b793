/*
 * Handles UTF-8 text for the rest of the program: reading and writing single characters, trimming,
 * splitting, case, normalisation, validation and decoding from other character sets. Validity
 * rests on step_at, which judges the bytes at one position; next_char, the error search and the
 * lossy decoder all build on it. Character classes, normal forms, non-ASCII case changes and
 * foreign charsets go through ICU. Functions that return a string_view point into their argument,
 * so that text must outlive the result. Malformed bytes read as U+FFFD when walking characters,
 * whereas the strict decoders fail on them.
 */
#include "text.hpp"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

namespace corvane::text {

namespace {

bool is_cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid sequence at `i`, or the error for it (maximal subpart
// rule: error_len counts the bytes that could still start a valid sequence).
struct Step {
  // Zero means that no valid sequence starts here; one of the two fields below then tells why.
  std::size_t len = 0;
  std::optional<std::size_t> error_len;  // set when invalid
  bool incomplete = false;
};

// The position must lie inside the text, as the first byte is read unchecked. Besides the length,
// the lead byte fixes the range of the second byte, and that is where overlong forms, surrogates
// and values past U+10FFFF are refused.
Step step_at(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = s.size() - i;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  if (b < 0x80) return {1, std::nullopt, false};
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) {
    need = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 3;
    // After E0 a second byte below A0 would be overlong, and after ED one above 9F would encode a
    // surrogate.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 4;
    // The same for four bytes: F0 needs at least 90 to avoid an overlong form, and F4 at most 8F
    // to stay within U+10FFFF.
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return {0, 1, false};
  }
  // Incomplete means that the text ended while all bytes so far were good, so more input could
  // still complete the sequence.
  if (n < 2) return {0, std::nullopt, true};
  if (at(1) < lo || at(1) > hi) return {0, 1, false};
  for (std::size_t k = 2; k < need; ++k) {
    if (n <= k) return {0, std::nullopt, true};
    // The k bytes before the bad one form the error: for E2 82 41 the test fails at k = 2, and 41
    // is left to be read as a character of its own.
    if (!is_cont(at(k))) return {0, k, false};
  }
  return {need, std::nullopt, false};
}

icu::UnicodeString to_icu(std::string_view s) {
  // ICU counts in 32 bits, so the text must be shorter than 2 GiB; malformed bytes turn into
  // U+FFFD here.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string from_icu(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace

bool is_white_space(char32_t c) {
  // ASCII white space is TAB..CR and SPACE; ICU only for the rest.
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}
bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }
// Wider than the digits 0 to 9: letter numbers such as Roman numeral signs and other numbers such
// as fractions count too.
bool is_numeric(char32_t c) {
  auto t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}
bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }
bool is_lowercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }
bool is_uppercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }
bool is_combining_mark(char32_t c) {
  auto t = u_charType(static_cast<UChar32>(c));
  return t == U_NON_SPACING_MARK || t == U_COMBINING_SPACING_MARK || t == U_ENCLOSING_MARK;
}

// Reads the character at pos and moves pos past it; pos must be inside the text. A malformed spot
// consumes one byte, so loops over it always advance. That yields one U+FFFD per bad byte, while
// decode_utf8_lossy writes one per broken sequence: E2 82 41 gives two here and one there.
char32_t next_char(std::string_view s, std::size_t& pos) {
  Step st = step_at(s, pos);
  if (st.len == 0) {
    ++pos;
    return 0xFFFD;
  }
  auto b0 = static_cast<unsigned char>(s[pos]);
  char32_t c;
  switch (st.len) {
    case 1: c = b0; break;
    case 2: c = (b0 & 0x1F); break;
    case 3: c = (b0 & 0x0F); break;
    default: c = (b0 & 0x07); break;
  }
  // The lead byte keeps its payload bits and each continuation adds six: C3 A9 starts as 3, and 3
  // shifted by six with 29 hex added is E9, the letter é.
  for (std::size_t k = 1; k < st.len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[pos + k]) & 0x3F);
  pos += st.len;
  return c;
}

// The mirror of next_char: it backs up over at most four bytes to a possible lead byte and reads
// forward from there. At the start of the text it returns 0 and leaves pos alone.
char32_t prev_char(std::string_view s, std::size_t& pos) {
  if (pos == 0) return 0;
  std::size_t start = pos - 1;
  while (start > 0 && pos - start < 4 && is_cont(static_cast<unsigned char>(s[start]))) --start;
  std::size_t p = start;
  char32_t c = next_char(s, p);
  // Reading forward must end exactly where it began. For the letter A followed by a stray 82 it
  // ends after the A, so only the stray byte is given up, as U+FFFD.
  if (p != pos) {  // not one clean sequence: step back a single byte
    pos -= 1;
    return 0xFFFD;
  }
  pos = start;
  return c;
}

void append_char(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // Surrogates have no valid UTF-8 form, so the replacement character is written and the output
    // stays valid.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // The nested call takes the three-byte branch, so it goes no deeper.
    append_char(out, 0xFFFD);
  }
}

std::string from_char(char32_t c) {
  std::string s;
  append_char(s, c);
  return s;
}

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  // A character takes at least one byte, so the byte count is enough room.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(next_char(s, i));
  return out;
}

std::string from_u32(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_char(out, c);
  return out;
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    next_char(s, i);
    ++n;
  }
  return n;
}

// A count beyond the end stops at the size of the text, which keeps the substr calls of take_chars
// and skip_chars in range.
std::size_t byte_offset_of_char(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  while (n > 0 && i < s.size()) {
    next_char(s, i);
    --n;
  }
  return i;
}

std::string_view take_chars(std::string_view s, std::size_t n) { return s.substr(0, byte_offset_of_char(s, n)); }
std::string_view skip_chars(std::string_view s, std::size_t n) { return s.substr(byte_offset_of_char(s, n)); }

std::string_view trim_start(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (!is_white_space(b)) break;
      ++i;
      continue;
    }
    std::size_t p = i;
    // Malformed bytes read as U+FFFD, which is not white space, so trimming stops at them and
    // never removes them.
    if (!is_white_space(next_char(s, p))) break;
    i = p;
  }
  return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    auto b = static_cast<unsigned char>(s[end - 1]);
    if (b < 0x80) {
      if (!is_white_space(b)) break;
      --end;
      continue;
    }
    // A byte above 7F may be the tail of a longer character, so it has to be read backwards as a
    // whole.
    std::size_t p = end;
    if (!is_white_space(prev_char(s, p))) break;
    end = p;
  }
  return s.substr(0, end);
}

bool is_blank(std::string_view s) { return trim_start(s).empty(); }

std::vector<std::string_view> split_white_space(std::string_view s) {
  std::vector<std::string_view> parts;
  // start is npos between words and otherwise the offset where the current word began, so runs of
  // white space yield no empty parts.
  std::size_t i = 0, start = std::string_view::npos;
  while (i < s.size()) {
    std::size_t p = i;
    bool ws = is_white_space(next_char(s, p));
    if (ws && start != std::string_view::npos) {
      parts.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!ws && start == std::string_view::npos) {
      start = i;
    }
    i = p;
  }
  // A word that reaches the end of the text has no white space after it to close it.
  if (start != std::string_view::npos) parts.push_back(s.substr(start));
  return parts;
}

std::string to_lower(std::string_view s) {
  // Plain ASCII is by far the common case and needs no ICU round trip.
  bool ascii = true;
  for (char ch : s) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) {
    std::string out(s);
    for (char& ch : out)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
  }
  auto u = to_icu(s);
  u.toLower(icu::Locale::getRoot());
  return from_icu(u);
}

std::string to_upper(std::string_view s) {
  bool ascii = true;
  for (char ch : s) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) {
    std::string out(s);
    for (char& ch : out)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return out;
  }
  // The text may grow here, as ß becomes SS, so lengths and offsets of the input do not carry
  // over.
  auto u = to_icu(s);
  u.toUpper(icu::Locale::getRoot());
  return from_icu(u);
}

std::string char_to_lower(char32_t c) {
  // A lone character has no neighbours, so context-dependent rules
  // (final sigma) cannot fire.
  icu::UnicodeString u(static_cast<UChar32>(c));
  u.toLower(icu::Locale::getRoot());
  return from_icu(u);
}

std::string char_to_upper(char32_t c) {
  icu::UnicodeString u(static_cast<UChar32>(c));
  u.toUpper(icu::Locale::getRoot());
  return from_icu(u);
}

namespace {

// `s` through one of ICU's normalisers; a copy of `s` when ICU fails.
std::string normalized(std::string_view s, const icu::Normalizer2* (*instance)(UErrorCode&)) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns the normaliser and shares it, so it must not be deleted.
  const icu::Normalizer2* n = instance(status);
  if (U_FAILURE(status)) return std::string(s);
  auto out = n->normalize(to_icu(s), status);
  if (U_FAILURE(status)) return std::string(s);
  return from_icu(out);
}

}  // namespace

std::string nfkd(std::string_view s) { return normalized(s, &icu::Normalizer2::getNFKDInstance); }

std::string nfd(std::string_view s) { return normalized(s, &icu::Normalizer2::getNFDInstance); }

std::string nfc(std::string_view s) { return normalized(s, &icu::Normalizer2::getNFCInstance); }

std::string Utf8Error::message() const {
  // error_len is set when a wrong byte was met and empty when the input merely stopped too soon.
  if (error_len) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error_len, valid_up_to);
  return fmt::format("incomplete utf-8 byte sequence from index {}", valid_up_to);
}

#if defined(__SSE2__)
namespace {

// True when sixteen bytes are ASCII and whole two-byte sequences (C2-DF,
// then 80-BF) only, none cut by the sixteen's end. As signed bytes the
// first bytes are -62..-33 and the continuations below -64.
inline bool whole_two_byte_sequences(__m128i v) {
  // One bit per byte for the bytes of 80 and above; the two masks below sort these into lead and
  // continuation bytes.
  const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
  const auto first = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32)))));
  const auto next = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))));
  // Every high byte must be one of the two kinds, and the continuations must sit exactly one place
  // after the leads. With é at bytes 3 and 4 the masks are 08 and 10, which fit. A lead in byte 15
  // shifts out to bit 16, which the other mask cannot have, so a cut sequence fails.
  return (first | next) == high && next == first << 1;
}

}  // namespace
#endif

// Finds the first error, or nothing when all is valid, as empty input is. The fast paths only skip
// bytes already proven good and always stop at the start of a character, so step_at never begins
// in the middle of one.
std::optional<Utf8Error> find_utf8_error(std::string_view bytes) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs of ASCII, eight bytes at a time; a word with a high bit goes
    // straight to its first such byte (on little-endian machines; the byte
    // loop below finds it otherwise, and takes the last few bytes).
#if defined(__SSE2__)
    // Thirty-two at a time first: a byte's high bit is its sign, so one
    // mask of two loads tells a run of ASCII; a half holding only whole
    // two-byte sequences (the Latin letters with marks of most names) is
    // taken at once too. Anything else goes to the loops below.
    while (i + 32 <= n) {
      const char* p = bytes.data() + i;
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      if (_mm_movemask_epi8(_mm_or_si128(a, b)) == 0) {
        i += 32;
        continue;
      }
      if (!whole_two_byte_sequences(a)) break;
      // This half is accepted before the other is tested, so a break below leaves i at the start
      // of the second half, which is a character boundary.
      i += 16;
      if (!whole_two_byte_sequences(b)) break;
      i += 16;
    }
#endif
    while (i + 8 <= n) {
      std::uint64_t word;
      // Copying lets the word be read from any address, aligned or not.
      std::memcpy(&word, bytes.data() + i, 8);
      if (std::uint64_t high = word & kHigh) {
        // On a little-endian machine the lowest set bit belongs to the earliest byte: a first high
        // byte at offset 2 sets bit 23, and 23 / 8 is 2.
        if constexpr (std::endian::native == std::endian::little)
          i += static_cast<std::size_t>(std::countr_zero(high)) / 8;
        break;
      }
      i += 8;
    }
    while (i < n && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    if (i >= n) break;
    // Two-byte sequences (Latin letters with marks) without the general step.
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0xC2 && b <= 0xDF && i + 1 < n && is_cont(static_cast<unsigned char>(bytes[i + 1]))) {
      i += 2;
      continue;
    }
    Step st = step_at(bytes, i);
    // All bytes before i have been checked, so i is also the length of the valid part.
    if (st.len == 0) return Utf8Error{i, st.incomplete ? std::nullopt : st.error_len};
    i += st.len;
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view bytes) { return !find_utf8_error(bytes).has_value(); }

Result<std::string> decode_utf8(std::string_view bytes) {
  if (auto err = find_utf8_error(bytes)) return fail(err->message());
  return std::string(bytes);
}

Result<std::string> decode_charset(std::string_view bytes, const char* charset) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(charset, &status);
  if (U_FAILURE(status)) return fail(fmt::format("no converter for {}", charset));
  // Makes the converter stop at bytes it cannot map instead of putting a substitute in. ICU calls
  // do nothing once status holds a failure, so the one check after the conversion covers this call
  // too.
  ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // At most one UTF-16 unit per byte for every set we read.
  std::u16string units(bytes.size() + 1, u'\0');
  int32_t length = ucnv_toUChars(conv, units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                                 static_cast<int32_t>(bytes.size()), &status);
  // Closed before the status is looked at, so the failing path releases the converter as well.
  ucnv_close(conv);
  if (U_FAILURE(status)) return fail(fmt::format("{} cannot decode the bytes: {}", charset, u_errorName(status)));
  std::string out;
  // This string borrows the buffer without copying it, and false tells ICU not to count on a
  // terminating zero; units must live until the conversion is done.
  icu::UnicodeString(false, units.data(), length).toUTF8String(out);
  return out;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    Step st = step_at(bytes, i);
    if (st.len > 0) {
      out.append(bytes.substr(i, st.len));
      i += st.len;
    } else if (st.incomplete) {
      append_char(out, 0xFFFD);
      // An incomplete sequence reaches to the end of the input, so one replacement character
      // stands for all of it.
      break;
    } else {
      append_char(out, 0xFFFD);
      // error_len is set in this branch, since step_at leaves it empty only for valid or
      // incomplete input. Skipping just the broken part lets the next byte start afresh.
      i += *st.error_len;
    }
  }
  return out;
}

std::string_view strip_bom(std::string_view bytes) {
  // Only one mark at the very start is taken off; a second one stays as text.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return bytes.substr(3);
  return bytes;
}

std::string debug_quoted(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = next_char(s, i);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        else append_char(out, c);
    }
  }
  out += '"';
  return out;
}

}  // namespace corvane::text
