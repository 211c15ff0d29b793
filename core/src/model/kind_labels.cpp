/*
 * A kind's number indexes a table of locale keys, and the locale lookup turns that key into the
 * label shown. The reverse search makes no table of its own: it builds the label of each candidate
 * in the current language and compares, so its result follows a language switch. The rest cuts a
 * typed name in two and picks or sorts names held in five languages. Those pickers return views
 * into the caller's texts, which must outlive the result.
 */
#include "model/kind_labels.hpp"

#include <algorithm>
#include <array>

#include "i18n/locale.hpp"
#include "model/place_name_key.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// Indexed by the numeric value of EventKind, so the entries must stand in the order of the
// enumerators. A missing entry would compile and leave an empty key at the end, where
// "event.other" has to stay as the fallback.
constexpr std::array<std::string_view, kEventKindCount> kEventKeys{
    "event.birth",           "event.death",          "event.burial",
    "event.cremation",       "event.exhumation",     "event.reburial",
    "event.marriage",        "event.divorce",        "event.baptism",
    "event.emigration",      "event.immigration",    "event.naturalization",
    "event.graduation",      "event.retirement",     "event.census",
    "event.adoption",        "event.engagement",     "event.marriage_bann",
    "event.marriage_contract", "event.marriage_license", "event.marriage_settlement",
    "event.separation",      "event.annulment",      "event.residence",
    "event.will",            "event.probate",        "event.confirmation",
    "event.first_communion", "event.blessing",       "event.bar_mitzvah",
    "event.bas_mitzvah",     "event.ordination",     "event.other",
};

// The same rule holds for AttributeKind. "attr.other" must be last here for a second reason:
// labelled_attribute_kinds leaves out the last value.
constexpr std::array<std::string_view, kAttributeKindCount> kAttributeKeys{
    "attr.occupation",       "attr.residence",       "attr.education",
    "attr.national_origin",  "attr.religion",        "attr.physical_description",
    "attr.nobility_title",   "attr.ssn",             "attr.count_of_children",
    "attr.count_of_marriages", "attr.caste",         "attr.possessions",
    "attr.national_id",      "attr.fact",            "attr.other",
};

