#include "importer/gedcom/import_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "i18n/text_args.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// MARC-8 Extended Latin (ANSEL), bytes 0x80..0xFF; 0 where the set has no
// character (the byte then stands for the code point of its number).
constexpr std::array<char32_t, 128> ansel_high = [] {
  std::array<char32_t, 128> t{};
  auto set = [&t](unsigned byte, char32_t c) { t[byte - 0x80] = c; };
  // The GEDCOM form of the set differs from MARC-8 in four codes.
  set(0x88, 0x0098);  // start of string (non-sorting characters)
  set(0x89, 0x009C);  // string terminator
  set(0x8D, 0x200D);  // zero width joiner
  set(0x8E, 0x200C);  // zero width non-joiner
  constexpr char32_t spacing_a0[] = {0,      0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9,
                                     0x00B7, 0x266D, 0x00AE, 0x00B1, 0x01A0, 0x01AF, 0x02BC, 0,
                                     0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA,
                                     0x0131, 0x00A3, 0x00F0, 0,      0x01A1, 0x01B0, 0,      0,
                                     0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1, 0x00DF,
                                     0x20AC};
  for (unsigned i = 0; i < std::size(spacing_a0); ++i) {
    if (spacing_a0[i] != 0) set(0xA0 + i, spacing_a0[i]);
  }
  set(0xCF, 0x00DF);  // a second sharp s that older files use
  constexpr char32_t combining_e0[] = {0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307,
                                       0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310,
                                       0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326,
                                       0x031C, 0x032E, 0xFE22, 0xFE23};
  for (unsigned i = 0; i < std::size(combining_e0); ++i) set(0xE0 + i, combining_e0[i]);
  set(0xEB, 0x0361);  // double inverted breve (the ligature)
  set(0xFA, 0x0360);  // double tilde
  set(0xFC, 0x200D);
  set(0xFD, 0x200C);
  set(0xFE, 0x0313);  // comma above
  return t;
}();

bool is_ansel_diacritic(unsigned char b) { return (b >= 0xE0 && b <= 0xFB) || b == 0xFE; }

// The length of the line break and the "n CONC " lead-in at `at` when the
// line that follows is a CONC line, or 0. Such a line continues the text
// without a break, so a diacritic held at the end of the line before still
// belongs to the first letter after the lead-in.
std::size_t ansel_conc_lead_in(std::string_view bytes, std::size_t at) {
  std::size_t i = at;
  if (i < bytes.size() && bytes[i] == '\r') ++i;
  if (i < bytes.size() && bytes[i] == '\n') ++i;
  if (i == at) return 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
  const std::size_t digits = i;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
  if (i == digits || i >= bytes.size() || bytes[i] != ' ') return 0;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  if (bytes.substr(i, 4) != "CONC") return 0;
  i += 4;
  if (i < bytes.size() && bytes[i] == ' ') return i + 1 - at;
  if (i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n') return i - at;
  return 0;
}

// ANSEL writes a diacritic before its base letter, Unicode after it: held
// diacritics follow the next character that is not one. No normalisation.
// A CONC line joins its text to the line before, so a diacritic held at a
// line end goes onto the first letter of a following CONC line's text.
// Before any other line end (CONT included) it stays at the end of its
// line, attached to nothing, and the next line keeps its level.
std::string decode_ansel(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::string held;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char ch = bytes[at];
    auto b = static_cast<unsigned char>(ch);
    if ((ch == '\n' || ch == '\r') && !held.empty()) {
      if (std::size_t lead_in = ansel_conc_lead_in(bytes, at)) {
        out += bytes.substr(at, lead_in);
        at += lead_in - 1;
        continue;
      }
      out += held;
      held.clear();
    }
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      char32_t c = ansel_high[b - 0x80];
      if (c == 0) c = b;
      if (is_ansel_diacritic(b)) {
        text::append_char(held, c);
        continue;
      }
      text::append_char(out, c);
    }
    if (!held.empty()) {
      out += held;
      held.clear();
    }
  }
  out += held;
  return out;
}

// A single-byte set as a table of its 256 characters, read once from the
// ICU converter. Bytes the set leaves unassigned (0x81 in Windows-1252)
// stand for the code point of their number, so that every byte decodes.
using ByteTable = std::array<std::string, 256>;

ByteTable single_byte_table(const char* charset) {
  ByteTable table;
  for (unsigned b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    auto decoded = text::decode_charset(std::string_view(&byte, 1), charset);
    if (decoded && !decoded->empty()) {
      table[b] = *decoded;
    } else {
      table[b] = text::from_char(static_cast<char32_t>(b));
    }
  }
  return table;
}

std::string decode_single_byte(std::string_view bytes, const ByteTable& table) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      out += table[b];
    }
  }
  return out;
}

