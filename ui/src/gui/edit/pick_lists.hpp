#pragma once
// The three closed choices of the person edit form, each a pick list of
// fixed options in a fixed order, labelled in the current language when
// drawn: the sex, a citation's certainty and the reason of an evidence gap.
#include <optional>

#include "gui/app/fact_ref.hpp"
#include "tk/element.hpp"

namespace corvane {
enum class Sex : std::uint8_t;
enum class Certainty : std::uint8_t;
enum class SearchOutcome : std::uint8_t;
}  // namespace corvane

namespace corvane::ui {

// Male, Female, Unknown; sends EditSex.
tk::Element sex_pick_list(Sex selected);
// None, Primary, Secondary, Questionable, Unreliable; sends
// EditCitationCertainty with the fact, its row and the citation's index.
tk::Element certainty_pick_list(const FactRef& fact, Index citation, std::optional<Certainty> selected);
// Not explained, not kept, destroyed, searched; sends EditFactGap.
tk::Element gap_pick_list(const FactRef& fact, std::optional<SearchOutcome> selected);

}  // namespace corvane::ui