// A text of white space alone counts as absent, so the caller falls back to the built-in label
// instead of showing a blank.
std::optional<std::string> trimmed_custom(OptionalTextRef custom) {
  if (!custom) return std::nullopt;
  std::string_view trimmed = text::trim(*custom);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

// A value outside the table, which a cast from a stored number can produce, gets the last key,
// "event.other", instead of reading past the end.
std::string_view event_kind_label_key(EventKind kind) {
  auto index = static_cast<std::size_t>(kind);
  return index < kEventKeys.size() ? kEventKeys[index] : kEventKeys.back();
}

std::string_view attribute_kind_label_key(AttributeKind kind) {
  auto index = static_cast<std::size_t>(kind);
  return index < kAttributeKeys.size() ? kAttributeKeys[index] : kAttributeKeys.back();
}

std::string event_kind_label(const Event& event) {
  // A custom text on any other kind is ignored: a birth with an event type filled in still shows
  // the birth label.
  if (event.kind == EventKind::Other) {
    if (auto custom = trimmed_custom(event.event_type)) return *custom;
  }
  return lookup_text(event_kind_label_key(event.kind));
}

std::string attribute_kind_label(const Attribute& attribute) {
  if (attribute.kind == AttributeKind::Other) {
    if (auto custom = trimmed_custom(attribute.attribute_type)) return *custom;
  }
  return lookup_text(attribute_kind_label_key(attribute.kind));
}

std::string event_kind_name_label(EventKind kind) { return lookup_text(event_kind_label_key(kind)); }

namespace {

// When two candidates have the same label in the current language, the earlier one wins, so the
// order of `candidates` matters. Each call looks up and lower-cases labels until one matches.
template <class Kind, class Label>
std::optional<Kind> kind_from_label(std::string_view label, std::span<const Kind> candidates, Label label_of) {
  const std::string wanted = text::to_lower(text::trim(label));
  // Stops blank input here, so that it cannot match a kind whose label is empty.
  if (wanted.empty()) return std::nullopt;
  for (Kind kind : candidates)
    if (text::to_lower(label_of(kind)) == wanted) return kind;
  return std::nullopt;
}

}  // namespace

// Compares with the built-in labels alone; a user's own name for an `other` event is not searched.
std::optional<EventKind> event_kind_from_label(std::string_view label, std::span<const EventKind> candidates) {
  return kind_from_label(label, candidates, [](EventKind k) { return lookup_text(event_kind_label_key(k)); });
}

std::optional<AttributeKind> attribute_kind_from_label(std::string_view label,
                                                       std::span<const AttributeKind> candidates) {
  return kind_from_label(label, candidates, [](AttributeKind k) { return lookup_text(attribute_kind_label_key(k)); });
}

std::span<const AttributeKind> labelled_attribute_kinds() {
  // Built on the first call and kept until the program ends, so the returned span stays valid.
  // With 15 kinds it holds the values 0 to 13, which relies on the enumerators running from 0
  // without gaps.
  static const std::array<AttributeKind, kAttributeKindCount - 1> kinds = [] {
    std::array<AttributeKind, kAttributeKindCount - 1> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<AttributeKind>(i);
    return out;
  }();
  return kinds;
}

// Kinds missing from that list, such as birth, death and marriage, are never returned, even when
// the text is exactly their label.
std::optional<EventKind> find_event_kind_by_label(std::string_view text) {
  return event_kind_from_label(text, kLabelledEventKinds);
}

std::optional<AttributeKind> find_attribute_kind_by_label(std::string_view text) {
  return attribute_kind_from_label(text, labelled_attribute_kinds());
}

// "Anna  Maria Nowak" gives "Anna" and "Maria Nowak": the first white space ends the first word,
// and trimming the rest takes away the second space.
std::pair<std::optional<std::string>, std::optional<std::string>> split_full_name(
    std::string_view input) {
  std::string_view trimmed = text::trim(input);
  if (trimmed.empty()) return {std::nullopt, std::nullopt};
  for (std::size_t pos = 0; pos < trimmed.size();) {
    // next_char moves `pos` past a whole character, so `start` keeps where it began. The first
    // word ends at `start` and the rest begins at `pos`, which drops a white space of several
    // bytes without splitting it.
    std::size_t start = pos;
    if (text::is_white_space(text::next_char(trimmed, pos))) {
      std::string first(trimmed.substr(0, start));
      std::string_view rest = text::trim(trimmed.substr(pos));
      if (rest.empty()) return {std::move(first), std::nullopt};
      return {std::move(first), std::string(rest)};
    }
  }
  return {std::string(trimmed), std::nullopt};
}

// A language other than these five gets the English text, as does an empty translation. The result
// is empty when the English text is empty too.
std::string_view pick_localized_text(std::string_view en, std::string_view pl, std::string_view de,
                                     std::string_view fr, std::string_view es) {
  LanguageCode code = current_language();
  std::string_view text = en;
  if (code == "pl") {
    text = pl;
  } else if (code == "de") {
    text = de;
  } else if (code == "fr") {
    text = fr;
  } else if (code == "es") {
    text = es;
  }
  return text.empty() ? en : text;
}

std::string_view pick_localized_name(const LocalizedName& name) {
  return pick_localized_text(name.en, name.pl, name.de, name.fr, name.es);
}

std::vector<std::string_view> sorted_localized_names(std::span<const LocalizedName> names) {
  std::vector<std::string_view> picked;
  picked.reserve(names.size());
  for (const LocalizedName& name : names) picked.push_back(pick_localized_name(name));
  if (picked.size() < 2) return picked;
  // Each sort key is computed once and stored beside its text, not again in every comparison. The
  // sort compares keys alone, so names with equal keys keep the order of `names`.
  std::vector<std::pair<std::string, std::string_view>> keyed;
  keyed.reserve(picked.size());
  for (std::string_view text : picked) keyed.emplace_back(place_name_key(text), text);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) picked[i] = keyed[i].second;
  return picked;
}

}  // namespace corvane
