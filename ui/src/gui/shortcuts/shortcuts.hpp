#pragma once
// Keyboard shortcuts: the thirty actions, the bindings in force, the
// keyboard listener that turns key presses into messages, and the rebinding
// flow of the settings page.
//
// The bindings live in one process-wide table (behind a reader-writer
// lock), because the keyboard listener runs outside the App. It starts
// with the defaults and is replaced whole by install_keybindings.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/message.hpp"
#include "gui/app/shortcut_action.hpp"
#include "gui/app/view_tab.hpp"
#include "result.hpp"
#include "tk/event.hpp"

namespace corvane::ui {

inline constexpr std::size_t kShortcutActionCount = 30;

// The actions in the order every list of them follows (defaults, id lookup,
// the settings page): timeline and snapshot come before stats and research
// health.
extern const std::array<ShortcutAction, kShortcutActionCount> kShortcutDisplayOrder;

// The action's stable id ("new_person"), used in config.toml and in the
// label key "shortcut." + id.
std::string_view shortcut_action_id(ShortcutAction action);
// The action whose id is exactly `id`; none for any other text.
std::optional<ShortcutAction> shortcut_action_of_id(std::string_view id);

// One installed binding. The key is a named key, or (named None) a
// character key held as lower-case text. The three flags must equal the
// pressed modifiers; the system key is not part of a chord.
struct Keybinding {
  tk::NamedKey named = tk::NamedKey::None;
  std::string character;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  ShortcutAction action = ShortcutAction::NewPerson;

  // Same flags, and the same named key or byte-equal character texts.
  bool same_chord(const Keybinding& other) const;
  bool operator==(const Keybinding&) const = default;
};

// --- The named keys a chord may use -----------------------------------------

// The label of a named key of the chord table ("F1", "Esc", "PgUp", ...);
// none for any other key.
std::optional<std::string_view> named_key_label(tk::NamedKey key);
// The key a chord word names: a table name ("pageup"), an alias ("esc",
// "arrowleft") or a lower-cased label ("pgup"); none for any other word.
std::optional<tk::NamedKey> named_key_of_word(std::string_view word);

// --- The table in force ----------------------------------------------------

// For each action in display order, its default chord when it has one.
std::vector<Keybinding> default_keybindings();
// The bindings a configured table (action id -> chord text) gives over the
// defaults. The table is walked in key byte order, so where two entries
// claim one chord the same one wins on every run.
std::vector<Keybinding> build_keybindings(const std::map<std::string, std::string>& configured);
// Builds from `configured` and replaces the process-wide table.
void install_keybindings(const std::map<std::string, std::string>& configured);
// A copy of the table in force, in the order bindings were added.
std::vector<Keybinding> keybinding_table();
// The first action bound to this chord (flags equal, key matched as a key
// press matches); none when no binding fits.
std::optional<ShortcutAction> match_keybinding(const tk::Key& key, tk::Modifiers modifiers);

// "Ctrl+", "Shift+", "Alt+" as set, then the key's label or the character in
// upper case ("Ctrl+Shift+K"); "?" for a named key without a label.
std::string chord_label(const Keybinding& binding);
// The chord label of the action's first binding in force; none when unbound.
std::optional<std::string> action_chord_label(ShortcutAction action);

// --- The keyboard listener -------------------------------------------------

// The callback of the keyboard subscription: a key press no widget captured
// becomes KeybindCaptured while a rebind waits for its chord, a focus move,
// one of the plain navigation keys, or Shortcut(action); anything else
// yields nothing. Safe on any thread.
std::optional<Message> shortcut_key_listener(const tk::Event& event, tk::EventStatus status);

// --- Translating an action -------------------------------------------------

// The message an action stands for with a vault open: a view action selects
// an open tab of its view (the main tab or an extra tab) before it opens a
// new one.
Message shortcut_message(ShortcutAction action, const ViewTab& main_tab, const std::vector<ViewTab>& extra_tabs);
// The message an action stands for without a vault (views always open anew).
Message shortcut_message_without_vault(ShortcutAction action);

// --- Rebinding ----------------------------------------------------------------

// The chord a captured press would make, or none: a named key of the chord
// table (the arrows only with Ctrl or Alt), or a character (lower case, not
// blank, not "+") with Ctrl or Alt. Only the chord of the answer counts; its
// action is left at the first one.
std::optional<Keybinding> keybinding_from_key_event(const CapturedKey& key, tk::Modifiers modifiers);
// The chord text to store for a captured press ("ctrl+shift+k"); none when
// the press cannot be bound.
std::optional<std::string> captured_chord_text(const CapturedKey& key, tk::Modifiers modifiers);
// Another action whose binding in force has the captured chord; none when
// no other action holds it.
std::optional<ShortcutAction> find_chord_conflict(const CapturedKey& key, tk::Modifiers modifiers,
                                                  ShortcutAction pending);
// Under the settings lock: stores `chord` for the action (and an empty text
// for `conflict`, which loses the chord), installs the table and saves
// config.toml. The error is the save's; the table is installed either way.
Status assign_keybinding(ShortcutAction action, std::string_view chord, std::optional<ShortcutAction> conflict);
// Under the settings lock: drops the action's stored chord (all of them for
// none), installs what is left and saves config.toml (its error returned).
Status reset_keybinding(std::optional<ShortcutAction> action);

}  // namespace corvane::ui