const ByteTable& windows_1252() {
  static const ByteTable table = single_byte_table("windows-1252");
  return table;
}

const ByteTable& iso_8859_15() {
  static const ByteTable table = single_byte_table("ISO-8859-15");
  return table;
}

// DOS code page 437, which older DOS and Windows programs declare as IBMPC.
// Its low half is read as ASCII (the graphics it draws for control codes
// are not what a GEDCOM file means by them).
const ByteTable& code_page_437() {
  static const ByteTable table = single_byte_table("ibm-437");
  return table;
}

bool starts_with_bytes(std::string_view bytes, std::string_view prefix) { return bytes.starts_with(prefix); }

bool has_high_byte(std::string_view bytes) {
  for (char ch : bytes) {
    if (static_cast<unsigned char>(ch) >= 0x80) return true;
  }
  return false;
}

std::optional<ImportEncoding> encoding_named(std::string_view name) {
  struct Row {
    std::string_view name;
    ImportEncoding encoding;
  };
  static constexpr Row rows[] = {
      {"UTF-8", ImportEncoding::Utf8},           {"UTF8", ImportEncoding::Utf8},
      {"UTF-16", ImportEncoding::Utf16Le},       {"UTF16", ImportEncoding::Utf16Le},
      {"UNICODE", ImportEncoding::Utf16Le},      {"UTF-16LE", ImportEncoding::Utf16Le},
      {"UTF16LE", ImportEncoding::Utf16Le},      {"UTF-16BE", ImportEncoding::Utf16Be},
      {"UTF16BE", ImportEncoding::Utf16Be},      {"ISO-8859-1", ImportEncoding::Iso8859_1},
      {"ISO8859-1", ImportEncoding::Iso8859_1},  {"ISO_8859-1", ImportEncoding::Iso8859_1},
      {"LATIN1", ImportEncoding::Iso8859_1},     {"ISO-8859-15", ImportEncoding::Iso8859_15},
      {"ISO8859-15", ImportEncoding::Iso8859_15}, {"ISO_8859-15", ImportEncoding::Iso8859_15},
      {"LATIN9", ImportEncoding::Iso8859_15},    {"ASCII", ImportEncoding::Ascii},
      {"ANSI", ImportEncoding::Ascii},           {"ANSEL", ImportEncoding::Ansel},
      {"IBMPC", ImportEncoding::Cp437},          {"IBM-PC", ImportEncoding::Cp437},
      {"CP437", ImportEncoding::Cp437},          {"IBM437", ImportEncoding::Cp437},
  };
  for (const Row& row : rows) {
    if (row.name == name) return row.encoding;
  }
  return std::nullopt;
}

// The end of the line that starts at `start` and the start of the next:
// a line ends at CR, LF or CR LF, as the record reader splits them (files
// of the classic Mac end their lines with CR alone).
std::pair<std::size_t, std::size_t> head_line_end(std::string_view text, std::size_t start) {
  std::size_t end = text.find_first_of("\r\n", start);
  if (end == std::string_view::npos) return {text.size(), std::string_view::npos};
  std::size_t next = end + 1;
  if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  return {end, next};
}

// The encoding the first declaring CHAR line among the head's first 50
// lines names, and the declaring line's third piece as written (upper
// case); none when no line declares or the name is unknown.
std::optional<ImportEncoding> declared_encoding(std::string_view head, std::string* declared_name = nullptr) {
  std::size_t start = 0;
  for (int n = 0; n < 50 && start <= head.size(); ++n) {
    auto [end, next] = head_line_end(head, start);
    std::string_view line = head.substr(start, end - start);
    std::string upper = text::to_upper(text::trim(line));
    if (upper.find("CHAR") != std::string::npos) {
      auto pieces = text::split_white_space(upper);
      if (pieces.size() >= 3 && pieces[1] == "CHAR") {
        if (declared_name) *declared_name = std::string(pieces[2]);
        return encoding_named(pieces[2]);
      }
    }
    if (next == std::string_view::npos) break;
    start = next;
  }
  return std::nullopt;
}

ImportEncoding guessed_encoding(std::string_view bytes, bool valid_utf8) {
  if (valid_utf8) return ImportEncoding::Utf8;
  if (bytes.size() >= 4) {
    bool little = false, big = false;
    for (std::size_t i = 0; i + 1 < bytes.size() && i < 200; i += 2) {
      auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      if (a < 0x80 && b == 0) little = true;
      if (a == 0 && b < 0x80) big = true;
    }
    if (little && !big) return ImportEncoding::Utf16Le;
    if (big && !little) return ImportEncoding::Utf16Be;
  }
  return ImportEncoding::Iso8859_1;
}

