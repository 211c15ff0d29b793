#include "gui/shell/home/home.hpp"

#include "tk/widgets.hpp"

namespace corvane::ui {

HomeInputs home_inputs_of(const App& app) { return HomeInputs{&app}; }

tk::Element home_view(HomeInputs, const ProductProfile&) { return tk::element(tk::column({})); }

}  // namespace corvane::ui
