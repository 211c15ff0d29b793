/*
 * Turns the picker's messages into tasks, with `picker_arm` choosing one function for each
 * message. The arms share `app.phase`: the typed name lives in `NoVault`, and opening a folder
 * replaces the phase with `Loading`. Creating and bringing in both go through
 * `create_or_bring_in_vault`; a finished bring-in arrives as `ArchiveBroughtIn`, is recorded and
 * then opened like a known vault. Leaving for the picker or the demo vault asks first when edits
 * are unsaved.
 */
#include "gui/vault_ops/picker_arms.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "gui/startup.hpp"
#include "gui/vault_ops/apply_loaded.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/vault_ops/archives.hpp"
#include "gui/vault_ops/demo.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "i18n/locale.hpp"
#include "text.hpp"
#include "vault/known_vaults.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

tk::Task both(tk::Task first, tk::Task second) {
  std::vector<tk::Task> parts;
  parts.push_back(std::move(first));
  parts.push_back(std::move(second));
  return tk::Task::batch(std::move(parts));
}

bool edits_unsaved(const App& app) { return any_edit_unsaved(app); }

// Shows "status.loading" in place of the vault and opens `folder`; the
// vault left behind is freed off the GUI thread.
tk::Task open_in_place(App& app, fs::path folder) {
  // The old workspace is moved into this task, so the task must be returned along with the open
  // job.
  tk::Task freeing = app.replace_vault_phase(Loading{lookup_text("status.loading")});
  return both(std::move(freeing), spawn_vault_open_job(std::move(folder), source_category_labels_of(app)));
}

// The name a brought-in folder gets: the last named component of the
// folder ("/a/b/" and "/a/b/c/.." are "b"); empty for a root.
std::string final_folder_name(const fs::path& folder) {
  std::string name;
  // `relative_path` drops the root, so "/" yields no parts. The last named part wins: "/a/b/" ends
  // in an empty part, which is skipped, leaving "b".
  for (const fs::path& part : folder.lexically_normal().relative_path())
    if (!part.empty() && part != "." && part != "..") name = folder_name_text(part);
  return name;
}

// Once the discard is confirmed the same message comes round again, finds no unsaved edit and
// reaches the picker.
tk::Task switch_archive(App& app) {
  if (edits_unsaved(app)) return confirm_discard_changes_then(app, m::SwitchArchive{});
  return app.replace_vault_phase(NoVault{});
}

// Text that arrives after the picker has closed is dropped.
void archive_name_typed(App& app, std::string typed) {
  if (auto* picker = std::get_if<NoVault>(&app.phase)) picker->typed_name = std::move(typed);
}

tk::Task create_archive(App& app) {
  const auto* picker = std::get_if<NoVault>(&app.phase);
  if (!picker) return {};
  const std::string name(text::trim(picker->typed_name));
  // A name of nothing but spaces is empty once trimmed, and nothing is created.
  if (name.empty()) return {};
  return create_or_bring_in_vault(app, name, std::nullopt);
}

tk::Task open_archive(App& app, const std::string& id) {
  const AppConfig settings = load_app_config();
  const auto known = std::find_if(settings.vaults.begin(), settings.vaults.end(),
                                  [&](const VaultEntry& entry) { return entry.id == id; });
  // An id no longer in the settings does nothing: the open vault stays and the id is not
  // remembered.
  if (known == settings.vaults.end()) return {};
  remember_opened_vault(id);
  return open_in_place(app, known->path);
}

tk::Task folder_to_bring_in(App& app, std::optional<fs::path> folder) {
  if (!folder) return {};
  // The name is worked out before the folder is moved away in the next call.
  const std::string name = bring_in_vault_name(app, *folder);
  return create_or_bring_in_vault(app, name, std::move(*folder));
}

// An error returns to a fresh picker and shows its text; a success records the entry before
// opening its folder.
tk::Task archive_brought_in(App& app, const Res<Shared<VaultEntry>>& result) {
  if (!result) {
    tk::Task freeing = app.replace_vault_phase(NoVault{});
    app.set_status(status_line_error(result.error()));
    return freeing;
  }
  if (!*result) return {};  // the job always names an entry
  const VaultEntry& entry = **result;
  add_vault_entry(entry);
  return open_in_place(app, entry.path);
}

tk::Task open_demo_vault(App& app) {
  if (edits_unsaved(app)) return confirm_discard_changes_then(app, m::OpenDemoVault{});
  if (!app.profile) return {};
  auto sample = find_sample_importer(*app.profile);
  if (!sample) return {};
  auto folder = demo_vault_location();
  if (!folder) {
    app.set_status(status_line_error(lookup_text("status.demo_no_location")));
    return {};
  }
  // An entry that names the folder in another spelling ("Demo vault/") is
  // the demo's: it is the one moved first, with no second entry beside it.
  fs::path listed = *folder;
  // The first matching entry wins; with no match `listed` stays the same as the demo folder.
  for (const VaultEntry& entry : load_app_config().vaults)
    if (same_vault_root(entry.path, *folder)) {
      listed = entry.path;
      break;
    }
  // The phase changes only after every early return, so a missing profile, importer or location
  // leaves the open vault in place.
  tk::Task freeing = app.replace_vault_phase(Loading{lookup_text("status.loading")});
  return both(std::move(freeing), start_demo_vault_job(std::move(*sample), std::move(*folder), std::move(listed)));
}

}  // namespace

// With "/a/b", typing " Elm " gives "Elm" and typing only spaces gives "b". Outside the picker the
// typed name plays no part.
std::string bring_in_vault_name(const App& app, const fs::path& folder) {
  std::string name;
  if (const auto* picker = std::get_if<NoVault>(&app.phase)) name = std::string(text::trim(picker->typed_name));
  if (name.empty()) name = final_folder_name(folder);
  if (name.empty()) name = default_vault_name();
  return name;
}

tk::Task confirm_discard_changes_then(App& app, Message then) {
  return app.open_confirm_overlay(lookup_text("confirm.discard_title"), lookup_text("confirm.discard_body"),
                                  m::ConfirmDiscardChanges{Box<Message>(std::move(then))});
}

std::optional<tk::Task> picker_arm(App& app, Message& message) {
  if (message.get_if<m::SwitchArchive>()) return switch_archive(app);
  if (auto* typed = message.get_if<m::ArchiveNameTyped>()) {
    archive_name_typed(app, std::move(typed->v0));
    // An empty task still means the message was taken; `nullopt` would report it as not the
    // picker's.
    return tk::Task{};
  }
  if (message.get_if<m::CreateArchive>()) return create_archive(app);
  if (const auto* open = message.get_if<m::OpenArchive>()) return open_archive(app, open->v0);
  if (message.get_if<m::BringInFolderPicker>()) return bring_in_folder_dialog();
  if (auto* folder = message.get_if<m::FolderToBringIn>()) return folder_to_bring_in(app, std::move(folder->v0));
  if (const auto* brought = message.get_if<m::ArchiveBroughtIn>()) return archive_brought_in(app, brought->v0);
  if (message.get_if<m::OpenDemoVault>()) return open_demo_vault(app);
  return std::nullopt;
}

}  // namespace corvane::ui
