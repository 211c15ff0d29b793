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

// CiteMediaFilePicked with a file: the scan copied into Media and added to
// the cited source (a source named by a title no source has is created),
// whose note is written at once.
tk::Task attach_scan_to_cited_source(App& app, const FactRef& fact, std::size_t fact_at, std::size_t citation_at,
                                     const std::filesystem::path& file);

// One source's note written at once: as a new file for a source the
// program just made (a stray file of that name is never overwritten),
// else against the stamp the graph holds for it.
Status write_source_to_vault(const FamilyTree& tree, const std::string& id, const std::filesystem::path& vault,
                             bool created);

// Why a media path may not be used.
enum class MediaPathRefusal : std::uint8_t { Refused, Gone };

// The one path rule: `rel` joined to the vault when it is relative and
// plain, names an entry that is no folder and no link, and its real path
// lies inside the vault's real folder. `kinds` are the extensions allowed
// (empty: any).
std::expected<std::filesystem::path, MediaPathRefusal> vault_relative_media_path(
    const std::filesystem::path& vault, std::string_view rel, std::span<const std::string_view> kinds);

// Where a file the program makes under Media may be written: `rel` joined
// to the vault when it begins with "Media/", is plain, is no link, and its
// real path (through the folders that exist) lies inside the vault's real
// folder; none otherwise.
std::optional<std::filesystem::path> media_write_target(const std::filesystem::path& vault, std::string_view rel);

// OpenMedia: the file handed to the system's program when it passes the rule.
void open_media(App& app, const std::string& rel);

// `key` with {file} = `file`, as an error status (logged).
void show_file_error_status(App& app, std::string_view key, std::string_view file);

}  // namespace corvane::ui
