/*
 * Converts the settings' choices to and from their words, compares the sub-records that hold
 * floats, keeps the per-vault marks, and works out the values to use for absent or out-of-range
 * settings. The marks live in one map under vault_key, so readers and writers must all go through
 * that function to meet the same entry. The effective_* functions leave the record as it was
 * stored: defaults and limits are applied at each call and are not written back.
 */
#include "config/app_config.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <initializer_list>
#include <iterator>

#include "text.hpp"

namespace corvane {

// The words of each choice, in the order of its values.
template <class Choice>
struct ChoiceWords;

// Each word is found by the enumerator's number, so the list must match the enum in order and
// length; choice_word does no range check. The array's size is counted from the arguments.
#define CORVANE_CHOICE_WORDS(Type, ...)                           \
  template <>                                                     \
  struct ChoiceWords<Type> {                                      \
    static constexpr std::array<std::string_view, std::size(std::initializer_list<const char*>{__VA_ARGS__})> words = {__VA_ARGS__}; \
  };                                                              \
  std::string_view choice_word(Type c) { return ChoiceWords<Type>::words[static_cast<std::size_t>(c)]; }

// These words are the stored form: after renaming one, a setting saved with the old word no longer
// matches.
CORVANE_CHOICE_WORDS(ThemeChoice, "light", "dark", "system")
CORVANE_CHOICE_WORDS(TreeMarker, "none", "sources", "brick_wall", "descendants")
CORVANE_CHOICE_WORDS(NameDisplay, "surname", "maiden")
CORVANE_CHOICE_WORDS(FiltersTab, "story", "cinema", "words", "basemap", "layers")
CORVANE_CHOICE_WORDS(PresenceMode, "All", "BirthRequired", "DeathRequired", "BothRequired")
CORVANE_CHOICE_WORDS(EndCardMode, "after_the_drawing", "off", "at_the_end")
CORVANE_CHOICE_WORDS(TitleCardStyle, "named", "riddle", "portrait")
CORVANE_CHOICE_WORDS(RiddleHint, "event_only", "note", "event_and_place")
CORVANE_CHOICE_WORDS(RiddleMask, "shadow", "silhouette", "question")
CORVANE_CHOICE_WORDS(FollowTarget, "clear", "whole", "centre")
CORVANE_CHOICE_WORDS(CaptionStyle, "bold", "band", "classic")

#undef CORVANE_CHOICE_WORDS

template <class Choice>
std::optional<Choice> choice_from_word(std::string_view word) {
  const auto& words = ChoiceWords<Choice>::words;
  // The position found becomes the enum value: "dark" is at index 1 and gives ThemeChoice::Dark,
  // while "Dark" gives none.
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == word) return static_cast<Choice>(i);
  return std::nullopt;
}

// The header just declares the template, so each choice type needs its instantiation here; without
// it, callers in other units fail to link.
template std::optional<ThemeChoice> choice_from_word<ThemeChoice>(std::string_view);
template std::optional<TreeMarker> choice_from_word<TreeMarker>(std::string_view);
template std::optional<NameDisplay> choice_from_word<NameDisplay>(std::string_view);
template std::optional<FiltersTab> choice_from_word<FiltersTab>(std::string_view);
template std::optional<PresenceMode> choice_from_word<PresenceMode>(std::string_view);
template std::optional<EndCardMode> choice_from_word<EndCardMode>(std::string_view);
template std::optional<TitleCardStyle> choice_from_word<TitleCardStyle>(std::string_view);
template std::optional<RiddleHint> choice_from_word<RiddleHint>(std::string_view);
template std::optional<RiddleMask> choice_from_word<RiddleMask>(std::string_view);
template std::optional<FollowTarget> choice_from_word<FollowTarget>(std::string_view);
template std::optional<CaptionStyle> choice_from_word<CaptionStyle>(std::string_view);

// Floats compare by bits so that a record read back equals the one written,
// nan included.
namespace {
// Unlike ==, this tells 0.0f from -0.0f and finds a nan equal to itself. AppConfig's defaulted
// comparison relies on it through the operators below.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
}  // namespace

bool PanelEntryConfig::operator==(const PanelEntryConfig& o) const {
  return kind == o.kind && right == o.right && visible == o.visible && same_bits(width, o.width);
}

bool GraphForcesConfig::operator==(const GraphForcesConfig& o) const {
  return same_bits(center, o.center) && same_bits(repel, o.repel) && same_bits(link, o.link) &&
         same_bits(link_dist, o.link_dist);
}

