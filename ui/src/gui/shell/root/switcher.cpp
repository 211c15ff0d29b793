// The strip of screen buttons at the top of an open vault, with a chip for
// each open per-person tab.
#include <array>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/root/root.hpp"
#include "gui/shortcuts/shortcuts.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// One fixed button of the strip. The texts are views, so they must point at storage that lasts for
// the whole run, as the literals in the table do.
struct ScreenEntry {
  std::string_view icon;
  std::string_view label_key;
  ShortcutAction action;
  std::optional<ViewKind> lights_for;  // none: the home screen
  // A function and not a stored message, since the table is const while each button takes over a
  // message of its own by move.
  Message (*without_tab)();
};

// The order of the rows is the order of the buttons. The array's size must be changed together
// with the rows: a tenth row does not compile, while a row too few leaves an entry whose
// without_tab is null, and screen_switcher_row calls it for every entry.
const std::array<ScreenEntry, 9>& screen_entries() {
  static const std::array<ScreenEntry, 9> entries{{
      {"home", "shell.home", ShortcutAction::Home, std::nullopt, [] { return Message{m::GoHome{}}; }},
      {"tree", "action.tree", ShortcutAction::Tree, view::Tree{}, [] { return Message{m::ShowFounderTree{}}; }},
      {"network", "action.network", ShortcutAction::Network, view::Graph{},
       [] { return Message{m::ShowNetwork{}}; }},
      {"map", "action.map", ShortcutAction::Map, view::Map{}, [] { return Message{m::ShowMap{}}; }},
      {"timeline", "tab.timeline", ShortcutAction::Timeline, view::Timeline{},
       [] { return Message{m::ShowTimeline{}}; }},
      {"snapshot", "tab.snapshot", ShortcutAction::Snapshot, view::Snapshot{},
       [] { return Message{m::ShowSnapshot{}}; }},
      {"stats", "stats.title", ShortcutAction::Stats, view::Stats{}, [] { return Message{m::ShowStats{}}; }},
      {"health", "health.title", ShortcutAction::ResearchHealth, view::ResearchHealth{},
       [] { return Message{m::ShowResearchHealth{}}; }},
      {"query", "query.title", ShortcutAction::Query, view::Query{},
       [] { return Message{m::ShowQuery{QueryEntityKind::People}}; }},
  }};
  return entries;
}

// Looks only at which alternative is held, not at its contents: two analyses with different
// identifiers are the same kind.
bool same_kind(const ViewKind& a, const ViewKind& b) { return a.index() == b.index(); }

bool any_tab_of_kind(const std::vector<OpenTab>& tabs, const ViewKind& kind) {
  for (const OpenTab& tab : tabs)
    if (same_kind(tab.key, kind)) return true;
  return false;
}

// ShowAnalysis carries a view of its identifier: the identifiers live here
// for the run, as the profile hands out fresh copies on every call.
std::string_view interned(const std::string& id) {
  // A set's nodes do not move when others are added, and nothing is erased here, so a view handed
  // out once stays good. Asking again for a known identifier returns the stored one, so the set
  // grows only with distinct identifiers. The lock covers callers on different threads.
  static std::mutex lock;
  static std::set<std::string, std::less<>> ids;
  std::lock_guard guard(lock);
  return *ids.insert(id).first;
}

// An action with no chord shows the bare label. With a label "Map" and a chord "Ctrl+M" the result
// is "Map  (Ctrl+M)".
std::string tooltip_of(const std::string& label, ShortcutAction action) {
  std::optional<std::string> chord = action_chord_label(action);
  if (!chord) return label;
  return label + "  (" + *chord + ")";
}

// These kinds have no button in the strip, so the chip is what selects and closes them there. A
// new kind with neither a button nor a place in this test could be open without showing in the
// strip.
bool gets_chip(const ViewKind& key) {
  return std::holds_alternative<view::LifeStory>(key) || std::holds_alternative<view::HistoryDiff>(key) ||
         std::holds_alternative<view::Compare>(key) || std::holds_alternative<view::AddRelative>(key);
}

// Title and cross are separate buttons side by side, so a press on the cross closes the tab
// without selecting it first. Both messages carry the full key, not a position in the list, which
// could shift as tabs close.
tk::Element tab_chip(const OpenTab& tab, bool active) {
  tk::Element title = tk::element(tk::button(tk::text(tab.title).size(13))
                                      .padding(2)
                                      .style(ghost_button_style)
                                      .on_press(msg(m::SelectView{tab.key})));
  tk::Element close = tk::element(tk::button(tk::text("×").size(14))
                                      .padding(tk::Padding(0, 4))
                                      .style(ghost_button_style)
                                      .on_press(msg(m::CloseView{tab.key})));
  // The style function is kept and called later with the theme, so it holds its own copy of the
  // flag.
  return tk::element(tk::container(tk::row({std::move(title), std::move(close)}).spacing(2))
                         .padding(tk::Padding(1, 6))
                         .style([active](const tk::Theme& theme) { return tab_chip_style(theme, active); }));
}

