/*
 * Matches key presses against a table of chords and turns the action found into a message. The
 * table is built by laying configured chord texts over the constant default rows, and is swapped
 * in under an exclusive lock while lookups share the lock. Translating an action into what it does
 * is a separate step, which needs the open tabs and not the table. A rebind runs the other way:
 * the captured press is checked, written as chord text, compared with the bindings in force,
 * stored in the settings and built into a new table. The text written there has to stay readable
 * by parse_chord.
 */
#include "gui/shortcuts/shortcuts.hpp"

#include <mutex>
#include <shared_mutex>
#include <utility>

#include "config/settings_file.hpp"
#include "gui/app/settings_section.hpp"
#include "gui/app/handler.hpp"
#include "gui/app/settings_msg.hpp"
#include "gui/app/view_tab.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

using tk::NamedKey;
using A = ShortcutAction;

// There is no Shift field, so no default chord can ask for Shift. A row with no named key and an
// empty character stands for an action without a default.
struct ActionRow {
  std::string_view id;
  // The default chord: a named key or a character, and its modifiers.
  NamedKey named = NamedKey::None;
  std::string_view character;
  bool ctrl = false;
  bool alt = false;
};

// The four helpers fill ActionRow by position, so a field added or moved there has to be followed
// here.
constexpr ActionRow ctrl_char(std::string_view id, std::string_view c) { return {id, NamedKey::None, c, true, false}; }
constexpr ActionRow bare(std::string_view id, NamedKey key) { return {id, key, {}, false, false}; }
constexpr ActionRow with_alt(std::string_view id, NamedKey key) { return {id, key, {}, false, true}; }
constexpr ActionRow unbound(std::string_view id) { return {id, NamedKey::None, {}, false, false}; }

// By code. Character defaults are Ctrl plus the character; F1 and Escape go
// without modifiers; the history steps use Alt alone.
constexpr std::array<ActionRow, kShortcutActionCount> kActions{{
    ctrl_char("new_person", "n"),
    ctrl_char("save_edit", "s"),
    ctrl_char("home", "h"),
    ctrl_char("tree", "1"),
    ctrl_char("network", "2"),
    ctrl_char("map", "3"),
    ctrl_char("stats", "6"),
    ctrl_char("research_health", "7"),
    ctrl_char("timeline", "4"),
    ctrl_char("snapshot", "5"),
    ctrl_char("query", "8"),
    ctrl_char("toggle_people", "b"),
    ctrl_char("toggle_inspector", "i"),
    ctrl_char("toggle_filters", "l"),
    ctrl_char("toggle_settings", ","),
    ctrl_char("toggle_sources", "e"),
    ctrl_char("toggle_research_log", "g"),
    ctrl_char("toggle_health", "q"),
    unbound("toggle_vocabulary"),
    ctrl_char("toggle_anniversaries", "k"),
    ctrl_char("toggle_places", "m"),
    unbound("toggle_map_packs"),
    unbound("toggle_map_editor"),
    unbound("toggle_graph_panel"),
    unbound("toggle_tree_panel"),
    bare("info", NamedKey::F1),
    bare("clear_graph_highlight", NamedKey::Escape),
    with_alt("nav_back", NamedKey::ArrowLeft),
    with_alt("nav_forward", NamedKey::ArrowRight),
    ctrl_char("quick_find", "p"),
}};

// The enumerator's value is the index, unchecked, so the rows of kActions must follow the enum and
// not the display order. The two differ: place 6 is stats in kActions and Timeline in
// kShortcutDisplayOrder.
const ActionRow& row_of(ShortcutAction action) { return kActions[static_cast<std::size_t>(action)]; }

// `name` is the word a chord text uses and `label` is what the user sees. The label is also
// written to the settings in lower case, so it must not contain "+" and must lead back to the same
// key in named_key_of_word.
struct NamedKeyRow {
  std::string_view name;
  NamedKey key;
  std::string_view label;
};

