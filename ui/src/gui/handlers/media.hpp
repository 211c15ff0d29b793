#pragma once
// Media of the edit form: copies into the vault's Media folder, the
// person's media list, and opening a media file with its program. Every
// media path read, written or opened here passes vault_relative_media_path.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// The form's media messages; none for any other message.
std::optional<tk::Task> media_form_arm(App& app, Message& message);

// The file copied into the vault's Media folder (an equal file there is
// reused); its vault-relative path, none when the copy failed (logged).
std::optional<std::string> copy_media_into_vault(const std::filesystem::path& vault, const std::filesystem::path& file);

// Why a media path may not be used.
enum class MediaPathRefusal : std::uint8_t { Refused, Gone };

// The one path rule: `rel` joined to the vault when it is relative and
// plain, names an entry that is no folder and no link, and its real path
// lies inside the vault's real folder. `kinds` are the extensions allowed
// (empty: any).
std::expected<std::filesystem::path, MediaPathRefusal> vault_relative_media_path(
    const std::filesystem::path& vault, std::string_view rel, std::span<const std::string_view> kinds);

// OpenMedia: the file handed to the system's program when it passes the rule.
void open_media(App& app, const std::string& rel);

// `key` with {file} = `file`, as an error status (logged).
void show_file_error_status(App& app, std::string_view key, std::string_view file);

}  // namespace corvane::ui