// The fields are listed by hand, as in the two operators above, so a new field must be added here
// or a change to it goes unnoticed when records are compared.
bool SoundConfig::operator==(const SoundConfig& o) const {
  return same_bits(volume, o.volume) && events == o.events && cards == o.cards && lines == o.lines &&
         music == o.music && side == o.side && files == o.files;
}

// Spelling matters: a path with a trailing slash has a different key from the same path without
// one.
std::string vault_key(const std::filesystem::path& vault) { return text::decode_utf8_lossy(vault.native()); }

ArchiveMarks& AppConfig::vault_people_settings_mut(const std::filesystem::path& vault) {
  // Operator[] inserts, so even a call that changes nothing can make the config unequal to its
  // earlier copy. The reference survives later insertions into the map, but not removal of this
  // entry.
  return archives[vault_key(vault)];
}

void AppConfig::add_dismissed_pair(const std::filesystem::path& vault, std::string_view first,
                                   std::string_view second) {
  auto& marks = vault_people_settings_mut(vault);
  for (const auto& [a, b] : marks.dismissed)
    if (a == first && b == second) return;
  marks.dismissed.emplace_back(std::string(first), std::string(second));
}

ArchiveMarks vault_people_settings(const std::map<std::string, ArchiveMarks>& archives,
                                   const std::filesystem::path& vault) {
  auto it = archives.find(vault_key(vault));
  // Using find keeps a lookup from creating an entry, which operator[] would do.
  return it == archives.end() ? ArchiveMarks{} : it->second;
}

std::optional<std::string> vault_founder_person(
    const std::map<std::string, ArchiveMarks>& archives, const std::filesystem::path& vault,
    const std::function<bool(std::string_view)>& has_person) {
  auto it = archives.find(vault_key(vault));
  if (it == archives.end() || !it->second.founder) return std::nullopt;
  // An empty std::function throws when called, so it is tested first and counts as no such person.
  // The stored founder is left in place and is returned again once the person is found.
  if (!has_person || !has_person(*it->second.founder)) return std::nullopt;
  return it->second.founder;
}

std::string effective_language(const AppConfig& config, std::string_view system_language) {
  if (config.language) return *config.language;
  // "pl_PL" is cut to "pl" and matches; "pt_BR" gives "pt", which is not listed, so English is
  // used. An empty text takes the same way out.
  std::string_view code = system_language.substr(0, 2);
  for (std::string_view known : {"en", "pl", "de", "fr", "es"})
    if (code == known) return std::string(code);
  return "en";
}

std::uint64_t effective_map_label_limit(const AppConfig& c) {
  // A stored 5 becomes 10 and a stored 5000 becomes 2000.
  return c.map_label_limit ? std::clamp<std::uint64_t>(*c.map_label_limit, 10, 2000) : 100;
}

bool effective_anonymize_living_on_export(const AppConfig& c) { return c.anonymize_living_on_export.value_or(true); }

std::uint64_t effective_map_cluster_above(const AppConfig& c) {
  return c.map_cluster_above ? std::clamp<std::uint64_t>(*c.map_cluster_above, 100, 50000) : 1000;
}

std::uint64_t effective_map_recent_labels_life(const AppConfig& c) {
  // There is no lower limit: a stored 0 stays 0 here, whereas in effective_map_recent_labels it
  // means off.
  return c.map_recent_labels_life ? std::min<std::uint64_t>(*c.map_recent_labels_life, 500) : 10;
}

std::optional<std::uint64_t> effective_map_recent_labels(const AppConfig& c) {
  if (!c.map_recent_labels || *c.map_recent_labels == 0) return std::nullopt;
  return std::min<std::uint64_t>(*c.map_recent_labels, 500);
}

std::uint64_t utc_day_number_today() {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The sign is tested before the cast, since a negative count would wrap to a huge day number.
  // Division drops the part of the day: 86399 gives 0, 86400 gives 1.
  return s < 0 ? 0 : static_cast<std::uint64_t>(s) / 86400;
}

bool update_check_due(const AppConfig& c, std::uint64_t today) {
  // An absent optional differs from any plain value, so an unset switch counts as on and a missing
  // day counts as due. A stored day later than today, after the clock was set back, is due as
  // well.
  return c.update_check != false && c.update_checked_day != today;
}

}  // namespace corvane
