#pragma once
// The shell's smaller arms: quick find and the keyboard focus, combo boxes,
// the person context menu, the error details with the clipboard and the
// logs folder, the health panel's choices, the anniversaries date and the
// display and regional settings, each saved at once.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// The task of the arm that takes `message`; none for every other message.
std::optional<tk::Task> shell_arm(App& app, Message& message);

// The people-list rows whose display name holds every word of `query`, in
// the list's order, as copies; at most `limit` of them.
std::vector<PersonListRow> quick_find_rows(const VaultWorkspace& ws, std::string_view query,
                                           std::size_t limit = std::numeric_limits<std::size_t>::max());

// Where the quick-find list scrolls so that result `index` is in view.
float quick_find_scroll_offset(std::uint64_t index);

// The last 50 lines of `log_file`, joined by line feeds, read from its last
// 64 KiB only (the log may be large); empty when it cannot be read.
std::string recent_log_lines(const std::filesystem::path& log_file);

}  // namespace corvane::ui
