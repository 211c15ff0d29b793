// The root view until the screens exist: per phase the vault picker, the
// loading text, the error with its way out, or the open vault's folder
// name; the status line under it.
#include <string>

#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Everything shown comes from the phase, and input leaves as messages; the view itself keeps no
// state between builds.
tk::Element picker_view(const NoVault& phase) {
  std::vector<tk::Element> items;
  items.push_back(tk::element(tk::text(lookup_text("app.title")).size(28)));
  items.push_back(tk::element(tk::text(lookup_text("app.vault_intro"))));
  // The phase's message gets a row only when there is one, so no empty gap appears under the
  // introduction.
  if (!phase.message.empty()) items.push_back(tk::element(tk::text(phase.message)));
  // The field displays the typed_name held in the phase, and each edit goes out as
  // ArchiveNameTyped. An edit therefore stays visible only if its handler stores the text back
  // there.
  items.push_back(tk::element(
      tk::text_input(lookup_text("app.archive_name_hint"), phase.typed_name)
          .on_input([](std::string typed) { return msg(m::ArchiveNameTyped{std::move(typed)}); })
          .id("archive-name")));
  // CreateArchive is built without the name, which has already travelled through ArchiveNameTyped.
  items.push_back(tk::element(tk::button(tk::text(lookup_text("app.create_archive"))).on_press(msg(m::CreateArchive{}))));
  items.push_back(
      tk::element(tk::button(tk::text(lookup_text("app.bring_in_folder"))).on_press(msg(m::BringInFolderPicker{}))));
  items.push_back(tk::element(tk::button(tk::text(lookup_text("app.try_demo"))).on_press(msg(m::OpenDemoVault{}))));
  return tk::element(tk::column(std::move(items)).spacing(12).max_width(520));
}

tk::Element failed_view(const Failed& phase) {
  return tk::element(tk::column({
                                    tk::text(lookup_text("app.error")).size(20),
                                    tk::text(phase.error),
                                    tk::button(tk::text(lookup_text("app.pick_another_vault")))
                                        .on_press(msg(m::SwitchArchive{})),
                                })
                         .spacing(12)
                         .max_width(520));
}

tk::Element phase_view(const App& app) {
  // The lambda names its return type because std::visit needs one common result from all phases.
  return std::visit(
      [](const auto& phase) -> tk::Element {
        using P = std::decay_t<decltype(phase)>;
        if constexpr (std::is_same_v<P, NoVault>) {
          return picker_view(phase);
        } else if constexpr (std::is_same_v<P, Loading>) {
          return tk::element(tk::text(phase.message));
        } else if constexpr (std::is_same_v<P, Ready>) {
          // Shows only the last path component: a vault at /data/Family reads Family.
          return tk::element(tk::text(phase.workspace.vault_root.filename().string()).size(20));
        } else {
          // Takes whatever phase is left, which must fit failed_view's Failed parameter; a newly
          // added phase of another type stops the build here until it gets its own branch.
          return failed_view(phase);
        }
      },
      app.phase);
}

}  // namespace

tk::Element App::view() const {
  std::vector<tk::Element> rows;
  // Filling both directions gives the phase the space left over, which keeps the status line at
  // the bottom edge.
  rows.push_back(tk::element(tk::container(phase_view(*this))
                                 .width(tk::Length::fill())
                                 .height(tk::Length::fill())
                                 .center()
                                 .padding(24)));
  if (status) {
    auto line = tk::text(status->text);
    // The colour is looked up from the theme passed to the callback, not fixed here, so the line
    // follows the palette in use. It has to be set before the text is moved into its container.
    if (status->is_error())
      line.style([](const tk::Theme& theme) { return std::optional<tk::Color>(theme.palette().danger); });
    rows.push_back(tk::element(tk::container(std::move(line)).padding(8).width(tk::Length::fill()).id("status-line")));
  }
  return tk::element(tk::column(std::move(rows)).width(tk::Length::fill()).height(tk::Length::fill()));
}

}  // namespace corvane::ui
