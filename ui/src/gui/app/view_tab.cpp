/*
 * Derives a tab's key from the screen it holds, so no separate key has to be kept in step.
 * tab_has_key builds on that to match a tab against a wanted key.
 */
#include "gui/app/view_tab.hpp"

#include <variant>

#include "gui/app/overloaded.hpp"

namespace corvane::ui {

std::optional<ViewKind> view_key_of_screen(const Screen& screen) {
  // There is one lambda per screen type and no catch-all, so a new Screen alternative does not
  // compile until its key is decided here. Each spells out the optional return type, as std::visit
  // requires the same type from all.
  return std::visit(Overloaded{
                        [](const HomeScreen&) -> std::optional<ViewKind> { return std::nullopt; },
                        [](const TreeScreen&) -> std::optional<ViewKind> { return view::Tree{}; },
                        [](const GraphScreen&) -> std::optional<ViewKind> { return view::Graph{}; },
                        [](const MapScreen& s) -> std::optional<ViewKind> {
                          // The same screen type yields two keys, so switching the mode changes
                          // which key finds the tab.
                          if (s.life_story) return view::LifeStory{};
                          return view::Map{};
                        },
                        [](const StatsScreen&) -> std::optional<ViewKind> { return view::Stats{}; },
                        [](const SnapshotScreen&) -> std::optional<ViewKind> { return view::Snapshot{}; },
                        [](const ResearchHealthScreen&) -> std::optional<ViewKind> { return view::ResearchHealth{}; },
                        [](const QueryScreen&) -> std::optional<ViewKind> { return view::Query{}; },
                        [](const AnalysisScreen& s) -> std::optional<ViewKind> { return view::Analysis{s.id}; },
                        [](const TimelineScreen&) -> std::optional<ViewKind> { return view::Timeline{}; },
                        [](const HistoryDiffScreen&) -> std::optional<ViewKind> { return view::HistoryDiff{}; },
                        [](const CompareScreen&) -> std::optional<ViewKind> { return view::Compare{}; },
                        [](const AddRelativeScreen&) -> std::optional<ViewKind> { return view::AddRelative{}; },
                    },
                    screen);
}

bool tab_has_key(const ViewTab& tab, const ViewKind& key) {
  const auto own = view_key(tab);
  // The first test covers the home tab, whose empty key must not be dereferenced.
  return own && *own == key;
}

}  // namespace corvane::ui