// The size is written out: a row too many does not compile, while a size too large would add rows
// with an empty name and label.
constexpr std::array<NamedKeyRow, 23> kNamedKeys{{
    {"f1", NamedKey::F1, "F1"},
    {"f2", NamedKey::F2, "F2"},
    {"f3", NamedKey::F3, "F3"},
    {"f4", NamedKey::F4, "F4"},
    {"f5", NamedKey::F5, "F5"},
    {"f6", NamedKey::F6, "F6"},
    {"f7", NamedKey::F7, "F7"},
    {"f8", NamedKey::F8, "F8"},
    {"f9", NamedKey::F9, "F9"},
    {"f10", NamedKey::F10, "F10"},
    {"f11", NamedKey::F11, "F11"},
    {"f12", NamedKey::F12, "F12"},
    {"escape", NamedKey::Escape, "Esc"},
    {"left", NamedKey::ArrowLeft, "Left"},
    {"right", NamedKey::ArrowRight, "Right"},
    {"up", NamedKey::ArrowUp, "Up"},
    {"down", NamedKey::ArrowDown, "Down"},
    {"home", NamedKey::Home, "Home"},
    {"end", NamedKey::End, "End"},
    {"pageup", NamedKey::PageUp, "PgUp"},
    {"pagedown", NamedKey::PageDown, "PgDn"},
    {"delete", NamedKey::Delete, "Del"},
    {"insert", NamedKey::Insert, "Ins"},
}};

// Words for named keys beside the table's names.
constexpr std::array<std::pair<std::string_view, NamedKey>, 5> kKeyAliases{{
    {"esc", NamedKey::Escape},
    {"arrowup", NamedKey::ArrowUp},
    {"arrowleft", NamedKey::ArrowLeft},
    {"arrowdown", NamedKey::ArrowDown},
    {"arrowright", NamedKey::ArrowRight},
}};

// Arrows are told apart because a rebind takes them only with Ctrl or Alt.
bool is_arrow(NamedKey key) {
  return key == NamedKey::ArrowUp || key == NamedKey::ArrowDown || key == NamedKey::ArrowLeft ||
         key == NamedKey::ArrowRight;
}

// Bytes outside A to Z pass through unchanged, so the bytes of a multi-byte UTF-8 character are
// never altered.
char ascii_fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Folding never changes the length, so texts of different sizes cannot match, and the loop may
  // index both by one counter.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_fold(a[i]) != ascii_fold(b[i])) return false;
  return true;
}

// The table in force. Key presses read it from the toolkit's event thread;
// installs replace it from the GUI thread.
struct BindingTable {
  // Guards `bindings`: lookups and copies hold it shared, and install_keybindings holds it alone.
  std::shared_mutex lock;
  // Filled at construction, so a key pressed before the first install already finds the defaults.
  std::vector<Keybinding> bindings = default_keybindings();
};

BindingTable& binding_table() {
  // Built on first use, and the language lets only one thread build it. default_keybindings runs
  // during that step, so it must not call binding_table itself.
  static BindingTable table;
  return table;
}

// One chord text read as a binding of `action`; none when it names no key.
std::optional<Keybinding> parse_chord(std::string_view text, ShortcutAction action) {
  // Splits at each "+", trims and lower-cases the words, and sorts them into modifiers and a key.
  // "Ctrl + Shift+K" gives ctrl, shift and the character "k"; the order of the words does not
  // matter, save that the last of several keys wins.
  Keybinding binding;
  binding.action = action;
  bool has_key = false;
  std::size_t start = 0;
  // When no "+" is left, `end` becomes the size and `start` one more than that, which ends the
  // loop. With "ctrl+" the last round starts at the size itself and reads an empty word.
  while (start <= text.size()) {
    std::size_t end = text.find('+', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string word = text::to_lower(text::trim(text.substr(start, end - start)));
    start = end + 1;
    // Empty words are skipped, so "ctrl++" holds a modifier and no key. The plus character
    // therefore cannot be written as a chord's key.
    if (word.empty()) continue;
    if (word == "ctrl" || word == "control") {
      binding.ctrl = true;
    } else if (word == "shift") {
      binding.shift = true;
    } else if (word == "alt" || word == "option") {
      binding.alt = true;
    } else if (const auto named = named_key_of_word(word)) {
      // Each key branch clears what the other one sets, so a binding never holds both kinds:
      // "a+f5" ends as F5 alone, and "f5+a" as "a" alone.
      binding.named = *named;
      binding.character.clear();
      has_key = true;
    } else {
      binding.named = NamedKey::None;
      binding.character = word;
      has_key = true;
    }
  }
  // Modifiers alone, such as "ctrl+shift", make no binding.
  if (!has_key) return std::nullopt;
  return binding;
}

// Whether a binding fires for a pressed key: the same named key, or a
// character of the same length equal up to ASCII case.
bool key_matches(const Keybinding& binding, const tk::Key& key) {
  // A named binding ignores the press's character, and a character binding refuses a press that
  // has a named key. Case is folded because the binding holds "k" while a press with Shift may
  // bring "K".
  if (binding.named != NamedKey::None) return key.named == binding.named;
  return key.named == NamedKey::None && equal_ignoring_ascii_case(binding.character, key.character);
}

Message settings_toggle() { return settings_message(SettingsMsg::Toggle{}); }
Message settings_open(SettingsSection section) { return settings_message(SettingsMsg::Open{section}); }

// The view a view action looks for among the open tabs; none for the others.
std::optional<ViewKind> view_of_action(ShortcutAction action) {
  // The cases here go with the Show messages of shortcut_message_without_vault. A view action left
  // out here would still open its view, but would never select a tab already open.
  switch (action) {
    case A::Tree: return view::Tree{};
    case A::Network: return view::Graph{};
    case A::Map: return view::Map{};
    case A::Stats: return view::Stats{};
    case A::ResearchHealth: return view::ResearchHealth{};
    case A::Timeline: return view::Timeline{};
    case A::Snapshot: return view::Snapshot{};
    case A::Query: return view::Query{};
    default: return std::nullopt;
  }
}

// The system key counts here, unlike in match_keybinding, so Space pressed with it is not taken as
// a plain Space.
bool no_modifiers(tk::Modifiers m) { return !m.control() && !m.alt() && !m.shift() && !m.logo(); }

}  // namespace

