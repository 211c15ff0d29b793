#pragma once
// The text the status bar shows, empty when it shows none.
#include <string>

#include "gui/app/app.hpp"

namespace corvane::ui::testing {

inline std::string status_text(const App& app) { return app.status ? app.status->text : std::string(); }

}  // namespace corvane::ui::testing
