#pragma once
// Small file operations shared by every writer and reader of files: the
// atomic write, reading with a set-aside copy, safe relative paths.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_ops.hpp"
#include "result.hpp"

namespace corvane {

// A path as text for messages and logs: its bytes read as UTF-8, any that
// are not UTF-8 shown as U+FFFD.
std::string display_path(const std::filesystem::path& p);

// The one way files are written in place: a temporary file beside the
// target ("<name>.<pid>.<unique>.tmp", created exclusively, never through a
// link), flushed unless skip_flush, renamed over the target, then the
// folder flushed unless skip_flush. On failure the target keeps its old
// content and no temporary file is left. The target's folder must exist.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             bool skip_flush = false);

// The ways of the atomic write. `NewInJournaledPass` is for a pass that
// creates many files at names its journal (vault/journal.hpp) lists among
// the files it creates, written before the first: each is created
// exclusively under its own name and written there, unflushed, without a
// temporary name or a link (the pass flushes once at its end). A crash may
// leave such a file short, but the pass is then undone at the next open,
// which removes every file the journal lists before the vault is read; any
// other failure removes the file at once. A name taken meanwhile is
// written the `Unflushed` way.
// `FlushedFolderOffThread` replaces a file as `Flushed` does, its content
// flushed before the rename, but leaves the folder's flush to a thread of
// its own and returns once the name is replaced: after a crash the name
// leads to the old content or the new, whole, as with `Flushed`, and the
// new one survives a power cut once that flush is done (a few ms later;
// wait_for_folder_flushes waits for it, and so does the program's exit).
// The replaced file is held until the flush is done (a file system that
// discards freed blocks at once could otherwise leave the old entry on the
// disk leading to blocks already gone), which also keeps the wait for the
// discard off the caller's thread. A name that was free is written and its
// folder flushed as `Flushed` does.
// A test seam of a pass's new files: CORVANE_TEST_CUT_NEW_FILE set to
// "kill:N" ends the process as a kill would, "fail:N" fails the write, once
// half of the N-th new file is written. Every writer of new files asks
// before each file, so N counts them all.
enum class NewFileTestCut : std::uint8_t { None, Kill, Fail };
NewFileTestCut next_new_file_test_cut();
// After half of the file is written: ends the process, or gives the failure
// the write reports.
Status cut_new_file_write(NewFileTestCut cut, const std::filesystem::path& target);

enum class AtomicWriteMode : std::uint8_t { Flushed, Unflushed, NewInJournaledPass, FlushedFolderOffThread };
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes, AtomicWriteMode mode);

// The same, asking `before_replacing` once, as late as it can: when the new
// content is written (and flushed) under its temporary name, just before
// the rename; for a name that is free, before anything is written. Its
// error ends the write there, leaving the target as it was and no
// temporary file, and is the write's error. A writer that must check the
// target first lets that check run beside the writing.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes, AtomicWriteMode mode,
                             const std::function<Status()>& before_replacing);
// The same with the file's permission bits: the temporary file (or the new
// file) has `file_mode` from its creation on, so a note closed to others is
// never readable by them on its way in; without it, the system's default.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes, AtomicWriteMode mode,
                             const std::function<Status()>& before_replacing,
                             std::optional<std::filesystem::perms> file_mode);

// Waits until none of the folder flushes that FlushedFolderOffThread writes
// left to threads of their own is still running.
void wait_for_folder_flushes();
// The same for as long as the program's exit waits for them (a disk that
// never answers does not keep it from ending), for a program that ends
// without running its exit handlers.
void wait_for_folder_flushes_as_exit_does();

// The one flush after many atomic writes made with skip_flush (a pass
// writing a whole vault): on return none of `files` (full paths) can be
// lost or torn by a power cut. Each file is flushed, then each of their
// folders; nothing else on the disk is waited for.
Status flush_written_files(const std::filesystem::path& root, const std::vector<std::filesystem::path>& files);

