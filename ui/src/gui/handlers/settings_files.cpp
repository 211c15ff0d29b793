/*
 * Writes a vault settings file and tells the user on the status line when a file changed outside
 * or a copy was kept. A failed write sets no status here: its text goes back to the caller.
 */
#include "gui/handlers/settings_files.hpp"

#include "files.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"

namespace corvane::ui {

void report_settings_file_changed(App& app, std::string_view file_name) {
  app.set_status(StatusLine::ordinary(lookup_text_with_args("status.settings_file_changed", {{"file", std::string(file_name)}})));
}

std::optional<std::string> write_vault_settings_file(App& app, const std::filesystem::path& file, const std::string& text,
                                                     SettingsFileBytes& seen, const SettingsFileCanonical& canonical) {
  auto written = write_settings_file(file, text, canonical);
  if (!written) return written.error().message;
  seen = text;
  // Keeping a copy is still a success, so the result stays empty.
  if (written->kept_copy)
    app.set_status(StatusLine::ordinary(lookup_text_with_args(
        "status.settings_file_kept",
        {{"file", display_path(file.filename())}, {"copy", display_path(written->kept_copy->filename())}})));
  return std::nullopt;
}

}  // namespace corvane::ui
