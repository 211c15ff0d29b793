#include "model/csv_text.hpp"

#include "text.hpp"

namespace corvane {

Result<std::string> decode_csv_text(std::string_view bytes) {
  return text::decode_utf8(text::strip_bom(bytes));
}

}  // namespace corvane
