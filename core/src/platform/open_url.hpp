#pragma once
// Opening a web link with the user's default browser, or a folder with
// the file explorer. The handler program is
// started with an argument vector, never through a shell, and not waited for.
#include <expected>
#include <filesystem>
#include <string>

#include "platform/process.hpp"

namespace corvane::platform {

// Starts the system's link handler for `url` (xdg-open; on Windows
// rundll32 with "url.dll,FileProtocolHandler"). The caller decides which
// texts are links. A failure to start is ignored.
void open_url(const std::string& url);

// Starts `program url` without waiting. On POSIX systems a detached thread
// waits for the child, so it never stays behind as a zombie; the result is
// the child's process id. open_url is this with the system's handler.
std::expected<int, ProcessError> start_url_handler(const std::string& program, const std::string& url);

// Shows `folder` in the system's file explorer (xdg-open; on Windows
// explorer), the folder being the program's one argument. A failure to
// start is ignored.
void open_folder(const std::filesystem::path& folder);

}  // namespace corvane::platform
