/*
 * Decides between the light and dark palette and keeps the colours of the five event groups. A
 * colour text from the settings is parsed, put into a process-wide store guarded by a
 * reader-writer lock, and read back with the built-in colour as fallback. Applying the settings at
 * start fills the store; an edit changes the store first and the settings record after it. The
 * group's enumeration value indexes the word table, the built-in table and the store alike.
 */
#include "config/style.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <shared_mutex>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "platform/theme_preference.hpp"
#include "text.hpp"

namespace corvane {

bool is_dark_palette(std::optional<ThemeChoice> choice) {
  if (choice == ThemeChoice::Light) return false;
  if (choice == ThemeChoice::Dark) return true;
  return platform::system_theme_preference() == platform::ThemePreference::Dark;
}

namespace {

// The order must follow EventColorGroup, since index() turns the enumerator straight into a
// position here, in kBuiltin and in the store's slots. A new group needs an entry in both tables
// and a higher count.
constexpr std::array<std::string_view, kEventColorGroupCount> kGroupWords = {"birth", "death", "marriage",
                                                                             "migration", "other"};

constexpr std::array<Rgba, kEventColorGroupCount> kBuiltin = {
    Rgba{0.2f, 0.6f, 0.3f, 1.0f}, Rgba{0.25f, 0.25f, 0.28f, 1.0f}, Rgba{0.75f, 0.35f, 0.45f, 1.0f},
    Rgba{0.85f, 0.55f, 0.15f, 1.0f}, Rgba{0.25f, 0.45f, 0.75f, 1.0f}};

struct ColorStore {
  std::shared_mutex lock;
  std::array<std::optional<Rgba>, kEventColorGroupCount> slots;
};

// A function-local static is built on first use, so the store also works when another static
// initialiser asks for a colour.
ColorStore& store() {
  static ColorStore s;
  return s;
}

std::size_t index(EventColorGroup g) { return static_cast<std::size_t>(g); }

}  // namespace

std::string_view event_color_group_word(EventColorGroup group) { return kGroupWords[index(group)]; }

std::optional<EventColorGroup> event_color_group_from_word(std::string_view word) {
  for (std::size_t i = 0; i < kGroupWords.size(); ++i)
    if (kGroupWords[i] == word) return static_cast<EventColorGroup>(i);
  return std::nullopt;
}

// The comparison is exact, and no word stands in two lists, so the order of the tests does not
// affect the result.
EventColorGroup event_color_group_of_kind(std::string_view kind) {
  static constexpr std::string_view birth[] = {"birth", "baptism", "adoption"};
  static constexpr std::string_view death[] = {"death", "burial", "cremation", "exhumation", "reburial", "will",
                                               "probate"};
  static constexpr std::string_view marriage[] = {"marriage",         "divorce",           "engagement",
                                                  "marriage_bann",    "marriage_contract", "marriage_license",
                                                  "marriage_settlement", "separation",     "annulment"};
  static constexpr std::string_view migration[] = {"emigration", "immigration", "naturalization", "residence"};
  auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), kind) != std::end(list); };
  if (in(birth)) return EventColorGroup::Birth;
  if (in(death)) return EventColorGroup::Death;
  if (in(marriage)) return EventColorGroup::Marriage;
  if (in(migration)) return EventColorGroup::Migration;
  return EventColorGroup::Other;
}

Rgba builtin_event_color(EventColorGroup group) { return kBuiltin[index(group)]; }

std::optional<Rgba> parse_hex_color(std::string_view input) {
  std::string_view s = text::trim(input);
  while (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  // The number reader takes a leading plus sign before the digits.
  std::string_view digits = s.front() == '+' ? s.substr(1) : s;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // Reading stops at the first character that is no hex digit, so "12345g" converts without an
  // error code; the end test is what refuses it.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // "#3399ff" gives 0x33 = 51, so r = 51/255 = 0.2, then g = 0.6 and b = 1.0.
  return Rgba{static_cast<float>((value >> 16) & 0xFF) / 255.0f, static_cast<float>((value >> 8) & 0xFF) / 255.0f,
              static_cast<float>(value & 0xFF) / 255.0f, 1.0f};
}

std::string hex_color_text(const Rgba& c) {
  auto channel = [](float v) {
    // NaN would pass through std::clamp, and converting it to an integer is undefined, so it
    // becomes 0 first. 0.35 gives 89.25, rounded to 89, printed as "59".
    float clamped = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f);
    return static_cast<unsigned>(std::round(clamped * 255.0f));
  };
  return fmt::format("#{:02x}{:02x}{:02x}", channel(c.r), channel(c.g), channel(c.b));
}

std::optional<Rgba> event_color_slot(EventColorGroup group) {
  std::shared_lock lock(store().lock);
  return store().slots[index(group)];
}

void set_event_color_slot(EventColorGroup group, std::optional<Rgba> color) {
  std::unique_lock lock(store().lock);
  store().slots[index(group)] = color;
}

Rgba event_group_color(EventColorGroup group) { return event_color_slot(group).value_or(builtin_event_color(group)); }

// Slots are filled but not cleared: a group without a usable entry keeps what the store already
// holds.
void apply_style_event_colors(const std::optional<StyleConfig>& style) {
  if (!style) return;
  for (const auto& [word, colour_text] : style->event_colors) {
    auto group = event_color_group_from_word(word);
    auto colour = parse_hex_color(colour_text);
    if (group && colour) set_event_color_slot(*group, colour);
  }
}

bool edit_event_color(std::string_view word, std::string_view field_text) {
  auto group = event_color_group_from_word(word);
  if (!group) return false;
  std::string_view trimmed = text::trim(field_text);
  std::optional<Rgba> colour = parse_hex_color(trimmed);
  // An empty text and an unreadable one both parse to no colour; the trimmed text tells them
  // apart. A lone "#" is therefore refused, while blanks alone clear the colour.
  if (!trimmed.empty() && !colour) return false;
  set_event_color_slot(*group, colour);
  (void)update_app_config([&](AppConfig& c) {
    // The section is created for a removal too, because the erase below needs a map to work on.
    if (!c.style) c.style.emplace();
    if (colour)
      c.style->event_colors[std::string(word)] = hex_color_text(*colour);
    else
      c.style->event_colors.erase(std::string(word));
  });
  return true;
}

}  // namespace corvane
