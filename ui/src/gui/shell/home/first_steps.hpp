#pragma once
// The face of the home screen for a vault without persons: bring in a tree
// from another program, start from scratch, or look at the demo.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/app/profile.hpp"
#include "tk/button.hpp"
#include "tk/column.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

struct FirstStepsInput {
  // (importer id, label key); both point at the importer table's static texts.
  std::vector<std::pair<std::string_view, std::string_view>> import_actions;
  std::vector<MigrationSource> migration_sources;
  std::optional<std::string> picked_source;
  bool demo_available = false;
  // The migration guide's address; none when the product has no site page.
  std::optional<std::string> migration_guide_url;
};

// The profile's importers, migration sources and sample, with the pick.
FirstStepsInput first_steps_input(const ProductProfile& profile, std::optional<std::string> picked_source);

// The cards, in a column (spacing 14, centred) below a width of 1020,
// otherwise in a row (spacing 20, top-aligned); in a full-width container.
tk::Element first_steps_view(const FirstStepsInput& input, tk::Size available);

tk::Column first_steps_card_header(std::string title, std::string hint);
// The column (spacing 12) in a 300-wide card.
tk::Element first_steps_card(tk::Column column);
// A small link-styled button sending OpenUrl with `url`.
tk::Button site_link_button(std::string label, std::string url);

// The whole page over the backdrop: logo, title, accent bar, the cards laid
// out for the width they get, and the site links that have an address.
tk::Element first_steps_page(const ProductProfile& profile, bool dark, std::optional<std::string> picked_source);

}  // namespace corvane::ui
