#pragma once
#include "gui/app/messages/define.hpp"

namespace corvane::ui {

// The sections of the settings page, in page order; About is the last.
CV_ENUM(SettingsSection, General, Archive, Data, Places, Workspace, Shortcuts, Window, Vocabulary, About)

}  // namespace corvane::ui
