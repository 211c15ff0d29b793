#include "gui/handlers/media.hpp"

#include <algorithm>
#include <expected>
#include <span>
#include <system_error>
#include <utility>

#include "files.hpp"
#include "gui/app/status.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "vault/media_store.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMediaLog = "corvane_ui::gui::handlers::media";

EditState* media_edit(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->edited_person) return nullptr;
  auto found = ws->edit_states.find(*ws->edited_person);
  return found == ws->edit_states.end() ? nullptr : &found->second;
}

// The last part of the path as the user knows it.
std::string_view display_file_name(std::string_view rel) {
  const std::size_t cut = rel.find_last_of("/\\");
  return cut == std::string_view::npos ? rel : rel.substr(cut + 1);
}

// Component-wise: `inner` is `outer` or lies below it.
bool lies_under(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

tk::Task pick_person_media() {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::OpenFile;
  request.filters.push_back(tk::FileFilter{"Image", {"jpg", "jpeg", "png", "gif", "webp", "bmp"}});
  return file_dialog_task(std::move(request), [](std::optional<fs::path> path) {
    return Message(m::MediaFilePicked{std::move(path)});
  });
}

}  // namespace

std::optional<std::string> copy_media_into_vault(const fs::path& vault, const fs::path& file) {
  auto stored = media_target_file_name(vault, file);
  if (!stored) {
    LOG_WARN(kMediaLog, "media: {} not copied: {}", text::decode_utf8_lossy(file.string()), stored.error().message);
    return std::nullopt;
  }
  return stored->name;
}

std::expected<fs::path, MediaPathRefusal> vault_relative_media_path(const fs::path& vault, std::string_view rel,
                                                                    std::span<const std::string_view> kinds) {
  const auto full = join_vault_relative_path(vault, rel);
  if (!full) return std::unexpected(MediaPathRefusal::Refused);
  if (!kinds.empty() && !path_extension_in(rel, kinds)) return std::unexpected(MediaPathRefusal::Refused);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(*full, ec);
  if (status.type() == fs::file_type::not_found) return std::unexpected(MediaPathRefusal::Gone);
  if (ec || fs::is_directory(status) || fs::is_symlink(status)) return std::unexpected(MediaPathRefusal::Refused);
  const fs::path real_file = fs::canonical(*full, ec);
  if (ec) return std::unexpected(MediaPathRefusal::Refused);
  const fs::path real_root = fs::canonical(vault, ec);
  if (ec || !lies_under(real_file, real_root)) return std::unexpected(MediaPathRefusal::Refused);
  return *full;
}

void show_file_error_status(App& app, std::string_view key, std::string_view file) {
  app.set_status(status_line_error(lookup_text_with_args(key, {{"file", std::string(file)}})));
}

void open_media(App& app, const std::string& rel) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const auto full = vault_relative_media_path(ws->vault_root, rel, MEDIA_EXTENSIONS);
  if (!full) {
    show_file_error_status(app, full.error() == MediaPathRefusal::Gone ? "status.media_gone" : "status.media_refused",
                           display_file_name(rel));
    return;
  }
  app.media_opener(*full);
}

std::optional<tk::Task> media_form_arm(App& app, Message& message) {
  if (message.get_if<m::AddMediaToPerson>()) return pick_person_media();
  if (auto* m = message.get_if<m::MediaFilePicked>()) {
    EditState* state = media_edit(app);
    if (!m->v0 || !state) return tk::Task{};
    if (auto rel = copy_media_into_vault(app.workspace()->vault_root, *m->v0))
      if (std::ranges::find(state->draft.media, *rel) == state->draft.media.end())
        state->draft.media.push_back(std::move(*rel));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::RemoveMedia>()) {
    if (EditState* state = media_edit(app); state && m->v0 < state->draft.media.size())
      state->draft.media.erase(state->draft.media.begin() + static_cast<std::ptrdiff_t>(m->v0));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SetPrimaryMedia>()) {
    if (EditState* state = media_edit(app); state && m->v0 > 0 && m->v0 < state->draft.media.size()) {
      auto& media = state->draft.media;
      std::rotate(media.begin(), media.begin() + static_cast<std::ptrdiff_t>(m->v0),
                  media.begin() + static_cast<std::ptrdiff_t>(m->v0) + 1);
    }
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
