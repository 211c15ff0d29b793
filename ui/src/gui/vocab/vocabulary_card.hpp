#pragma once
// The archive dictionary of the settings page: one card with a tab per
// list, the add row, and the list's terms in three groups (built-in, the
// user's own, in use outside the dictionary). A pure view; every action is
// a vocabulary message.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/messages/panels.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"
#include "vocab.hpp"

namespace corvane::ui {

struct App;
struct VocabRenameDraft;

enum class VocabGroup : std::uint8_t { Builtin = 0, Yours = 1, Imported = 2 };
enum class PlacementShown : std::uint8_t { Fixed = 0, Editable = 1, NoPlacement = 2 };

struct VocabRow {
  std::string label;
  std::string name;  // empty for built-in event and attribute kinds
  std::uint64_t uses = 0;
  RelationPlacement placement = RelationPlacement::Same;
  PlacementShown placement_shown = PlacementShown::NoPlacement;
};

// The 27 event kinds the card lists as built in (built once per process).
std::span<const EventKind> vocab_builtin_event_kinds();

// The dot colour of a relation kind: one of ten per theme, by the kind's
// registry index modulo ten.
tk::Color relation_kind_colour(const tk::Theme& theme, std::string_view name);

// A label with its first character in upper case (full mapping: "ß" gives "SS").
std::string vocab_label_text(std::string_view label);

tk::Element vocabulary_group_card(const VocabRenameDraft* rename, VocabList tab, std::string_view icon,
                                  std::string_view title_key, std::vector<VocabRow> rows, VocabGroup group);

// The three groups' rows of the tab, as the card shows them.
struct VocabGroups {
  std::vector<VocabRow> builtin, yours, imported;
};
VocabGroups vocabulary_rows(const App& app, VocabList tab);

tk::Element vocabulary_editor_view(const App& app);

}  // namespace corvane::ui
