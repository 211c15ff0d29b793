#pragma once
// File-system steps the atomic write and the copies are built from.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "result.hpp"

namespace corvane::platform {

// A file created for writing that did not exist before: created exclusively,
// never through a symbolic link, and movable while it is open. With
// `mode`, it has those permission bits from its creation on, before any
// byte is in it, whatever the process's umask (where the system has such
// bits); else the system's default.
class NewFile {
 public:
  static Result<NewFile> create(const std::filesystem::path& path,
                                std::optional<std::filesystem::perms> mode = std::nullopt);

  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  // Writes every byte; an interrupted write is retried, one that makes no
  // progress fails.
  Status write_all(std::string_view bytes);
  // Flushes the data and metadata to the disk.
  Status flush();
  void close();
  bool is_open() const;

 private:
  NewFile() = default;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::filesystem::path path_;
};

// Why a file could not be read: the system's code, which tells a missing
// file (no_such_file_or_directory) apart, or one of FileReadRefusal; and
// "cannot read <path>: <why>".
struct FileReadError {
  std::error_code code;
  std::string message;
};

// What the reader refuses before reading (codes of file_read_category()).
enum class FileReadRefusal { NotARegularFile = 1, TooLarge };
const std::error_category& file_read_category();
std::error_code make_error_code(FileReadRefusal refusal);

// The largest settings or data file read whole: twice the largest note.
inline constexpr std::uint64_t kMaxSmallFileBytes = 16u * 1024u * 1024u;

// The one way a file is read whole, the way notes are read: only a regular
// file (a link is followed to one), opened without blocking (a FIFO or a
// device in its place is refused, never waited on or read), and at most
// `max_bytes` (a larger file is refused with TooLarge, having read no more
// than one byte past the limit).
std::expected<std::string, FileReadError> read_file_bytes(const std::filesystem::path& path,
                                                          std::uint64_t max_bytes = kMaxSmallFileBytes);

// A regular file opened for reading a piece at a time: never through a
// symbolic link in its last component, and never waiting on a FIFO or a
// device (those are refused with NotARegularFile, links with the system's
// error).
class FileReader {
 public:
  static std::expected<FileReader, std::error_code> open(const std::filesystem::path& path);

  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&& other) noexcept;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  // Up to `size` bytes into `data`; 0 at the end of the file.
  std::expected<std::size_t, std::error_code> read_some(char* data, std::size_t size);
  // The file's length in bytes now, and a move of the read position to
  // `offset` bytes from its start (for readers that look back, as audio
  // decoders do).
  std::expected<std::uint64_t, std::error_code> size() const;
  std::expected<void, std::error_code> seek(std::uint64_t offset);

 private:
  FileReader() = default;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// An existing file that is written into as it is, never replaced: a FIFO,
// a device, standard output. Opening a FIFO waits for its reader, as a
// shell's redirection does. Errors name `shown`, the name the user gave.
class StreamOut {
 public:
  static Result<StreamOut> open(const std::filesystem::path& path, std::string shown);
  // The process's standard output; finish() leaves it open.
  static StreamOut standard_output(std::string shown);

  StreamOut(StreamOut&& other) noexcept;
  StreamOut& operator=(StreamOut&& other) noexcept;
  StreamOut(const StreamOut&) = delete;
  StreamOut& operator=(const StreamOut&) = delete;
  ~StreamOut();

  // Writes every byte; an interrupted write is retried.
  Status write_all(std::string_view bytes);
  // Closes what was opened and reports a close that failed.
  Status finish();

 private:
  StreamOut() = default;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool owned_ = false;
  std::string shown_;
};

// Whether `path` names the very file standard output writes to (also when
// that is a regular file the shell redirected it to).
bool is_standard_output(const std::filesystem::path& path);

// Opens the null device on each closed standard stream (input, output,
// error), so that no file opened later takes its place and receives what
// was meant for the stream. Gives whether standard output was closed.
bool occupy_closed_standard_streams();

// Opens a file for appending, creating it when missing, shared with other
// processes for reading, writing and deleting. Null on failure.
std::FILE* open_for_append(const std::filesystem::path& path);

// Renames `from` to `to`, replacing an existing `to` (also while `from` is
// still open).
Status replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to` only when `to` does not exist. Fails with
// `exists` set when it does; never replaces anything.
struct NoReplaceError {
  bool exists = false;
  std::string message;
};
std::expected<void, NoReplaceError> rename_no_replace(const std::filesystem::path& from,
                                                      const std::filesystem::path& to);

// Flushes an existing file's data to the disk (a file written by another
// library, for example).
Status flush_existing_file(const std::filesystem::path& path);

// Asks the system to begin writing an existing file's data to the disk
// and returns without waiting (a flush of it later then waits less).
// Nothing where the system has no such call; a file that cannot be opened
// is passed over: this only hurries, it promises nothing.
void start_file_write_back(const std::filesystem::path& path);

// Flushes a folder's entries to the disk, so a rename inside it survives a
// power cut. A no-op where the system does this itself.
Status flush_folder(const std::filesystem::path& folder);

// The listed entry's own type (a link is a symlink, never its target),
// taken from the listing where the file system reports it: a walk over a
// large vault then costs no stat per file.
std::filesystem::file_type listed_type(const std::filesystem::directory_entry& entry, std::error_code& ec);

// A short text unique in this process for its whole life (a counter and a
// random part), for temporary names.
std::string unique_suffix();

// The current process id.
long current_process_id();

// Whether a process with this id is running now (also one of another
// user). An id that cannot be checked counts as running.
bool process_is_running(long pid);

}  // namespace corvane::platform
