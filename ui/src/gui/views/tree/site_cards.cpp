#include "gui/views/tree/site_cards.hpp"

#include <utility>

#include "gui/views/tree/card.hpp"
#include "gui/views/tree/layout.hpp"

namespace corvane::ui {

namespace {

SiteTreeLayout site_tree_layout(const FamilyTree& tree, const std::string& focus, std::int32_t generations,
                                const TreeGraphIndex* index, const TreeCardTemplates* templates) {
  static const ChosenFamilies kNone;
  // No descendant counts: the site draws no markers, and the mini-trees
  // of early ancestors would each walk whole lines of descendants.
  auto model = std::make_shared<TreeModel>(
      layout_tree(tree, focus, generations, generations, false, 150.0f, 48.0f, false, kNone, nullptr, index, templates));
  SiteTreeLayout layout;
  layout.card_person_ids.reserve(model->cards.size());
  for (const TreeCard& card : model->cards) layout.card_person_ids.push_back(card.id);
  layout.detail = std::move(model);
  return layout;
}

}  // namespace

std::shared_ptr<const SiteTreeCards> site_tree_cards() {
  auto cards = std::make_shared<SiteTreeCards>();
  cards->lay_out = [](const FamilyTree& tree, const std::string& focus, std::int32_t generations) {
    return site_tree_layout(tree, focus, generations, nullptr, nullptr);
  };
  // One index and one set of cards per export: a site lays out a tree on
  // nearly every page, and each person's card shows on several.
  cards->bind = [](const FamilyTree& tree) {
    struct Bound {
      TreeGraphIndex index;
      TreeCardTemplates templates;
    };
    auto index = TreeGraphIndex::build(tree);
    auto templates = TreeCardTemplates::build_drawn(tree, index);
    auto bound = std::make_shared<const Bound>(Bound{std::move(index), std::move(templates)});
    return [&tree, bound](const std::string& focus, std::int32_t generations) {
      return site_tree_layout(tree, focus, generations, &bound->index, &bound->templates);
    };
  };
  cards->render = [](const SiteTreeLayout& layout, const std::unordered_map<std::string, std::string>& links) {
    const auto model = std::static_pointer_cast<const TreeModel>(layout.detail);
    if (!model) return render_tree_card_svg(TreeModel{}, links, true, true);
    return render_tree_card_svg(*model, links, true, true);
  };
  cards->render_linked = [](const SiteTreeLayout& layout, const TreeCardLinkOf& link_of) {
    const auto model = std::static_pointer_cast<const TreeModel>(layout.detail);
    if (!model) return render_linked_tree_card_svg(TreeModel{}, link_of, true, true);
    return render_linked_tree_card_svg(*model, link_of, true, true);
  };
  cards->append_linked = [](std::string& out, const SiteTreeLayout& layout, const TreeCardLinkOf& link_of) {
    const auto model = std::static_pointer_cast<const TreeModel>(layout.detail);
    if (!model) return append_linked_tree_card_svg(out, TreeModel{}, link_of, true, true);
    append_linked_tree_card_svg(out, *model, link_of, true, true);
  };
  return cards;
}

}  // namespace corvane::ui
