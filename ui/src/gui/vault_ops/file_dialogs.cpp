/*
 * Maps a dialog request onto the toolkit's open, folder or save task and turns the reply, a list
 * of paths, into one application message. The caller's answer function is moved into the reply,
 * since it runs only after the request is gone.
 */
#include "gui/vault_ops/file_dialogs.hpp"

#include <memory>
#include <utility>

#include "gui/app/ui_msg.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

tk::Task file_dialog_task(FileDialogRequest request, std::function<Message(std::optional<fs::path>)> answer) {
  tk::FileDialog options;
  options.filters = std::move(request.filters);
  options.file_name = std::move(request.file_name);
  auto reply = [answer = std::move(answer)](std::vector<fs::path> chosen) -> tk::Message {
    // One path was asked for; nothing (cancel, or a dialog that failed) is no path.
    std::optional<fs::path> path;
    // Only the first path counts. An empty path is treated like a cancel, so the answer function
    // never gets a path without content.
    if (!chosen.empty() && !chosen.front().empty()) path = std::move(chosen.front());
    return msg(answer(std::move(path)));
  };
  switch (request.kind) {
    case FileDialogRequest::Kind::OpenFile: return tk::Task::open_files(std::move(options), std::move(reply));
    case FileDialogRequest::Kind::Folder: return tk::Task::pick_folder(std::move(options), std::move(reply));
    case FileDialogRequest::Kind::SaveFile: return tk::Task::save_file(std::move(options), std::move(reply));
  }
  return {};
}

tk::Task bring_in_folder_dialog() {
  return file_dialog_task({FileDialogRequest::Kind::Folder, {}},
                          [](std::optional<fs::path> folder) -> Message { return m::FolderToBringIn{std::move(folder)}; });
}

}  // namespace corvane::ui