// Each action must stand here once. The id lookup and the defaults both walk this array, so an
// action left out would have no default chord, and its configured chord would be skipped as an
// unknown id.
const std::array<ShortcutAction, kShortcutActionCount> kShortcutDisplayOrder{
    A::NewPerson,         A::SaveEdit,          A::Home,           A::Tree,
    A::Network,           A::Map,               A::Timeline,       A::Snapshot,
    A::Stats,             A::ResearchHealth,    A::Query,          A::TogglePeople,
    A::ToggleInspector,   A::ToggleFilters,     A::ToggleSettings, A::ToggleSources,
    A::ToggleResearchLog, A::ToggleHealth,      A::ToggleVocabulary, A::ToggleAnniversaries,
    A::TogglePlaces,      A::ToggleMapPacks,    A::ToggleMapEditor, A::ToggleGraphPanel,
    A::ToggleTreePanel,   A::Info,              A::ClearGraphHighlight, A::NavBack,
    A::NavForward,        A::QuickFind,
};

// The view points at a string literal of the constant table, so it stays valid for the whole run.
std::string_view shortcut_action_id(ShortcutAction action) { return row_of(action).id; }

std::optional<ShortcutAction> shortcut_action_of_id(std::string_view id) {
  for (ShortcutAction action : kShortcutDisplayOrder)
    if (row_of(action).id == id) return action;
  return std::nullopt;
}

// The character counts only when there is no named key. The action is left out, unlike in
// operator==, so that bindings of two different actions can be found to clash. Character texts
// must already be in lower case, since they are compared byte by byte.
bool Keybinding::same_chord(const Keybinding& other) const {
  return ctrl == other.ctrl && shift == other.shift && alt == other.alt && named == other.named &&
         (named != NamedKey::None || character == other.character);
}

// Having a label is also the test for whether a named key may be bound at all.
std::optional<std::string_view> named_key_label(NamedKey key) {
  for (const NamedKeyRow& row : kNamedKeys)
    if (row.key == key) return row.label;
  return std::nullopt;
}

// Compares the word as it stands, so the caller lower-cases it first, as parse_chord does. Names
// are tried first, then aliases, then labels: "pageup" is found in the first pass, "esc" in the
// second and "pgup" in the last.
std::optional<NamedKey> named_key_of_word(std::string_view word) {
  for (const NamedKeyRow& row : kNamedKeys)
    if (row.name == word) return row.key;
  for (const auto& [alias, key] : kKeyAliases)
    if (alias == word) return key;
  // The labels in lower case ("pgup", "del"); the others equal their names.
  for (const NamedKeyRow& row : kNamedKeys)
    if (text::to_lower(row.label) == word) return row.key;
  return std::nullopt;
}

