#pragma once
// The family tree screen: back and forward, the hint and the SVG button
// over the canvas, or the notice that stands in for a tree that is too
// large or whose person is gone; and the steps that keep a tree tab's model
// in line with its options and the graph.
#include <filesystem>

#include "gui/app/revision.hpp"
#include "gui/app/screens/tree.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct TreeScreenFlags {
  bool back = false;     // the tree's history has an entry before the current one
  bool forward = false;  // and one after it
};

tk::Element tree_screen_view(const TreeScreen& screen, const std::filesystem::path& vault_root,
                             TreeScreenFlags flags);

// Whether the screen shows cards (the SVG button works only then).
bool tree_screen_has_cards(const TreeScreen& screen);

// Builds the tab's model from the graph and its options, recomputes the
// filter set and clears the drawing cache. `revision`: the graph's data
// revision, under which the graph's index (built once per graph change,
// not per rebuild) and its cards (each made once per graph change,
// language and name order) are kept.
void rebuild_tree_screen(TreeScreen& screen, const FamilyTree& tree, Revision revision);
// Only the filter set (the filters do not change the model) and the cache.
// The set holds the shown persons that pass; no other id is looked up.
void refilter_tree_screen(TreeScreen& screen, const FamilyTree& tree);

}  // namespace corvane::ui
