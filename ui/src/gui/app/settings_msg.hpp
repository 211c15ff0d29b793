#pragma once
// The payload of the Settings message and its builders: the views, the
// shortcuts and the key listeners all send it; the settings handler takes it.
#include <utility>
#include <variant>

#include "gui/app/message.hpp"
#include "gui/app/settings_section.hpp"
#include "gui/app/status.hpp"

namespace corvane::ui {

// The payload of the Settings message.
struct SettingsMsg {
  // Opens the page at the remembered section when no modal is shown; closes
  // the page when it is shown.
  struct Toggle {};
  // Opens the page at a section, or switches the open page to it.
  struct Open {
    SettingsSection section = SettingsSection::General;
  };
  // Switches the open page to a section.
  struct Section {
    SettingsSection section = SettingsSection::General;
  };
  // Asks a question inside the page.
  struct Ask {
    NestedOverlay overlay;
  };
  // Accepts the question inside the page.
  struct Confirm {};
  // Dismisses the question inside the page.
  struct Cancel {};

  std::variant<Toggle, Open, Section, Ask, Confirm, Cancel> value;
};

// The Settings message carrying `msg`.
Message settings_message(SettingsMsg msg);
template <class Case>
Message settings_message(Case c) {
  return settings_message(SettingsMsg{std::move(c)});
}

// The last entry of the chain: takes Settings (always consumed; without an
// open vault nothing happens but an immediate leave) and hands every other
// message back.
}  // namespace corvane::ui