std::vector<Keybinding> default_keybindings() {
  std::vector<Keybinding> out;
  for (ShortcutAction action : kShortcutDisplayOrder) {
    const ActionRow& row = row_of(action);
    // Five rows have neither kind of key, so the thirty actions give 25 default bindings.
    if (row.named == NamedKey::None && row.character.empty()) continue;
    // `shift` is not set and so stays false.
    out.push_back(Keybinding{.named = row.named,
                             .character = std::string(row.character),
                             .ctrl = row.ctrl,
                             .alt = row.alt,
                             .action = action});
  }
  return out;
}

// Starts from the defaults and applies the entries one by one, keeping at most one binding for an
// action and one action for a chord. With home set to "ctrl+s" and save_edit to "ctrl+h", the
// first entry takes Ctrl+S from save_edit, the second then gives save_edit Ctrl+H, and the two
// have swapped.
std::vector<Keybinding> build_keybindings(const std::map<std::string, std::string>& configured) {
  std::vector<Keybinding> list = default_keybindings();
  for (const auto& [id, text] : configured) {
    const auto action = shortcut_action_of_id(id);
    // An id that no action has is passed over, and the other entries still apply.
    if (!action) continue;
    // Must come before the chord is read: an action with an entry loses its default even when the
    // text turns out to hold no key, and that is how a blank entry unbinds it.
    std::erase_if(list, [&](const Keybinding& b) { return b.action == *action; });
    // A blank text leaves the action unbound, as does a chord without a key.
    auto binding = parse_chord(text, *action);
    if (!binding) continue;
    // The chord is taken from whichever action holds it so far, so the later entry wins. If home
    // and tree both ask for "ctrl+j", tree gets it and home is left with no binding, its default
    // being gone already.
    std::erase_if(list, [&](const Keybinding& b) { return b.same_chord(*binding); });
    list.push_back(std::move(*binding));
  }
  return list;
}

void install_keybindings(const std::map<std::string, std::string>& configured) {
  // Built before the lock is taken, so a key press waits at most for the move below.
  std::vector<Keybinding> list = build_keybindings(configured);
  BindingTable& table = binding_table();
  std::unique_lock guard(table.lock);
  table.bindings = std::move(list);
}

std::vector<Keybinding> keybinding_table() {
  BindingTable& table = binding_table();
  std::shared_lock guard(table.lock);
  // The copy is made before the guard lets go of the lock, so the caller may keep it while
  // installs go on.
  return table.bindings;
}

std::optional<ShortcutAction> match_keybinding(const tk::Key& key, tk::Modifiers modifiers) {
  BindingTable& table = binding_table();
  std::shared_lock guard(table.lock);
  // The flags must be equal, not merely included: Ctrl+Shift+N does not fire a binding on Ctrl+N.
  // The system key is not looked at.
  for (const Keybinding& b : table.bindings)
    if (b.ctrl == modifiers.control() && b.shift == modifiers.shift() && b.alt == modifiers.alt() &&
        key_matches(b, key))
      return b.action;
  return std::nullopt;
}

// Besides being shown, this text in lower case is what a rebind stores, so the modifier words and
// the "+" between them must remain ones that parse_chord reads.
std::string chord_label(const Keybinding& binding) {
  std::string out;
  if (binding.ctrl) out += "Ctrl+";
  if (binding.shift) out += "Shift+";
  if (binding.alt) out += "Alt+";
  if (binding.named != NamedKey::None)
    out += named_key_label(binding.named).value_or("?");
  else
    out += text::to_upper(binding.character);
  return out;
}

std::optional<std::string> action_chord_label(ShortcutAction action) {
  BindingTable& table = binding_table();
  // Held while the label is built, since `b` refers into the table.
  std::shared_lock guard(table.lock);
  for (const Keybinding& b : table.bindings)
    if (b.action == action) return chord_label(b);
  return std::nullopt;
}

// --- The listener --------------------------------------------------------------

