#pragma once
// The tree canvas: the program that shows a tab's laid-out tree, turns
// drags, wheel turns, clicks and right presses into messages, and paints
// the tree (links, partner connectors, relation arcs, cards) into the
// tree screen's geometry cache.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "gui/app/screens/fitted_camera.hpp"
#include "gui/views/tree/records.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// Borrowed views of the tab, built by the tree screen on every view pass.
struct TreeCanvas {
  std::filesystem::path vault_root;
  tk::Vector pan;
  const std::set<std::string>* matches = nullptr;  // none while no filter is active
  const TreeModel* model = nullptr;
  tk::canvas::Cache cache;  // shared with the tab
  // The theme the cache was painted for (none: never); shared with the tab.
  std::shared_ptr<std::optional<bool>> painted_dark = std::make_shared<std::optional<bool>>();
  float zoom = 1;
  TreeMarker marker = TreeMarker::None;
  bool portraits = false;
  bool occupation = false;
  bool birthplace = false;
  bool dim_dead_ends = false;
  bool relation_colors = false;
  bool relation_labels = false;
  // Set while the camera follows the canvas (the user has not moved it):
  // `pan` and `zoom` give way to fit_tree_camera at the canvas's size, and
  // what it chose is kept here.
  FittedCameraMemo fitted;
};

// What one repaint covers: the visible rectangle in tree pixels, and the
// two switches of the detail rule.
struct TreeViewport {
  tk::Rect visible;
  bool all_details = true;    // at most 90 cards
  bool readable_zoom = true;  // zoom >= 0.42
};

inline constexpr std::size_t kTreeAllDetailsCards = 90;
inline constexpr float kTreeReadableZoom = 0.42f;
inline constexpr float kTreeMinZoom = 0.05f;
inline constexpr float kTreeMaxZoom = 5.0f;
// A fitted tree is never drawn smaller than this (names at about 8 px); a
// tree that does not fit at it is a surface to pan over.
inline constexpr float kTreeFitMinZoom = 0.6f;

// Centres the focus card in the canvas: canvas / 2 - zoom x the focus
// card's centre; (0, 0) without a focus card.
tk::Vector tree_focus_offset(const TreeModel& model, float zoom, tk::Size canvas);
// The camera that shows the whole tree in a canvas of `canvas`: zoom 1 or
// less (never below kTreeFitMinZoom), the tree centred on each axis where
// it fits; where it does not, it covers the canvas as near to centring the
// focus card as that allows, with the focus card in view.
FittedCamera fit_tree_camera(const TreeModel& model, tk::Size canvas);
TreeViewport tree_viewport(const TreeCanvas& canvas, tk::Size size);

// Paints the model into `frame` (of the canvas size), already panned and
// zoomed. A pure drawing routine.
void paint_tree(tk::canvas::Frame& frame, const TreeCanvas& canvas, const TreeViewport& viewport, tk::Size size,
                const tk::Theme& theme);

// Whether the theme's background reads as dark (mean of r, g, b below 0.5).
bool tree_dark_background(const tk::Theme& theme);

// The card under a point relative to the canvas (edges included), first in
// card order; null for none.
const TreeCard* tree_card_at(const TreeCanvas& canvas, tk::Size size, tk::Point at);
// The card whose spouse badge lies under the point; badges that are not
// drawn (more than 90 cards and a small zoom, or off-screen) are not hit.
const TreeCard* tree_badge_at(const TreeCanvas& canvas, tk::Size size, tk::Point at);
// The badge's rectangle in tree pixels (cards with two or more groups).
tk::Rect tree_badge_rect(const TreeCard& card, float card_width);

// The program the toolkit drives; it keeps the record by value.
std::shared_ptr<const tk::canvas::Program> tree_canvas_program(TreeCanvas canvas);

}  // namespace corvane::ui
