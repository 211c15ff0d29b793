#include "dates/person_search_text.hpp"

#include "dates/display.hpp"
#include "i18n/folding.hpp"
#include "text.hpp"

namespace corvane {

std::string person_search_text(std::span<const std::string_view> used, std::span<const std::string_view> dates,
                               std::span<const std::string_view> trimmed, std::string_view compared) {
  std::string out;
  std::string folded;
  auto append = [&](std::string_view piece) {
    if (!out.empty()) out += '\n';
    strip_combining_marks(piece, folded);
    out += folded;
  };
  for (std::string_view piece : used) append(piece);
  for (std::string_view piece : dates) {
    std::string shown = display_imprecise_date(piece);
    if (!shown.empty() && shown != compared) append(shown);
  }
  for (std::string_view piece : trimmed) {
    std::string_view t = text::trim(piece);
    if (!t.empty()) append(t);
  }
  return out;
}

}  // namespace corvane
