#include "model/csv_text.hpp"

#include "i18n/text_args.hpp"
#include "text.hpp"

namespace corvane {

Result<std::string> decode_csv_text(std::string_view bytes) {
  auto decoded = text::decode_utf8(text::strip_bom(bytes));
  // The same words as a GEDCOM file that does not decode, the detail after.
  if (!decoded) return fail(lookup_text_with_args("status.encoding_unreadable", {{"err", "Invalid UTF-8: " + decoded.error().message}}));
  return decoded;
}

}  // namespace corvane