// No identifier gives the "unknown" text; one that the tree lacks, or whose person has an empty
// name, gives the identifier itself, so that the title still tells the tabs apart.
std::string person_name(const FamilyTree& tree, const std::optional<std::string>& id) {
  if (!id) return lookup_text("relation.unknown");
  auto found = tree.persons.find(*id);
  if (found == tree.persons.end()) return *id;
  std::string name = format_person_name_global(found->second);
  return name.empty() ? *id : name;
}

std::string tab_title(const Screen& screen, const FamilyTree& tree) {
  return std::visit(
      [&](const auto& s) -> std::string {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, MapScreen>) {
          // Tested before the plain person map, since a life story has a person too and would
          // otherwise be titled as that person's map.
          if (s.life_story) return lookup_text_with_args("tab.life_story_of", {{"name", person_name(tree, s.person)}});
          return lookup_text(s.person ? "tab.person_map" : "tab.map");
        } else if constexpr (std::is_same_v<S, HistoryDiffScreen>) {
          return s.title.empty() ? lookup_text("tab.history_diff") : s.title;
        } else if constexpr (std::is_same_v<S, CompareScreen>) {
          return lookup_text("tab.compare");
        } else if constexpr (std::is_same_v<S, AddRelativeScreen>) {
          return lookup_text("tab.add_relative");
        } else if constexpr (std::is_same_v<S, TreeScreen>) {
          return lookup_text("tab.tree");
        } else if constexpr (std::is_same_v<S, GraphScreen>) {
          return lookup_text("tab.graph");
        } else if constexpr (std::is_same_v<S, StatsScreen>) {
          return lookup_text("tab.stats");
        } else if constexpr (std::is_same_v<S, SnapshotScreen>) {
          return lookup_text("tab.snapshot");
        } else if constexpr (std::is_same_v<S, ResearchHealthScreen>) {
          return lookup_text("tab.health");
        } else if constexpr (std::is_same_v<S, QueryScreen>) {
          return lookup_text("tab.query");
        } else if constexpr (std::is_same_v<S, TimelineScreen>) {
          return lookup_text(s.person ? "tab.person_timeline" : "tab.timeline");
        } else if constexpr (std::is_same_v<S, AnalysisScreen>) {
          // The raw identifier, not a translated label. Analyses get no chip, so the strip does
          // not show this title; their buttons take the label from the profile.
          return s.id;
        } else {
          return std::string();
        }
      },
      screen);
}

}  // namespace

std::vector<OpenTab> open_tabs_of(const VaultWorkspace& ws) {
  std::vector<OpenTab> tabs;
  auto add = [&](const ViewTab& tab) {
    // The tree is dereferenced only for a tab that has a key, so a workspace with nothing but the
    // home tab may be without one, as while a vault is still loading.
    if (auto key = view_key(tab)) tabs.push_back(OpenTab{std::move(*key), tab_title(tab.screen, *ws.tree)});
  };
  add(ws.main_tab);
  for (const ViewTab& tab : ws.extra_tabs) add(tab);
  return tabs;
}

tk::Element screen_switcher_row(const std::optional<ViewKind>& current, const std::vector<OpenTab>& tabs,
                                const ProductProfile& profile) {
  std::vector<tk::Element> items;
  for (const ScreenEntry& entry : screen_entries()) {
    // With no current view only the home button lights. With a current view the button of its kind
    // lights, and none of these does for a kind that has no button, such as a comparison.
    const bool active = entry.lights_for ? (current && same_kind(*current, *entry.lights_for)) : !current;
    Message message = entry.without_tab();
    // An open tab is selected, not opened again; the entry's own message is kept for when no tab
    // of its kind exists.
    if (entry.lights_for && any_tab_of_kind(tabs, *entry.lights_for)) message = m::SelectView{*entry.lights_for};
    std::string label = lookup_text(entry.label_key);
    // Must come before the button is built, which moves the label away.
    std::string tooltip = tooltip_of(label, entry.action);
    items.push_back(nav_button(std::string(entry.icon), std::move(label), std::move(tooltip), std::move(message), active));
  }
  for (const AnalysisEntry& analysis : profile.analyses()) {
    const ViewKind key = view::Analysis{analysis.id};
    // Compared by the whole key, unlike the buttons above: all analyses share one kind, so a test
    // by kind would light every one of them at once.
    const bool active = current && *current == key;
    bool open = false;
    for (const OpenTab& tab : tabs) open = open || tab.key == key;
    // The message holds only a view of the identifier and is handled after this row has been
    // built, so it must not point into the profile's copy, which is gone by then.
    Message message = open ? Message{m::SelectView{key}} : Message{m::ShowAnalysis{interned(analysis.id)}};
    std::string label = lookup_text(analysis.label_key);
    // Analyses have no shortcut action, so the label doubles as the tooltip.
    items.push_back(nav_button("stats", label, label, std::move(message), active));
  }
  for (const OpenTab& tab : tabs) {
    if (!gets_chip(tab.key)) continue;
    items.push_back(tab_chip(tab, current && same_kind(*current, tab.key)));
  }
  // Wraps, so that many open chips run on to further lines and are not squeezed into one.
  return tk::element(tk::wrapping_row(std::move(items))
                         .spacing(2)
                         .line_spacing(2)
                         .padding(tk::Padding(4, 6))
                         .width(tk::fill())
                         .align_y(tk::Alignment::Center));
}

}  // namespace corvane::ui
