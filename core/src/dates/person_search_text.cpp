/*
 * Builds one search text from three lists, in the order used, dates, trimmed. Dates that
 * date_shown_as_stored accepts skip the display step, the others go through
 * display_imprecise_date; either is left out when equal to compared.
 */
#include "dates/person_search_text.hpp"

#include "dates/display.hpp"
#include "i18n/folding.hpp"
#include "text.hpp"

namespace corvane {

std::string person_search_text(std::span<const std::string_view> used, std::span<const std::string_view> dates,
                               std::span<const std::string_view> trimmed, std::string_view compared) {
  std::string out;
  // Room for each piece plus one line feed. It is only an estimate, since folding and the display
  // texts can change the sizes.
  std::size_t room = 0;
  for (const auto* pieces : {&used, &dates, &trimmed})
    for (std::string_view piece : *pieces) room += piece.size() + 1;
  out.reserve(room);
  auto append = [&](std::string_view piece) {
    if (!out.empty()) out += '\n';
    append_folded(piece, out);
  };
  for (std::string_view piece : used) append(piece);
  for (std::string_view piece : dates) {
    // Most dates are shown as they stand: no text is made for them.
    if (const std::string_view trimmed = text::trim(piece); date_shown_as_stored(trimmed)) {
      if (trimmed != compared) append(trimmed);
      continue;
    }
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
