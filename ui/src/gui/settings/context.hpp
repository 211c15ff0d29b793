#pragma once
// What the settings sections read: the App (read only), its family graph,
// the open vault and one snapshot of config.toml, taken by the App when the
// page opens and after each message (never read per frame).
#include <filesystem>
#include <span>

#include "config/app_config.hpp"
#include "gui/app/derived_records.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct App;

struct OverlayContext {
  const App* app = nullptr;
  const FamilyTree* tree = nullptr;
  std::filesystem::path vault_path;
  std::span<const PersonListRow> person_rows;
  // The settings as the file held them at the last message; defaults when none.
  const AppConfig* config = nullptr;
  // Unix seconds of the App's clock, for the last copy's age.
  std::int64_t now_unix = 0;
};

// The context of the App's open vault (empty fields when none is open).
OverlayContext overlay_context_of(const App& app);

}  // namespace corvane::ui