std::expected<std::string, GedcomError> decode_utf16(std::string_view bytes, bool little_endian) {
  const char* name = little_endian ? "UTF-16LE" : "UTF-16BE";
  std::string_view mark = little_endian ? std::string_view("\xFF\xFE", 2) : std::string_view("\xFE\xFF", 2);
  if (bytes.starts_with(mark)) bytes.remove_prefix(2);
  auto decoded = text::decode_charset(bytes, name);
  if (!decoded) return std::unexpected(GedcomError::encoding(fmt::format("Invalid {} sequence", name)));
  return std::move(*decoded);
}

// detect_import_encoding, also giving the declared name (upper case) when
// a CHAR line decided.
ImportEncoding detect_encoding(std::string_view bytes, std::string* declared_name) {
  if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) return ImportEncoding::Utf8;
  if (starts_with_bytes(bytes, std::string_view("\xFE\xFF", 2))) return ImportEncoding::Utf16Be;
  if (starts_with_bytes(bytes, std::string_view("\xFF\xFE", 2))) return ImportEncoding::Utf16Le;
  const bool valid_utf8 = text::is_valid_utf8(bytes);
  // Only the first 50 lines are looked at: cut them before upper-casing,
  // which never adds a line feed.
  std::string head;
  if (valid_utf8) {
    std::size_t cut = 0;
    for (int n = 0; n < 50 && cut != std::string_view::npos; ++n) cut = head_line_end(bytes, cut).second;
    head.assign(bytes.substr(0, cut));
  } else {
    head = decode_single_byte(bytes.substr(0, 4096), windows_1252());
  }
  if (auto declared = declared_encoding(head, declared_name)) {
    const bool eight_bit = *declared == ImportEncoding::Iso8859_1 || *declared == ImportEncoding::Iso8859_15 ||
                           *declared == ImportEncoding::Ansel || *declared == ImportEncoding::Cp437;
    if (eight_bit && valid_utf8 && has_high_byte(bytes)) return ImportEncoding::Utf8;
    return *declared;
  }
  if (declared_name) declared_name->clear();
  return guessed_encoding(bytes, valid_utf8);
}

// Where a file said to be UTF-8 is not: by its line, which an editor
// shows, not by a byte index (a file saved as Windows-1252 is the usual
// case).
std::string invalid_utf8_text(std::string_view bytes) {
  const std::size_t at = text::find_utf8_error(bytes).value_or(text::Utf8Error{}).valid_up_to;
  const std::string_view before = bytes.substr(0, std::min(at, bytes.size()));
  const char brk = bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos ? '\r' : '\n';
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), brk));
  return fmt::format("Invalid UTF-8 in line {}", line);
}

}  // namespace

ImportEncoding detect_import_encoding(std::string_view bytes) { return detect_encoding(bytes, nullptr); }

std::expected<std::string, GedcomError> decode_as(std::string_view bytes, ImportEncoding encoding) {
  switch (encoding) {
    case ImportEncoding::Utf8:
    case ImportEncoding::Ascii: {
      const std::string_view body = text::strip_bom(bytes);
      auto decoded = text::decode_utf8(body);
      if (!decoded) return std::unexpected(GedcomError::encoding(invalid_utf8_text(body)));
      return std::move(*decoded);
    }
    case ImportEncoding::Utf16Le:
      return decode_utf16(bytes, true);
    case ImportEncoding::Utf16Be:
      return decode_utf16(bytes, false);
    case ImportEncoding::Iso8859_1:
      return decode_single_byte(bytes, windows_1252());
    case ImportEncoding::Iso8859_15:
      return decode_single_byte(bytes, iso_8859_15());
    case ImportEncoding::Ansel:
      return decode_ansel(bytes);
    case ImportEncoding::Cp437:
      return decode_single_byte(bytes, code_page_437());
  }
  return std::unexpected(GedcomError::encoding("unknown encoding"));
}

Result<std::string> decode_import_text(std::string_view bytes) {
  std::string declared;
  auto decoded = decode_as(bytes, detect_encoding(bytes, &declared));
  // Programs that write CHAR ANSI mostly mean Windows letters, which the
  // declaration does not allow: the file stays refused, with the one change
  // that lets it in.
  if (!decoded && declared == "ANSI")
    return fail(lookup_text_with_args("status.encoding_ansi_refused", {{"err", decoded.error().message}}));
  if (!decoded) return fail(lookup_text_with_args("status.encoding_unreadable", {{"err", decoded.error().message}}));
  return std::move(*decoded);
}

std::optional<std::uint8_t> gedcom_line_level(std::string_view line) {
  line = text::trim_start(line);
  std::string_view word = line.substr(0, line.find(' '));
  if (word.starts_with('+')) word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

}  // namespace corvane
