/*
 * Gets a new managed vault ready in one of two ways: it claims an empty folder, lists it and
 * starts opening it, or it copies a picked folder in on a worker. Both start in
 * create_or_bring_in_vault, which reads the known vaults once and hands that list to whichever way
 * is taken. The copy shares no state with the GUI: it owns its arguments and reports through
 * ArchiveBroughtIn, with failures already turned into status text.
 */
#include "gui/vault_ops/archives.hpp"

#include <memory>
#include <system_error>
#include <utility>

#include "config/settings_file.hpp"
#include "config/vault_list.hpp"
#include "gui/app/app.hpp"
#include "gui/background/spawn.hpp"
#include "gui/startup.hpp"
#include "gui/vault_ops/apply_loaded.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "vault/counters.hpp"
#include "vault/folder_copy.hpp"
#include "vault/known_vaults.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kArchivesLog = "corvane_ui::gui::handlers::vault";

// Resolves links and ".." so that two spellings of one folder compare equal. fs::canonical needs
// an existing path; when it fails, the path is used as written.
fs::path comparable(const fs::path& p) {
  std::error_code ec;
  fs::path canonical = fs::canonical(p, ec);
  return ec ? p : canonical;
}

// Whether `inner` is `outer` or lies below it, by whole components.
bool within(const fs::path& inner, const fs::path& outer) {
  // Comparing components rather than characters keeps siblings apart: /home/u2 is not within
  // /home/u, though the string starts the same. With outer /home/u and inner
  // /home/u/data/archives, all of outer's parts match and the answer is true.
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

std::string archive_error_status_text(const RegistryError& error) {
  switch (error.kind) {
    case RegistryError::Kind::NoDataDir: return lookup_text("status.archive_no_location");
    case RegistryError::Kind::NotEmpty:
      return lookup_text_with_args("status.archive_folder_taken",
                                   {{"path", text::decode_utf8_lossy(error.folder.string())}});
    case RegistryError::Kind::PickedFolderHoldsRoot: return lookup_text("status.archive_source_too_wide");
    case RegistryError::Kind::Io: return lookup_text_with_args("status.archive_not_created", {{"err", error.io_message}});
  }
  // Reached only by a kind outside the cases above; the switch has no default.
  return error.text();
}

void remember_opened_vault(std::string_view id) {
  (void)update_app_config([&](AppConfig& config) { promote_vault_entry(config.vaults, id); });
}

std::expected<VaultEntry, std::string> bring_in_archive_job(std::vector<VaultEntry> known, fs::path source,
                                                            std::string name) {
  // Each failure below leaves through here: the log gets the error's own text, the caller the
  // translated one.
  auto refuse = [](const RegistryError& error) {
    LOG_WARN(kArchivesLog, "archive not brought in: {}", error.text());
    return std::unexpected(archive_error_status_text(error));
  };
  auto root = default_archives_root();
  if (!root) return refuse(RegistryError::no_data_dir());
  // The source must not contain the archives root, or the copy would be written into the very tree
  // it is reading. The test comes before a folder is claimed, so a refusal leaves nothing to
  // remove.
  if (within(comparable(*root), comparable(source))) return refuse(RegistryError::picked_folder_holds_root());
  auto entry = new_archive_vault_path(known, name);
  if (!entry) return refuse(entry.error());
  auto copied = copy_folder_recursive(source, entry->path);
  if (!copied) {
    // The folder was claimed for this copy alone: nothing else is in it.
    std::error_code ec;
    fs::remove_all(entry->path, ec);
    // A failed cleanup is only logged; the caller still gets the copy's error, which is the cause.
    if (ec) LOG_WARN(kArchivesLog, "the half copy {} stays: {}", entry->path.string(), ec.message());
    return refuse(RegistryError::io(copied.error()));
  }
  LOG_INFO(kArchivesLog, "brought {} in: {} files, {} folders; {} links and {} special files skipped",
           text::decode_utf8_lossy(source.string()), copied->files, copied->folders, copied->links_skipped,
           copied->special_skipped);
  return std::move(*entry);
}

tk::Task bring_in_archive_task(std::vector<VaultEntry> known, fs::path source, std::string name) {
  return spawn_job(
      [known = std::move(known), source = std::move(source), name = std::move(name)]() mutable {
        return bring_in_archive_job(std::move(known), std::move(source), std::move(name));
      },
      [](std::expected<VaultEntry, std::string> result) -> Message {
        if (!result) return m::ArchiveBroughtIn{std::unexpected(std::move(result.error()))};
        return m::ArchiveBroughtIn{std::make_shared<const VaultEntry>(std::move(*result))};
      },
      [](std::string) -> Message {
        return m::ArchiveBroughtIn{std::unexpected(lookup_text("status.archive_copy_crashed"))};
      });
}

tk::Task create_or_bring_in_vault(App& app, std::string_view name, std::optional<fs::path> source) {
  std::vector<VaultEntry> known = load_app_config().vaults;
  // A vault left for the new one is freed off the GUI thread.
  auto then = [&app](std::string loading_text, tk::Task next) {
    std::vector<tk::Task> parts;
    parts.push_back(app.replace_vault_phase(Loading{std::move(loading_text)}));
    parts.push_back(std::move(next));
    return tk::Task::batch(std::move(parts));
  };
  if (source) {
    app.replace_status(StatusLine::ordinary(lookup_text("status.bringing_in")));
    return then(lookup_text("status.bringing_in"),
                bring_in_archive_task(std::move(known), std::move(*source), std::string(name)));
  }
  auto entry = new_archive_vault_path(known, name);
  // The vault phase has not been touched yet, so a failure leaves the screen as it was.
  if (!entry) {
    LOG_WARN(kArchivesLog, "archive not created: {}", entry.error().text());
    app.set_status(status_line_error(archive_error_status_text(entry.error())));
    return tk::Task::none();
  }
  // Both stamps come before the open job is spawned, so it cannot run on the folder ahead of them.
  stamp_counters_format_version(entry->path);
  stamp_places_rule(entry->path);
  // Copied out first, because the next line moves the entry away.
  fs::path folder = entry->path;
  add_vault_entry(std::move(*entry));
  return then(lookup_text("status.loading"), spawn_vault_open_job(std::move(folder), source_category_labels_of(app)));
}

}  // namespace corvane::ui
