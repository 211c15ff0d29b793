#include "model/csv_text.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "i18n/text_args.hpp"
#include "text.hpp"

namespace corvane {
namespace {

// Where a file said to be UTF-8 is not, as an editor shows it: the line
// (CR, LF and CRLF each end one) and the character within it, counted
// from one. A table saved as Windows-1252 is the usual case.
std::string invalid_utf8_place(std::string_view bytes) {
  const std::size_t at = std::min(text::find_utf8_error(bytes).value_or(text::Utf8Error{}).valid_up_to, bytes.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (bytes[i] != '\n' && bytes[i] != '\r') continue;
    if (bytes[i] == '\r' && i + 1 < at && bytes[i + 1] == '\n') ++i;
    ++line;
    line_start = i + 1;
  }
  const std::size_t column = text::char_count(bytes.substr(line_start, at - line_start)) + 1;
  return fmt::format("Invalid UTF-8 in line {}, column {}", line, column);
}

}  // namespace

Result<std::string> decode_csv_text(std::string_view bytes) {
  // Spreadsheets save "Unicode text" as UTF-16 with its byte-order mark.
  const bool little = bytes.starts_with("\xFF\xFE"), big = bytes.starts_with("\xFE\xFF");
  if (little || big) {
    auto decoded = text::decode_charset(bytes.substr(2), little ? "UTF-16LE" : "UTF-16BE");
    if (!decoded)
      return fail(lookup_text_with_args("status.encoding_unreadable", {{"err", "Invalid UTF-16: " + decoded.error().message}}));
    return decoded;
  }
  const std::string_view body = text::strip_bom(bytes);
  auto decoded = text::decode_utf8(body);
  // The same words as a GEDCOM file that does not decode, the place after.
  if (!decoded) return fail(lookup_text_with_args("status.encoding_unreadable", {{"err", invalid_utf8_place(body)}}));
  return decoded;
}

}  // namespace corvane
