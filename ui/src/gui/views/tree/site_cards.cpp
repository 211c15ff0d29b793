#include "gui/views/tree/site_cards.hpp"

#include <utility>

#include "gui/views/tree/card.hpp"
#include "gui/views/tree/layout.hpp"

namespace corvane::ui {

namespace {

// What one export prepares for all of its trees: the graph's index, each
// person's card and each card's SVG with its numbers left out.
struct Bound {
  TreeGraphIndex index;
  TreeCardTemplates templates;
  TreeCardPieces pieces;
};

// A laid-out mini-tree as the provider hands it back to itself: the model
// and, when bound, each card's template number and the export's kept cards.
struct SiteTree {
  TreeModel model;
  std::vector<std::uint32_t> keys;
  std::shared_ptr<const Bound> bound;
};

SiteTreeLayout site_tree_layout(const FamilyTree& tree, const std::string& focus, std::int32_t generations,
                                std::shared_ptr<const Bound> bound) {
  static const ChosenFamilies kNone;
  auto site = std::make_shared<SiteTree>();
  // No descendant counts: the site draws no markers, and the mini-trees
  // of early ancestors would each walk whole lines of descendants.
  site->model = layout_tree(tree, focus, generations, generations, false, 150.0f, 48.0f, false, kNone, nullptr,
                            bound ? &bound->index : nullptr, bound ? &bound->templates : nullptr);
  SiteTreeLayout layout;
  layout.card_person_ids.reserve(site->model.cards.size());
  for (const TreeCard& card : site->model.cards) layout.card_person_ids.push_back(card.id);
  if (bound) {
    site->keys.reserve(site->model.cards.size());
    for (const TreeCard& card : site->model.cards)
      site->keys.push_back(bound->index.index_of(card.id).value_or(kNoTreeCardKey));
    site->bound = std::move(bound);
  }
  layout.detail = std::move(site);
  return layout;
}

const TreeModel& model_of(const SiteTreeLayout& layout) {
  static const TreeModel kEmpty;
  const auto* site = static_cast<const SiteTree*>(layout.detail.get());
  return site ? site->model : kEmpty;
}

}  // namespace

std::shared_ptr<const SiteTreeCards> site_tree_cards() {
  auto cards = std::make_shared<SiteTreeCards>();
  cards->lay_out = [](const FamilyTree& tree, const std::string& focus, std::int32_t generations) {
    return site_tree_layout(tree, focus, generations, nullptr);
  };
  // One index, one set of cards and their SVG per export: a site lays out
  // a tree on nearly every page, and each person's card shows on several.
  cards->bind = [](const FamilyTree& tree) {
    auto index = TreeGraphIndex::build(tree);
    auto templates = TreeCardTemplates::build_drawn(tree, index);
    auto pieces = TreeCardPieces::build(templates, index.size());
    auto bound = std::make_shared<const Bound>(Bound{std::move(index), std::move(templates), std::move(pieces)});
    return [&tree, bound](const std::string& focus, std::int32_t generations) {
      return site_tree_layout(tree, focus, generations, bound);
    };
  };
  cards->render = [](const SiteTreeLayout& layout, const std::unordered_map<std::string, std::string>& links) {
    return render_tree_card_svg(model_of(layout), links, true, true);
  };
  cards->render_linked = [](const SiteTreeLayout& layout, const TreeCardLinkOf& link_of) {
    return render_linked_tree_card_svg(model_of(layout), link_of, true, true);
  };
  cards->append_linked = [](std::string& out, const SiteTreeLayout& layout, const TreeCardLinkOf& link_of) {
    const auto* site = static_cast<const SiteTree*>(layout.detail.get());
    if (!site || !site->bound) return append_linked_tree_card_svg(out, model_of(layout), link_of, true, true);
    append_linked_tree_card_svg(out, site->model, link_of, true, true, &site->bound->pieces, site->keys);
  };
  return cards;
}

}  // namespace corvane::ui
