#pragma once
// The launch bench's second file: the derived lists (people rows, labels,
// dashboard) are built apart from the App, whose workspace header declares
// records of the same names until the derived state is installed in it.
#include <filesystem>
#include <memory>
#include <string_view>

#include "gui/app/profile.hpp"
#include "model/records.hpp"

namespace corvane::bench {

// Builds what the window derives from an applied vault; the handle keeps it
// alive (dropping it frees it).
std::shared_ptr<void> build_derived_lists(const FamilyTree& tree, std::string_view vault_root,
                                          const ui::ProductProfile& profile);

// HOME and the XDG folders inside `root`, no language from the system, no
// system git settings, and the update check pointed at a closed local port
// (it is switched off in the settings anyway).
void scratch_home(const std::filesystem::path& root);

// The toolkit offscreen with the program's own fonts, so that text measures
// as in the window.
void offscreen_window_platform();

}  // namespace corvane::bench
