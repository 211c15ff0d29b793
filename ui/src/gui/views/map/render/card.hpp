#pragma once
// The film's title-safe frame and the colours and fonts its overlays share.
#include "tk/geometry.hpp"

namespace corvane::ui {

inline constexpr tk::Color kFilmInk{0.18f, 0.149f, 0.125f, 1};
inline constexpr tk::Color kFilmPaperText{0.96f, 0.937f, 0.89f, 1};
inline constexpr tk::Color kFilmAccent{0.9f, 0.45f, 0.2f, 1};
inline constexpr tk::Color kFilmRiddleDisc{0.32f, 0.275f, 0.235f, 1};
inline constexpr const char* kFilmTitleFamily = "Fraunces";
inline constexpr const char* kFilmTextFamily = "Inter";

// Tall (H / W ≥ 1.6, W > 0): 15 % of W at the sides, 12 % of H on top and
// 25 % below; else 5 % all round. Negative sizes count as 0.
tk::Rect card_safe_frame(float width, float height);

}  // namespace corvane::ui
