#pragma once
// Display labels of event and attribute kinds in the current language, and
// two small name helpers.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// The locale key of a kind's label ("event.birth", "attr.ssn").
std::string_view event_kind_label_key(EventKind kind);
std::string_view attribute_kind_label_key(AttributeKind kind);

// The user's own trimmed name for a kind `other`, else the kind's label.
std::string event_kind_label(const Event& event);
std::string attribute_kind_label(const Attribute& attribute);
// The label of the kind alone (`other` gives the text of "event.other").
std::string event_kind_name_label(EventKind kind);

// The first of `candidates` whose lower-cased label equals the trimmed,
// lower-cased `label`; nothing when none does.
std::optional<EventKind> event_kind_from_label(std::string_view label, std::span<const EventKind> candidates);
std::optional<AttributeKind> attribute_kind_from_label(std::string_view label,
                                                       std::span<const AttributeKind> candidates);

// The event kinds a person's own kind name may turn into (the built-in
// kinds of the vault's dictionary), in their order: adoption to reburial.
inline constexpr std::array<EventKind, 21> kLabelledEventKinds{
    EventKind::Adoption,   EventKind::Baptism,      EventKind::Blessing,       EventKind::FirstCommunion,
    EventKind::Confirmation, EventKind::BarMitzvah, EventKind::BasMitzvah,     EventKind::Residence,
    EventKind::Emigration, EventKind::Immigration,  EventKind::Naturalization, EventKind::Census,
    EventKind::Graduation, EventKind::Ordination,   EventKind::Retirement,     EventKind::Will,
    EventKind::Probate,    EventKind::Burial,       EventKind::Cremation,      EventKind::Exhumation,
    EventKind::Reburial};
// The attribute kinds but `other`, in their order.
std::span<const AttributeKind> labelled_attribute_kinds();

// event_kind_from_label over kLabelledEventKinds, and
// attribute_kind_from_label over labelled_attribute_kinds(): the labels in
// the current language, compared in full Unicode lower case.
std::optional<EventKind> find_event_kind_by_label(std::string_view text);
std::optional<AttributeKind> find_attribute_kind_by_label(std::string_view text);

// A name typed on one line cut at its first white space: the first word and
// the trimmed rest; each absent when empty.
std::pair<std::optional<std::string>, std::optional<std::string>> split_full_name(
    std::string_view text);

// One name in the five interface languages; an empty text has no form of its own.
struct LocalizedName {
  std::string en;
  std::string pl;
  std::string de;
  std::string fr;
  std::string es;
  bool operator==(const LocalizedName&) const = default;
};

// The name in the current language, or the English one when that is empty.
std::string_view pick_localized_name(const LocalizedName& name);
// The same choice among five forms given in that order (en, pl, de, fr, es).
std::string_view pick_localized_text(std::string_view en, std::string_view pl, std::string_view de,
                                     std::string_view fr, std::string_view es);
// The picked name of each record, sorted stably by its place-name key.
std::vector<std::string_view> sorted_localized_names(std::span<const LocalizedName> names);

}  // namespace corvane
