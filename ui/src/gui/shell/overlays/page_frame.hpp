#pragma once
// The sectioned page frame: one large modal card with a title and close
// button, a rail of entries on the left and the selected entry's body on the
// right in a scroll area, an optional notice card and an optional footer.
#include <optional>
#include <string>
#include <vector>

#include "gui/app/message.hpp"
#include "tk/column.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

struct RailEntry {
  Message message;
  std::string label;
  std::optional<std::string> secondary;
  bool selected = false;
};

struct PageFrame {
  std::string close_label;
  Message close;
  std::string title;
  std::vector<RailEntry> rail;
  std::vector<std::string> rail_captions;
  std::optional<std::string> subtitle;
  tk::Element body;
  std::optional<tk::Element> notice;
  std::optional<tk::Element> under_rail;
  std::optional<tk::Element> footer;
};

inline constexpr float kPageFrameWidth = 860;
inline constexpr float kPageFrameMaxHeight = 616;

// The body's scroll area (its bar beside a 14-pixel gap).
tk::Element page_frame_scroll(tk::Element body);
// The modal card: 860 wide, at most 616 high, padded 20.
tk::Element page_frame_card(tk::Column card);
// The selected rail entry's look: the primary colour as text and, faint,
// as background.
tk::ButtonStyle rail_entry_selected_style(const tk::Theme& theme, tk::Status status);
// The rail: one button per entry, then the captions (size 11, faint).
tk::Element page_rail(std::vector<RailEntry> entries, const std::vector<std::string>& captions);
// The title (Fraunces 24) with an optional line under it, and the close
// button at the right.
tk::Element page_frame_header(std::string title, std::optional<std::string> subtitle, std::string close_label,
                              Message close);


// The card: 860 wide, at most 616 high (less when the window leaves less),
// its body scrolling. The body follows as many empty spacers as the first
// selected entry's position, so that each entry's body has its own place in
// the element tree and keeps no other body's scroll offset or focus.
tk::Element sectioned_page_frame(PageFrame page);

}  // namespace corvane::ui
