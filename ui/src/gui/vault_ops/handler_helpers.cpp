/*
 * Looks up table rows by id, compares folder paths by their spelling, and wraps a few small calls
 * for the vault handlers. The three find functions share one template and return pointers into the
 * caller's rows, so a result is valid only while those rows are. Nothing here keeps state;
 * close_settings_dialog alone changes the app.
 */
#include "gui/vault_ops/handler_helpers.hpp"

#include <algorithm>
#include <vector>

#include "exporter/exporters.hpp"
#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "importer/import_file.hpp"
#include "model/labels.hpp"
#include "reports/report_entry.hpp"
#include "vault/git.hpp"

namespace corvane::ui {

namespace {

template <class Row>
const Row* first_with_id(std::span<const Row> rows, std::string_view id) {
  auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.id == id; });
  return it == rows.end() ? nullptr : &*it;
}

}  // namespace

const ImporterEntry* find_importer(std::span<const ImporterEntry> rows, std::string_view id) {
  return first_with_id(rows, id);
}
const ExporterEntry* find_exporter(std::span<const ExporterEntry> rows, std::string_view id) {
  return first_with_id(rows, id);
}
const ReportKindEntry* find_report_kind(std::span<const ReportKindEntry> rows, std::string_view id) {
  return first_with_id(rows, id);
}

bool person_display_name_empty(const Person& person) { return format_person_name_global(person).empty(); }

std::string git_error_text(const GitError& error) { return error.display(); }

void close_settings_dialog(App& app) {
  VaultWorkspace* ws = app.workspace();
  // The slot may hold another kind of overlay; the type test leaves that one open.
  if (ws == nullptr || !ws->overlay || !std::holds_alternative<SettingsOverlay>(*ws->overlay)) return;
  ws->overlay.reset();
}

tk::Task message_now_task(Message message) { return tk::Task::done(msg(std::move(message))); }

namespace {

// The parts of a path that name something: "", "." and the separators of a
// trailing or repeated "/" say nothing about which folder it is.
std::vector<std::filesystem::path> named_parts(const std::filesystem::path& p) {
  std::vector<std::filesystem::path> parts;
  for (const auto& part : p) {
    const auto& s = part.native();
    if (s.empty() || s == ".") continue;
    parts.push_back(part);
  }
  return parts;
}

}  // namespace

bool same_vault_root(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Only the spelling counts and the disk is not asked: "/v/tree/" and "/v/./tree" both give "/",
  // "v", "tree" and match, while ".." and links stay unresolved.
  return named_parts(a) == named_parts(b);
}

}  // namespace corvane::ui