// A fresh temporary name beside `target`, in the form above; every file we
// write under another name first and then rename takes its name here.
std::filesystem::path atomic_temp_path(const std::filesystem::path& target);

// The id of the process that made a temporary name of atomic_temp_path,
// or nothing for any other file name.
std::optional<long> own_temp_file_writer(std::string_view file_name);

// Removes the temporary files under `folder` (any depth; ".git" is not
// entered, links are not followed) whose writing process no longer runs:
// left by a write that was killed before its rename. Gives how many went.
std::uint64_t remove_stale_temp_files(const std::filesystem::path& folder);
// One regular file of that walk: removed when its name is of the temporary
// form and its writer no longer runs; true when it went.
bool remove_temp_file_if_stale(const std::filesystem::path& path);

// Files the program writes and reads back whole each have a cap: the most
// their reader takes, set above anything the writer makes of a real vault.
// A writer checks its bytes against the cap before it writes (a file its
// reader would refuse is never written), and a reader that meets a larger
// file logs it and sets it aside, so that it is neither read as empty nor
// replaced by the next save.

// Fails, naming the file and both sizes, when `size` bytes are more than a
// reader capped at `max_bytes` takes back.
Status check_read_back_size(const std::filesystem::path& path, std::uint64_t size, std::uint64_t max_bytes);

// The whole file by platform::read_file_bytes with the cap. One over the
// cap is logged and set aside ("<name>.bad"); that and every other failure
// comes back as the reader's error, with nothing else done.
std::expected<std::string, platform::FileReadError> read_capped_file_or_set_aside(
    const std::filesystem::path& path, std::uint64_t max_bytes);

// The whole file as UTF-8 text, read as above. A missing file gives nothing
// silently. Bytes that are not UTF-8, or more than `max_bytes`, log a
// warning, are set aside and give nothing. Any other failure (no access, a
// folder or FIFO in its place) logs a warning and leaves the file where it is.
std::optional<std::string> read_text_or_set_aside(const std::filesystem::path& path,
                                                  std::uint64_t max_bytes = platform::kMaxSmallFileBytes);

// Renames an unusable file to "<name>.bad" (or ".bad.1", ".bad.2", ...),
// never replacing anything. Gives the new path, or nothing when the file
// was not moved.
std::optional<std::filesystem::path> set_unreadable_file_aside(const std::filesystem::path& path);

// `relative` joined under `base`, or nothing when it could leave `base`
// (empty, absolute, drive or UNC prefix, leading ".", any ".."). Both "/"
// and "\" separate names.
std::optional<std::filesystem::path> join_vault_relative_path(const std::filesystem::path& base,
                                                              std::string_view relative);

// An out-file the user named (a command's argument, a file picked to save
// to), written by one rule:
// - a regular file, or a name not taken yet, is written through the atomic
//   write; a link there is followed and its target written that way, so the
//   link stays a link;
// - anything else that can be written (a FIFO, a device, "-" for standard
//   output, or the very file standard output goes to) is written into
//   directly, as a shell's redirection does: such a target cannot be
//   renamed over, and a half-written stream cannot be taken back;
// - an empty name or a folder is refused, saying so.
// Errors name the out-file as given, never a temporary file.
Status write_out_file(const std::filesystem::path& out, std::string_view bytes);

// The same for content that a writer makes as a file of its own (a zip
// archive): `fill` creates the complete content at the path it is given,
// a name that does not exist yet. For a target written directly, that file
// is made in the system's temporary folder, copied in and removed.
Status write_out_file_with(const std::filesystem::path& out,
                           const std::function<Status(const std::filesystem::path& fresh)>& fill);

// Whether writing `out` sends the bytes to standard output ("-", or the
// file standard output goes to): a command then reports on standard error.
bool out_file_is_standard_output(const std::filesystem::path& out);

// Copies a folder with everything in it; a link is copied as the file it
// points to. Stops at the first error, keeping what was copied.
Status copy_folder_tree(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace corvane
