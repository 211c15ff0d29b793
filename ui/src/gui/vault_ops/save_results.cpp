#include "gui/vault_ops/save_results.hpp"

#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"

namespace corvane::ui {

namespace {
constexpr const char* kTarget = "corvane_ui::gui::handlers::vault";
}

void report_note_write_failures(App& app, const TextPairs& failures) {
  for (std::size_t i = 1; i < failures.size(); ++i)
    LOG_WARN(kTarget, "note write failed: {}: {}", failures[i].first, failures[i].second);
  if (failures.empty()) return;
  const auto& [note, error] = failures.front();
  std::string text =
      failures.size() == 1
          ? lookup_text_with_args("status.note_write_failed", {{"name", note}, {"err", error}})
          : lookup_text_with_args("status.note_write_failed_many",
                                  {{"n", format_count(failures.size())}, {"name", note}, {"err", error}});
  show_error(app, std::move(text));
}

void show_saved_status(App& app, std::string message, const TextPairs& warnings) {
  if (!warnings.empty()) {
    message += " · ";
    message += lookup_text_with_args("status.stale_cleanup_warning", {{"path", warnings.front().first}});
    if (warnings.size() > 1) message += " (+" + std::to_string(warnings.size() - 1) + ")";
  }
  app.set_status(StatusLine::ordinary(std::move(message)));
}

std::optional<tk::Task> save_result_arm(App& app, Message& message) {
  if (const auto* done = message.get_if<m::SourceSaveDone>()) {
    if (!done->errors.empty()) {
      report_note_write_failures(app, done->errors);
    } else {
      show_saved_status(app, lookup_text("msg.saved"), done->warnings);
    }
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
