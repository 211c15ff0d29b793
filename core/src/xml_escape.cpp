/*
 * Copies text into XML, replacing markup characters with entities, and bytes or characters XML
 * cannot hold with U+FFFD. Unchanged stretches are appended as whole runs between replacements.
 */
#include "xml_escape.hpp"

#include <cstdint>

namespace corvane {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at `i`, or 0 for a byte
// that is not UTF-8 (overlong, a surrogate, past U+10FFFF, a lone
// continuation); `forbidden` tells U+FFFE and U+FFFF, which XML refuses.
std::size_t xml_char_length(std::string_view t, std::size_t i, bool& forbidden) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char c = b(i);
  std::size_t n = 0;
  std::uint32_t cp = 0;
  // C0 and C1 could only start overlong forms, and nothing above F4 stays within U+10FFFF. E2 82
  // AC starts with cp 2 and grows to 0x82, then 0x20AC.
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  if (i + n > t.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  forbidden = cp == 0xFFFE || cp == 0xFFFF;
  return n;
}

}  // namespace

// `text` must not view `out`, which may reallocate while growing.
void append_xml_escaped(std::string& out, std::string_view text, bool quotes) {
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::string_view entity;
    std::size_t length = 1;
    if (c >= 0x80) {
      bool forbidden = false;
      length = xml_char_length(text, i, forbidden);
      if (length && !forbidden) {
        i += length;
        continue;
      }
      // Only one byte is skipped, so a cut-off E2 82 becomes two U+FFFD, while a forbidden EF BF
      // BE becomes one.
      if (!length) length = 1;
      entity = kReplacement;
    } else {
      switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"':
          if (quotes) entity = "&quot;";
          break;
        case '\'':
          if (quotes) entity = "&#39;";
          break;
        case '\t':
        case '\n':
        case '\r': break;
        default:
          if (c < 0x20) entity = kReplacement;  // control characters XML 1.0 forbids
          break;
      }
      if (entity.empty()) {
        ++i;
        continue;
      }
    }
    // Flushes the pending run from start to i: for "a<b" this appends "a", then "&lt;", and "b"
    // follows after the loop.
    out.append(text.substr(start, i - start));
    out.append(entity);
    i += length;
    start = i;
  }
  out.append(text.substr(start));
}

std::string xml_escape(std::string_view text) {
  std::string out;
  // Enough when nothing is replaced; replacements can make the string grow further.
  out.reserve(text.size());
  append_xml_escaped(out, text);
  return out;
}

}  // namespace corvane
