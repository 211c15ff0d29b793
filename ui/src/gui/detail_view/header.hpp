#pragma once
// The identity block at the top of the inspector and of the edit form: the
// portrait (or a silhouette), the title, the birth and death lines and the
// accent bar, on a card tinted towards the primary colour while it fades.
#include <filesystem>

#include "model/records.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

// `fade` 0 gives the full tint, 1 or more none; below 0 counts as 0.
tk::Element person_header_card(const Person& person, const std::filesystem::path& vault_root, float fade);

// 0.16 × (1 − fade clamped to 0..1).
float header_tint_weight(float fade);
// The card's look at tint weight `weight`.
tk::ContainerStyle header_card_style(const tk::Theme& theme, float weight);
// The 74 × 98 box with the silhouette, for a person without a portrait.
tk::Element portrait_placeholder();

}  // namespace corvane::ui
