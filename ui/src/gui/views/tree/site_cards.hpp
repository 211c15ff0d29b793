#pragma once
// The static site's tree pictures: the family tree's layout (vertical,
// 150 x 48 cards, one union, no chosen families, the same depth both ways)
// and its SVG writer (relations coloured and named).
#include <memory>

#include "reports/site_kit.hpp"

namespace corvane::ui {

std::shared_ptr<const SiteTreeCards> site_tree_cards();

}  // namespace corvane::ui