std::optional<Message> shortcut_key_listener(const tk::Event& event, tk::EventStatus status) {
  // A press that a widget has taken, such as typing in a text field, fires no shortcut, and a
  // waiting rebind does not see it either.
  if (status == tk::EventStatus::Captured) return std::nullopt;
  const auto* press = std::get_if<tk::event::KeyPressed>(&event);
  if (!press) return std::nullopt;
  const tk::Key& key = press->key;
  const tk::Modifiers mods = press->modifiers;

  // Comes before all other handling, so that while a rebind waits, Tab, Space and chords already
  // bound are reported as captured instead of doing their usual work.
  if (rebind_capture_active()) {
    // Stays Unidentified when the press has neither a named key nor a character. The message is
    // still sent, and keybinding_from_key_event later answers none for it.
    CapturedKey captured = captured::Unidentified{};
    if (key.named != NamedKey::None)
      captured = captured::Named{key.named};
    else if (!key.character.empty())
      captured = captured::Character{key.character};
    return Message(m::KeybindCaptured{std::move(captured), mods});
  }
  // Shift is let through because it only picks the direction. Tab with Ctrl, Alt or the system key
  // goes on to the table.
  if (key.is(NamedKey::Tab) && !mods.control() && !mods.alt() && !mods.logo()) {
    if (mods.shift()) return Message(m::FocusPrevious{});
    return Message(m::FocusNext{});
  }
  // These keys are answered before the table is asked. With a modifier they fall through to it, so
  // Alt+Left and Ctrl+Up can be bound.
  if (no_modifiers(mods)) {
    if (key.is(NamedKey::Space)) return Message(m::SpaceKey{});
    if (key.is(NamedKey::ArrowDown)) return Message(m::QuickFindMove{1});
    if (key.is(NamedKey::ArrowUp)) return Message(m::QuickFindMove{-1});
  }
  if (const auto action = match_keybinding(key, mods)) return Message(m::Shortcut{*action});
  return std::nullopt;
}

// --- Translation ------------------------------------------------------------------

Message shortcut_message_without_vault(ShortcutAction action) {
  // There is no default case, so a compiler that warns about switches can point out an action
  // added without a message.
  switch (action) {
    case A::NewPerson: return m::NewPerson{};
    case A::SaveEdit: return m::Save{};
    case A::Home: return m::GoHome{};
    case A::Tree: return m::ShowFounderTree{};
    case A::Network: return m::ShowNetwork{};
    case A::Map: return m::ShowMap{};
    case A::Stats: return m::ShowStats{};
    case A::ResearchHealth: return m::ShowResearchHealth{};
    case A::Timeline: return m::ShowTimeline{};
    case A::Snapshot: return m::ShowSnapshot{};
    case A::Query: return m::ShowQuery{QueryEntityKind::People};
    case A::TogglePeople: return m::TogglePanel{PanelId::People};
    case A::ToggleInspector: return m::TogglePanel{PanelId::Inspector};
    case A::ToggleFilters: return m::TogglePanel{PanelId::Filters};
    case A::ToggleSettings: return settings_toggle();
    case A::ToggleSources: return m::TogglePanel{PanelId::Sources};
    case A::ToggleResearchLog: return m::TogglePanel{PanelId::ResearchLog};
    case A::ToggleHealth: return m::TogglePanel{PanelId::Health};
    case A::ToggleVocabulary: return settings_open(SettingsSection::Vocabulary);
    case A::ToggleAnniversaries: return m::TogglePanel{PanelId::Anniversaries};
    case A::TogglePlaces: return m::TogglePanel{PanelId::Places};
    case A::ToggleMapPacks: return m::TogglePanel{PanelId::MapPacks};
    case A::ToggleMapEditor: return m::TogglePanel{PanelId::MapEditor};
    case A::ToggleGraphPanel: return m::TogglePanel{PanelId::Graph};
    case A::ToggleTreePanel: return m::TogglePanel{PanelId::Tree};
    // The about card is the settings page's last section.
    case A::Info: return settings_open(SettingsSection::About);
    case A::ClearGraphHighlight: return m::GraphClearHighlight{};
    case A::NavBack: return m::NavBack{};
    case A::NavForward: return m::NavForward{};
    case A::QuickFind: return m::OpenQuickFind{};
  }
  // Reached only by a value without a case above.
  return m::GoHome{};
}

// For a view action, looks for a tab of that view, first the main one and then the extra ones.
// Other actions, and views with no open tab, get the same message as without a vault.
Message shortcut_message(ShortcutAction action, const ViewTab& main_tab, const std::vector<ViewTab>& extra_tabs) {
  // A life-story map has its own key, so it never counts as the map.
  if (const auto wanted = view_of_action(action)) {
    // The message carries the view and not a tab's place, so it is the same whichever tab matched.
    if (tab_has_key(main_tab, *wanted)) return m::SelectView{*wanted};
    for (const ViewTab& tab : extra_tabs)
      if (tab_has_key(tab, *wanted)) return m::SelectView{*wanted};
  }
  return shortcut_message_without_vault(action);
}

