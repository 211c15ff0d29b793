/*
 * Makes a top-row button whose optional message decides both its look and whether it reacts, and a
 * centred notice that fills the space it is given.
 */
#include "gui/kit/screen_bar.hpp"

#include <utility>

#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::Element screen_bar_button(std::string label, std::optional<Message> message, std::string id) {
  // The style callback runs after this function has returned, so it captures this flag by value,
  // not the optional.
  const bool active = message.has_value();
  tk::Button button = tk::button(sized_text(std::move(label), 13))
                          .padding(tk::Padding(5, 10))
                          .style([active](const tk::Theme& theme, tk::Status status) {
                            // Without a message the status is forced to Disabled, so hovering
                            // never lights up a button that does nothing.
                            return pill_button_style(theme, active ? status : tk::Status::Disabled);
                          });
  if (message) button.on_press(msg(std::move(*message)));
  return tk::element(tk::container(std::move(button)).id(std::move(id)));
}

tk::Element screen_notice(std::string text, std::string id) {
  return tk::element(tk::container(sized_text(std::move(text), 14).style(muted_text_style))
                         .width(tk::fill())
                         .height(tk::fill())
                         .center()
                         .id(std::move(id)));
}

}  // namespace corvane::ui
