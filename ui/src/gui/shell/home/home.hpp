#pragma once
// The home screen: the rewrite notice, the first-steps page of an empty
// vault, or the dashboard.
#include "tk/element.hpp"

namespace corvane::ui {

struct App;
class ProductProfile;

// Everything the home screen draws, taken from the App for one redraw.
struct HomeInputs {
  const App* app = nullptr;
};

HomeInputs home_inputs_of(const App& app);

tk::Element home_view(HomeInputs inputs, const ProductProfile& profile);

}  // namespace corvane::ui
