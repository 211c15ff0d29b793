#pragma once
// What the computed screens share: the page with its header card, titled
// cards of figures and lists, and the placeholder while a job has no
// result.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tk/element.hpp"

namespace corvane::ui {

// Lists longer than this show their first rows and a count of the rest: a
// screen of a large vault must stay quick to lay out on every frame.
inline constexpr std::size_t kScreenListRows = 200;

tk::Element screen_text(std::string content, float size);
tk::Element muted_screen_text(std::string content, float size);
// The count in the language's digit grouping.
std::string count_text(std::uint64_t count);

// A card of the screen's width share: its title over its rows.
tk::Element titled_card(std::string title, std::vector<tk::Element> rows);
// A label on the left and its figure on the right.
tk::Element figure_row(std::string label, std::string value);
// A figure row with a bar of `share` (0..1) of the card's width under it.
tk::Element bar_row(std::string label, std::string value, float share);
// "+ n" under a list cut at kScreenListRows.
tk::Element more_rows(std::size_t hidden);

// The header card (title, subtitle) over the body, scrolling as one page;
// `cards` flow into as many columns as fit.
tk::Element screen_page(std::string title, std::optional<std::string> subtitle, std::vector<tk::Element> above,
                        std::vector<tk::Element> cards);

// The failure text while a failed job has no result yet.
tk::Element failed_placeholder();

// What a screen shows while its slot has no result: the failure text when
// the last run failed, else the computing placeholder. None once a result
// is there (a later failure keeps showing that result).
std::optional<tk::Element> without_result(bool has_result, bool failed);

}  // namespace corvane::ui
