#include "model/csv_text.hpp"

#include "i18n/text_args.hpp"
#include "text.hpp"

namespace corvane {

Result<std::string> decode_csv_text(std::string_view bytes) {
  // Spreadsheets save "Unicode text" as UTF-16 with its byte-order mark.
  const bool little = bytes.starts_with("\xFF\xFE"), big = bytes.starts_with("\xFE\xFF");
  if (little || big) {
    auto decoded = text::decode_charset(bytes.substr(2), little ? "UTF-16LE" : "UTF-16BE");
    if (!decoded)
      return fail(lookup_text_with_args("status.encoding_unreadable", {{"err", "Invalid UTF-16: " + decoded.error().message}}));
    return decoded;
  }
  auto decoded = text::decode_utf8(text::strip_bom(bytes));
  // The same words as a GEDCOM file that does not decode, the detail after.
  if (!decoded) return fail(lookup_text_with_args("status.encoding_unreadable", {{"err", "Invalid UTF-8: " + decoded.error().message}}));
  return decoded;
}

}  // namespace corvane
