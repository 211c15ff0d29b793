#pragma once
// Small rules the vault handler's arms share: lookups in the product's
// action tables, the emptiness of a display name, and the settings page
// closing for a question of the vault.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tk/task.hpp"

namespace corvane {
struct Person;
struct ImporterEntry;
struct ExporterEntry;
struct ReportKindEntry;
struct GitError;
}  // namespace corvane

namespace corvane::ui {

struct App;
class Message;

// The first row whose id is `id`; none without one.
const ImporterEntry* find_importer(std::span<const ImporterEntry> rows, std::string_view id);
const ExporterEntry* find_exporter(std::span<const ExporterEntry> rows, std::string_view id);
const ReportKindEntry* find_report_kind(std::span<const ReportKindEntry> rows, std::string_view id);

// Whether the person's name, composed under the current name order, is empty.
bool person_display_name_empty(const Person& person);

// The text a user sees for a history error.
std::string git_error_text(const GitError& error);

// With a vault open and the settings page in the modal slot: the page goes.
void close_settings_dialog(App& app);

// A task that delivers `message` once, at once.
tk::Task message_now_task(Message message);

// Two vault folders name the same vault: compared component by component.
bool same_vault_root(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace corvane::ui
