#pragma once
// Style and theme settings: the light/dark decision and the event colours.
//
// The five colour groups into which all event kinds fall each have a
// built-in colour; the user's own colours live in `style.event_colors` of
// the settings and, once applied, in a process-wide store that every view
// reads when it colours an event.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/app_config.hpp"
#include "result.hpp"

namespace corvane {

// True when the window uses the dark palette: `dark` gives dark, `light`
// light, and `system` or no choice follows the system's preference (light
// when it says nothing), asked afresh at every call.
bool is_dark_palette(std::optional<ThemeChoice> choice);

enum class EventColorGroup : std::uint8_t { Birth, Death, Marriage, Migration, Other };
inline constexpr std::size_t kEventColorGroupCount = 5;
// The same five groups are the kinds of fact that evidence-gap rules name,
// with the same words; one enumeration and one reader serve both.
using GapEventKind = EventColorGroup;

// "birth", "death", "marriage", "migration", "other".
std::string_view event_color_group_word(EventColorGroup group);
// Matched exactly, byte for byte: no trimming, no change of case. The one
// reader of these words (parse_gap_event_kind in notes/person_build is it).
std::optional<EventColorGroup> event_color_group_from_word(std::string_view word);
// The group of an event kind named by its word ("baptism" -> Birth);
// every kind not listed, user-defined kinds included, is Other.
EventColorGroup event_color_group_of_kind(std::string_view kind_word);

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Rgba&) const = default;
};

Rgba builtin_event_color(EventColorGroup group);

// White space trimmed, every leading "#" dropped, then exactly six hex
// digits (either case) as rrggbb; alpha 1. Anything else names no colour.
std::optional<Rgba> parse_hex_color(std::string_view text);
// "#rrggbb" in lower case; each channel clamped to 0..1 and rounded.
std::string hex_color_text(const Rgba& color);

// The process-wide event colour store, one optional colour per group.
std::optional<Rgba> event_color_slot(EventColorGroup group);
void set_event_color_slot(EventColorGroup group, std::optional<Rgba> color);
// The stored colour of the group, else its built-in colour.
Rgba event_group_color(EventColorGroup group);
// At start: every entry of `style` whose key names a group and whose text
// names a colour fills that group's slot; other entries are skipped (and
// stay in the file).
void apply_style_event_colors(const std::optional<StyleConfig>& style);

// A colour field of the settings edited to `text` for the group `word`:
// an empty text brings the built-in colour back (the entry is removed), a
// colour text is stored ("#rrggbb") and applied, anything else changes
// nothing. When something changed, the store is set and the settings are
// changed under the settings lock; returns whether it changed.
bool edit_event_color(std::string_view word, std::string_view text);

}  // namespace corvane
