#pragma once
// The native file and folder dialogs of the vault operations. A dialog is a
// toolkit task: the platform shows it after the update that asked for it,
// without holding up the window, and its answer comes back as one message.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// What a dialog shows: one existing file (with named filters), one folder,
// or a file to save (with named filters and a proposed name). No title or
// start folder: the platform's defaults.
struct FileDialogRequest {
  enum class Kind : std::uint8_t { OpenFile, Folder, SaveFile };
  Kind kind = Kind::Folder;
  std::vector<tk::FileFilter> filters;  // empty for folders
  std::string file_name{};              // the proposed name; saving only
};

// The task of one dialog; `answer` makes its message from the chosen path,
// none when the user cancelled or the dialog failed. Values the answer must
// carry travel in `answer` itself.
tk::Task file_dialog_task(FileDialogRequest request,
                          std::function<Message(std::optional<std::filesystem::path>)> answer);

// The folder to bring in as a vault; answers FolderToBringIn.
tk::Task bring_in_folder_dialog();

}  // namespace corvane::ui
