#include "gui/shell/panels/host.hpp"

#include "tk/widgets.hpp"

namespace corvane::ui {

ShellViewContext shell_view_context(const App& app, float fade) { return ShellViewContext{&app, fade}; }

tk::Element side_panel_host_view(PanelId, const ShellViewContext&) { return tk::element(tk::column({})); }

}  // namespace corvane::ui