// --- Rebinding ----------------------------------------------------------------------

std::optional<Keybinding> keybinding_from_key_event(const CapturedKey& key, tk::Modifiers modifiers) {
  // Shift is left out on purpose of the test: Shift with a letter is ordinary typing, so it cannot
  // make a character chord alone.
  const bool ctrl_or_alt = modifiers.control() || modifiers.alt();
  Keybinding binding;
  binding.ctrl = modifiers.control();
  binding.shift = modifiers.shift();
  binding.alt = modifiers.alt();
  if (const auto* named = std::get_if<captured::Named>(&key)) {
    // A key without a label could not be written as chord text, so Tab, for one, is refused. F5
    // passes even with no modifier.
    if (!named_key_label(named->v0)) return std::nullopt;
    // Plain Up and Down are used by the listener before it asks the table; the rule covers all
    // four arrows, and Shift alone does not lift it.
    if (is_arrow(named->v0) && !ctrl_or_alt) return std::nullopt;
    binding.named = named->v0;
    return binding;
  }
  if (const auto* character = std::get_if<captured::Character>(&key)) {
    std::string lower = text::to_lower(character->v0);
    // parse_chord would read a blank or a "+" as an empty word and find no key, so neither may be
    // stored.
    if (text::is_blank(lower) || lower == "+" || !ctrl_or_alt) return std::nullopt;
    binding.character = std::move(lower);
    return binding;
  }
  return std::nullopt;
}

std::optional<std::string> captured_chord_text(const CapturedKey& key, tk::Modifiers modifiers) {
  const auto binding = keybinding_from_key_event(key, modifiers);
  if (!binding) return std::nullopt;
  // Goes by way of the label and back: Ctrl with Page Up is labelled "Ctrl+PgUp", stored as
  // "ctrl+pgup", and read again through the lower-cased labels of named_key_of_word.
  return text::to_lower(chord_label(*binding));
}

std::optional<ShortcutAction> find_chord_conflict(const CapturedKey& key, tk::Modifiers modifiers,
                                                  ShortcutAction pending) {
  const auto candidate = keybinding_from_key_event(key, modifiers);
  if (!candidate) return std::nullopt;
  BindingTable& table = binding_table();
  std::shared_lock guard(table.lock);
  // The action's own present chord is no conflict, so pressing it again is accepted. Only the
  // chord is compared, because the candidate's action is just the field's default.
  for (const Keybinding& b : table.bindings)
    if (b.action != pending && b.same_chord(*candidate)) return b.action;
  return std::nullopt;
}

Status assign_keybinding(ShortcutAction action, std::string_view chord, std::optional<ShortcutAction> conflict) {
  return update_app_config([&](AppConfig& config) {
    // The stored map is absent until the first rebind, and absent again after a full reset.
    if (!config.keybindings) config.keybindings.emplace();
    auto& stored = *config.keybindings;
    // The blank entry is needed, not just tidy. If tree is stored with "ctrl+j" and home now takes
    // it, tree comes later in the map and would win the chord back at the next build. It is
    // written before the new chord, so the new chord stands if both ids are the same.
    if (conflict) stored[std::string(shortcut_action_id(*conflict))] = "";
    stored[std::string(shortcut_action_id(action))] = std::string(chord);
    // Installed from the map just changed, inside the update, so the table is built from the same
    // entries that the settings hold.
    install_keybindings(stored);
  });
}

Status reset_keybinding(std::optional<ShortcutAction> action) {
  return update_app_config([&](AppConfig& config) {
    // Removing the entry brings the default back, where storing a blank would unbind the action.
    // The default chord is still lost if another action's entry claims it, and an action blanked
    // by an earlier conflict stays unbound until it is reset itself.
    if (!action)
      config.keybindings.reset();
    else if (config.keybindings)
      config.keybindings->erase(std::string(shortcut_action_id(*action)));
    // With no stored map an empty one is used, which gives exactly the defaults.
    install_keybindings(config.keybindings.value_or(std::map<std::string, std::string>{}));
  });
}

}  // namespace corvane::ui
