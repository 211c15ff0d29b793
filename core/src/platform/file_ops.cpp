/*
 * Wraps the system's file calls twice, for Windows and for POSIX, behind the same functions and
 * handle classes, whose moves hand over the open handle. NewFile creates a file under an unused
 * name and takes its bytes; flushing it, renaming it and flushing its folder are separate calls
 * that the caller puts in order. read_file_bytes reads a whole file under a byte limit and
 * FileReader reads in pieces; what they refuse is reported through an error category defined here.
 * StreamOut writes to an existing target or to standard output. Write loops treat a short write as
 * progress and carry on with the rest.
 */
#include "platform/file_ops.hpp"
#include "platform/pass_owner.hpp"
#include "platform/one_step_write.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>

#include <fmt/format.h>

#ifdef _WIN32
#include <share.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane::platform {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
std::string last_error_text() {
  DWORD code = GetLastError();
  return std::system_category().message(static_cast<int>(code));
}
#else
std::string errno_text(int err) { return std::strerror(err); }
#endif

// Lets refusals that no system call reports travel as std::error_code, in the same channel as real
// system errors.
class FileReadCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "file read"; }
  std::string message(int code) const override {
    switch (static_cast<FileReadRefusal>(code)) {
      case FileReadRefusal::NotARegularFile: return "not a regular file";
      case FileReadRefusal::TooLarge: return "the file is too large to read whole";
    }
    return "unknown refusal";
  }
};

// "cannot read <path>: <why>", with the limit named for a file too large.
std::expected<std::string, FileReadError> read_failure(const fs::path& path, std::error_code code,
                                                       std::uint64_t max_bytes) {
  // Comparing codes checks the category as well as the number, so a system error with the same
  // number is not taken for this refusal. The limit is named here because a code cannot carry it.
  std::string why = code == make_error_code(FileReadRefusal::TooLarge)
                        ? fmt::format("it holds more than {} bytes, the most read whole", max_bytes)
                        : code.message();
  return std::unexpected(FileReadError{code, fmt::format("cannot read {}: {}", path.string(), why)});
}

// How many bytes a whole read takes before it knows the file is too large.
std::uint64_t read_budget(std::uint64_t max_bytes) {
  // One byte more than the limit makes growth visible: with a limit of 10 the read stops at 11
  // bytes, and 11 > 10 means too large. The highest value stays as it is, since adding one would
  // wrap to 0 and nothing would be read.
  return max_bytes == std::numeric_limits<std::uint64_t>::max() ? max_bytes : max_bytes + 1;
}

}  // namespace

const std::error_category& file_read_category() {
  // Error categories compare by address, so there has to be a single instance. It is built on
  // first use, which the language makes thread-safe.
  static const FileReadCategory category;
  return category;
}

std::error_code make_error_code(FileReadRefusal refusal) {
  return {static_cast<int>(refusal), file_read_category()};
}

std::string unique_suffix() {
  static std::atomic<std::uint64_t> counter{0};
  // Drawn once per process. With a salt of 0x2a the suffixes run 0000002a0, 0000002a1 and so on;
  // the fixed eight digits keep salt and counter from running into each other.
  static const std::uint32_t salt = [] {
    std::random_device rd;
    return rd();
  }();
  // fetch_add alone keeps two threads from getting the same number; no other data depends on its
  // order, so relaxed is enough.
  return fmt::format("{:08x}{}", salt, counter.fetch_add(1, std::memory_order_relaxed));
}

#ifdef _WIN32

long current_process_id() { return static_cast<long>(GetCurrentProcessId()); }

bool process_is_running(long pid) {
  if (pid <= 0) return false;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Other failures, such as access denied, mean that the process exists but may not be opened, so
  // it counts as running.
  if (!h) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  BOOL ok = GetExitCodeProcess(h, &code);
  CloseHandle(h);
  // When the exit code cannot be read the answer is also "running".
  return !ok || code == STILL_ACTIVE;
}

Result<NewFile> NewFile::create(const fs::path& path, std::optional<fs::perms>) {
  // CREATE_NEW fails on a name already in use, so an existing file is not overwritten. Sharing
  // delete access lets the file be renamed or removed while this handle is open. The mode argument
  // has no effect on Windows.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(fmt::format("cannot create {}: {}", path.string(), last_error_text()));
  NewFile f;
  f.handle_ = h;
  f.path_ = path;
  return f;
}

// The source gives up its handle; otherwise both destructors would close it.
NewFile::NewFile(NewFile&& o) noexcept : handle_(o.handle_), path_(std::move(o.path_)) { o.handle_ = nullptr; }
NewFile& NewFile::operator=(NewFile&& o) noexcept {
  if (this != &o) {
    // The handle held so far has to be closed first, or it would leak when overwritten.
    close();
    handle_ = o.handle_;
    path_ = std::move(o.path_);
    o.handle_ = nullptr;
  }
  return *this;
}
NewFile::~NewFile() { close(); }
bool NewFile::is_open() const { return handle_ != nullptr; }
void NewFile::close() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  // Cleared so that the destructor can follow an explicit close without closing twice.
  handle_ = nullptr;
}

Status NewFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so larger buffers go out in pieces: 5 GiB takes at least
    // five calls of up to 1 GiB.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), bytes.data(), chunk, &put, nullptr))
      return fail(fmt::format("cannot write {}: {}", path_.string(), last_error_text()));
    // A call that succeeds without taking a byte would otherwise repeat forever.
    if (put == 0) return fail(fmt::format("cannot write {}: no progress", path_.string()));
    bytes.remove_prefix(put);
  }
  return {};
}

Status NewFile::flush() {
  if (!FlushFileBuffers(static_cast<HANDLE>(handle_)))
    return fail(fmt::format("cannot flush {}: {}", path_.string(), last_error_text()));
  return {};
}

std::expected<std::string, FileReadError> read_file_bytes(const fs::path& path, std::uint64_t max_bytes) {
  auto done = [&](std::error_code e) { return read_failure(path, e, max_bytes); };
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    // Both Windows codes become the portable "no such file" error, so callers can test for it the
    // same way on either platform. Other codes keep their Windows number.
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
      return done(std::make_error_code(std::errc::no_such_file_or_directory));
    return done(std::error_code(static_cast<int>(err), std::system_category()));
  }
  // Callers build the error code as the argument, so GetLastError is read before CloseHandle can
  // change it.
  auto close_with = [&](std::error_code e) {
    CloseHandle(h);
    return done(e);
  };
  // Pipes and consoles are refused here; they have no size that could be held against the limit.
  if (GetFileType(h) != FILE_TYPE_DISK) return close_with(make_error_code(FileReadRefusal::NotARegularFile));
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size))
    return close_with(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  if (static_cast<std::uint64_t>(size.QuadPart) > max_bytes)
    return close_with(make_error_code(FileReadRefusal::TooLarge));
  // The size read above is only a first check and a hint for reserve, because the file may change
  // meanwhile. The loop ends at the end of the file or at the budget.
  const std::uint64_t budget = read_budget(max_bytes);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  while (bytes.size() < budget) {
    // With a limit of 100000 the budget is 100001: the first read asks for 65536 bytes, and after
    // a full one the second asks for 34465.
    DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(sizeof buffer, budget - bytes.size()));
    DWORD got = 0;
    if (!ReadFile(h, buffer, want, &got, nullptr))
      return close_with(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  CloseHandle(h);
  // The file grew past the limit while it was read.
  if (bytes.size() > max_bytes) return done(make_error_code(FileReadRefusal::TooLarge));
  return bytes;
}

std::expected<FileReader, std::error_code> FileReader::open(const fs::path& path) {
  // The reparse-point flag opens a link itself instead of its target, so its attributes show and
  // it is refused below. read_file_bytes opens without this flag and follows links.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    CloseHandle(h);
    return std::unexpected(make_error_code(FileReadRefusal::NotARegularFile));
  }
  FileReader reader;
  reader.handle_ = h;
  return reader;
}

FileReader::~FileReader() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

FileReader::FileReader(FileReader&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
FileReader& FileReader::operator=(FileReader&& o) noexcept {
  if (this != &o) {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = o.handle_;
    o.handle_ = nullptr;
  }
  return *this;
}

// May return fewer bytes than asked for, so callers loop; 0 means the end of the file.
std::expected<std::size_t, std::error_code> FileReader::read_some(char* data, std::size_t size) {
  DWORD got = 0;
  DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!ReadFile(static_cast<HANDLE>(handle_), data, want, &got, nullptr))
    return std::unexpected(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  return static_cast<std::size_t>(got);
}

std::expected<std::uint64_t, std::error_code> FileReader::size() const {
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(static_cast<HANDLE>(handle_), &length))
    return std::unexpected(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  return static_cast<std::uint64_t>(length.QuadPart);
}

// Counts from the start of the file and sets where the next read_some begins.
std::expected<void, std::error_code> FileReader::seek(std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(static_cast<HANDLE>(handle_), to, nullptr, FILE_BEGIN))
    return std::unexpected(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  return {};
}

Status replace_file(const fs::path& from, const fs::path& to) {
  // Write-through makes the call wait until the move has reached the disk. Copying is not allowed
  // by the flags, so a move to another volume fails instead of turning into a slow copy.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(fmt::format("cannot rename {} to {}: {}", from.string(), to.string(), last_error_text()));
  return {};
}

// Reports success without doing anything; the renames in this Windows part ask for write-through
// themselves.
Status flush_folder(const fs::path&) { return {}; }

void start_file_write_back(const fs::path&) {}

Status flush_existing_file(const fs::path& path) {
  // Opened for writing although nothing is written, because FlushFileBuffers needs write access.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(fmt::format("cannot open {}: {}", path.string(), last_error_text()));
  BOOL ok = FlushFileBuffers(h);
  // The text is taken before CloseHandle, which may replace the last error.
  std::string err = ok ? std::string() : last_error_text();
  CloseHandle(h);
  if (!ok) return fail(fmt::format("cannot flush {}: {}", path.string(), err));
  return {};
}

// _SH_DENYNO lets other handles read and write the file while it is open here.
std::FILE* open_for_append(const fs::path& path) { return _wfsopen(path.c_str(), L"ab", _SH_DENYNO); }

std::expected<void, NoReplaceError> rename_no_replace(const fs::path& from, const fs::path& to) {
  // Without the replace flag the move itself fails on an existing target, so there is no gap
  // between a check and the rename.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  DWORD code = GetLastError();
  // The flag lets the caller tell a taken name, where another name may work, from other failures.
  return std::unexpected(NoReplaceError{code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS,
                                        std::system_category().message(static_cast<int>(code))});
}

StreamOut::StreamOut(StreamOut&& o) noexcept : handle_(o.handle_), owned_(o.owned_), shown_(std::move(o.shown_)) {
  o.handle_ = nullptr;
  o.owned_ = false;
}
StreamOut& StreamOut::operator=(StreamOut&& o) noexcept {
  // A target still open is finished before its handle is overwritten. Its status is dropped
  // because an assignment cannot return one.
  if (this != &o) {
    (void)finish();
    handle_ = o.handle_;
    owned_ = o.owned_;
    shown_ = std::move(o.shown_);
    o.handle_ = nullptr;
    o.owned_ = false;
  }
  return *this;
}
StreamOut::~StreamOut() { (void)finish(); }

Result<StreamOut> StreamOut::open(const fs::path& path, std::string shown) {
  // OPEN_EXISTING neither creates nor truncates: bytes go over the old contents from the start,
  // and a longer old tail stays.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(fmt::format("cannot write {}: {}", shown, last_error_text()));
  StreamOut out;
  out.handle_ = h;
  out.owned_ = true;
  out.shown_ = std::move(shown);
  return out;
}

StreamOut StreamOut::standard_output(std::string shown) {
  StreamOut out;
  // Not marked as owned, so finish() forgets the handle without closing it.
  out.handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
  out.shown_ = std::move(shown);
  return out;
}

Status StreamOut::write_all(std::string_view bytes) {
  // GetStdHandle gives null when the process has no such stream and the invalid value when it
  // fails. finish() also leaves null, so a write after it gets this error.
  if (!handle_ || handle_ == INVALID_HANDLE_VALUE) return fail(fmt::format("cannot write {}: no such stream", shown_));
  while (!bytes.empty()) {
    DWORD done = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(static_cast<HANDLE>(handle_), bytes.data(), want, &done, nullptr))
      return fail(fmt::format("cannot write {}: {}", shown_, last_error_text()));
    if (done == 0) return fail(fmt::format("cannot write {}: no progress", shown_));
    bytes.remove_prefix(done);
  }
  return {};
}

Status StreamOut::finish() {
  if (owned_ && handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  owned_ = false;
  return {};
}

bool is_standard_output(const fs::path&) { return false; }

// There are no descriptors to fill here; the answer just tells whether the process has a standard
// output handle.
bool occupy_closed_standard_streams() { return GetStdHandle(STD_OUTPUT_HANDLE) == nullptr; }

#else

long current_process_id() { return static_cast<long>(::getpid()); }

bool process_is_running(long pid) {
  // A number too wide for pid_t would be cut down to that of some other process, so it is refused
  // before the conversion.
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  // A process that ended but is not yet reaped (a killed program whose
  // parent has not waited) writes nothing more: its temporary files are
  // left-overs.
  return process_life(pid).running;
}

namespace {

// Whether the open file has these permission bits already: a file system
// that has no such bits to change then has nothing to refuse.
bool has_mode_bits(int fd, mode_t bits) {
  // The mask 07777 includes the set-user, set-group and sticky bits, so the comparison covers more
  // than the nine bits passed to open.
  struct stat st {};
  return ::fstat(fd, &st) == 0 && (st.st_mode & 07777) == bits;
}

}  // namespace

Result<NewFile> NewFile::create(const fs::path& path, std::optional<fs::perms> mode) {
  // Made with no more than the wanted bits (the umask may take some), then
  // given exactly those while still empty: a file closed to others is never
  // open to them, not even for a moment.
  const auto bits = mode ? static_cast<mode_t>(*mode & fs::perms::mask) : mode_t{0666};
  // O_EXCL makes an existing name an error, a dangling link included. Bits above 0777 are held
  // back here and set through fchmod below.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bits & 0777);
  if (fd < 0) return fail(fmt::format("cannot create {}: {}", path.string(), errno_text(errno)));
  // With a mode of 0666 and a umask of 022 the file starts as 0644 and is raised to 0666. Without
  // a mode the umask's result stands.
  if (mode && !has_mode_bits(fd, bits) && ::fchmod(fd, bits) != 0) {
    // Saved before close and unlink can overwrite errno. The empty file is removed, so a failed
    // create does not leave its name taken.
    const int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return fail(fmt::format("cannot set the mode of {}: {}", path.string(), errno_text(err)));
  }
  NewFile f;
  f.fd_ = fd;
  f.path_ = path;
  return f;
}

NewFile::NewFile(NewFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }
NewFile& NewFile::operator=(NewFile&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}
NewFile::~NewFile() { close(); }
// 0 is a valid descriptor, which is why the empty state is -1.
bool NewFile::is_open() const { return fd_ >= 0; }
void NewFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Status NewFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    // Interrupted by a signal before a byte was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(fmt::format("cannot write {}: {}", path_.string(), errno_text(errno)));
    if (n == 0) return fail(fmt::format("cannot write {}: no progress", path_.string()));
    // write may take just part of the buffer; the loop goes on behind that part. After an error
    // the part already written stays in the file.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Covers the file's contents, not its name in the folder; flush_folder is for that.
Status NewFile::flush() {
  if (::fsync(fd_) != 0) return fail(fmt::format("cannot flush {}: {}", path_.string(), errno_text(errno)));
  return {};
}

std::expected<std::string, FileReadError> read_file_bytes(const fs::path& path, std::uint64_t max_bytes) {
  auto done = [&](std::error_code e) { return read_failure(path, e, max_bytes); };
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return done(std::error_code(errno, std::generic_category()));
  auto close_with = [&](std::error_code e) {
    ::close(fd);
    return done(e);
  };
  struct stat st {};
  // Asks about the open descriptor and not the path, so the file that was checked is the file that
  // is read, even if the name is given to another one meanwhile.
  if (::fstat(fd, &st) != 0) return close_with(std::error_code(errno, std::generic_category()));
  // Opening a folder for reading succeeds on POSIX, so folders are turned away here along with
  // FIFOs and devices.
  if (!S_ISREG(st.st_mode)) return close_with(make_error_code(FileReadRefusal::NotARegularFile));
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return close_with(make_error_code(FileReadRefusal::TooLarge));
  // The reported size does not end the loop: files under /proc commonly report 0 and still have
  // contents, which are read up to the budget.
  const std::uint64_t budget = read_budget(max_bytes);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  while (bytes.size() < budget) {
    auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, budget - bytes.size()));
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return close_with(std::error_code(errno, std::generic_category()));
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The file grew past the limit while it was read.
  if (bytes.size() > max_bytes) return done(make_error_code(FileReadRefusal::TooLarge));
  return bytes;
}

std::expected<FileReader, std::error_code> FileReader::open(const fs::path& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  // O_NOFOLLOW makes a link as the last part of the path fail here with the system's own error,
  // unlike read_file_bytes, which follows it.
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::error_code e = S_ISREG(st.st_mode) ? std::error_code(errno, std::generic_category())
                                            : make_error_code(FileReadRefusal::NotARegularFile);
    ::close(fd);
    return std::unexpected(e);
  }
  FileReader reader;
  reader.fd_ = fd;
  return reader;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

FileReader::FileReader(FileReader&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
FileReader& FileReader::operator=(FileReader&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

std::expected<std::size_t, std::error_code> FileReader::read_some(char* data, std::size_t size) {
  // Repeats on an interrupted call alone. A short count goes back to the caller as it is, and 0
  // means the end of the file.
  while (true) {
    ssize_t n = ::read(fd_, data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(std::error_code(errno, std::generic_category()));
  }
}

std::expected<std::uint64_t, std::error_code> FileReader::size() const {
  // Gives the size at this moment and leaves the read position where it is.
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  return static_cast<std::uint64_t>(st.st_size);
}

std::expected<void, std::error_code> FileReader::seek(std::uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  return {};
}

Status replace_file(const fs::path& from, const fs::path& to) {
  // rename swaps the name in one step, so others see either the old file or the new one. It fails
  // when the two paths are on different file systems.
  if (::rename(from.c_str(), to.c_str()) != 0)
    return fail(fmt::format("cannot rename {} to {}: {}", from.string(), to.string(), errno_text(errno)));
  return {};
}

std::expected<void, NoReplaceError> rename_no_replace(const fs::path& from, const fs::path& to) {
  // The kernel checks for the target and renames in one operation, so a file created at the last
  // moment is not overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // The file system cannot rename without replacing: a hard link fails on
    // an existing name, then the old name goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return {};
    }
    // The link's error replaces the first one, so a taken name found by the fallback arrives as
    // EEXIST and sets the flag below.
    err = errno;
  }
  return std::unexpected(NoReplaceError{err == EEXIST, errno_text(err)});
}

std::FILE* open_for_append(const fs::path& path) {
  // O_APPEND moves to the current end before each write, so several writers of one file do not
  // overwrite one another.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "ab");
  // On failure no stream has taken over the descriptor, so it is closed here; on success fclose
  // closes it.
  if (!f) ::close(fd);
  return f;
}

Status flush_existing_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(fmt::format("cannot open {}: {}", path.string(), errno_text(errno)));
  int rc = ::fsync(fd);
  // close may change errno, so it is saved first and used for the message below.
  int err = errno;
  ::close(fd);
  if (rc != 0) return fail(fmt::format("cannot flush {}: {}", path.string(), errno_text(err)));
  return {};
}

void start_file_write_back(const fs::path& path) {
#ifdef __linux__
  // Starts writing the file's changed pages to disk without waiting for them; the two zeros cover
  // the whole file. It is a hint without a result: failures are dropped, and it does not replace a
  // flush.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(fd);
#else
  (void)path;
#endif
}

namespace {

// Opens the folder and hands its descriptor to `flush` (fsync, syncfs);
// errno's text after a failed call goes into `failure`.
template <class Flush>
Status flush_through_folder(const fs::path& folder, Flush flush, bool folder_may_refuse, std::string_view failure) {
  // A bare file name has an empty parent path, which stands for the current folder. The choice
  // yields a temporary path that the reference keeps alive until the function returns.
  const fs::path& dir = folder.empty() ? fs::path(".") : folder;
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(fmt::format("cannot open folder {}: {}", dir.string(), errno_text(errno)));
  int rc = flush(fd);
  int err = errno;
  ::close(fd);
  // Some file systems cannot flush a folder; that is not a failed write.
  if (rc != 0 && !(folder_may_refuse && (err == EINVAL || err == EROFS)))
    return fail(fmt::format("cannot flush {} {}: {}", failure, dir.string(), errno_text(err)));
  return {};
}

}  // namespace

Status flush_folder(const fs::path& folder) {
  // A new or renamed file's name is recorded in its folder, so it can be lost in a crash until
  // this has run. A folder that answers EINVAL or EROFS counts as flushed.
  return flush_through_folder(folder, [](int fd) { return ::fsync(fd); }, true, "folder");
}


StreamOut::StreamOut(StreamOut&& o) noexcept : fd_(o.fd_), owned_(o.owned_), shown_(std::move(o.shown_)) {
  // The source loses both descriptor and ownership, so its destructor does not close the stream
  // now held here.
  o.fd_ = -1;
  o.owned_ = false;
}
StreamOut& StreamOut::operator=(StreamOut&& o) noexcept {
  if (this != &o) {
    (void)finish();
    fd_ = o.fd_;
    owned_ = o.owned_;
    shown_ = std::move(o.shown_);
    o.fd_ = -1;
    o.owned_ = false;
  }
  return *this;
}
// Drops a failure reported by close; code that needs to know of it calls finish() itself
// beforehand.
StreamOut::~StreamOut() { (void)finish(); }

Result<StreamOut> StreamOut::open(const fs::path& path, std::string shown) {
  // No O_CREAT: the file is there and is written as it is; O_NOCTTY so a
  // terminal named here does not become ours.
  int fd = -1;
  // Opening can wait, for example on a FIFO without a reader, and a signal may interrupt that
  // wait.
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(fmt::format("cannot write {}: {}", shown, errno_text(errno)));
  StreamOut out;
  out.fd_ = fd;
  out.owned_ = true;
  out.shown_ = std::move(shown);
  return out;
}

StreamOut StreamOut::standard_output(std::string shown) {
  StreamOut out;
  // Not marked as owned, so descriptor 1 stays open for the rest of the program after finish().
  out.fd_ = STDOUT_FILENO;
  out.shown_ = std::move(shown);
  return out;
}

Status StreamOut::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(fmt::format("cannot write {}: {}", shown_, errno_text(errno)));
    if (n == 0) return fail(fmt::format("cannot write {}: no progress", shown_));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Status StreamOut::finish() {
  // A borrowed stream is forgotten, not closed. A stream already finished also lands here, so the
  // destructor may follow an explicit finish().
  if (!owned_ || fd_ < 0) {
    fd_ = -1;
    return {};
  }
  // Some file systems, network ones among them, report a failed write only at close, so its result
  // is part of whether the writing succeeded.
  const int rc = ::close(fd_);
  const int err = errno;
  // Forgotten even when close failed: Linux frees the number anyway, and closing it again could
  // hit a file opened since by another thread.
  fd_ = -1;
  owned_ = false;
  if (rc != 0 && err != EINTR) return fail(fmt::format("cannot write {}: {}", shown_, errno_text(err)));
  return {};
}

bool is_standard_output(const fs::path& path) {
  struct stat target {}, out {};
  // stat follows links, so another name for the same file is recognised too. If either side cannot
  // be examined the answer is no.
  if (::stat(path.c_str(), &target) != 0 || ::fstat(STDOUT_FILENO, &out) != 0) return false;
  return target.st_dev == out.st_dev && target.st_ino == out.st_ino;
}

bool occupy_closed_standard_streams() {
  bool output_closed = false;
  // The rising order matters: with 0 and 1 both closed, 0 is filled first, so the next open yields
  // 1. Left empty, these numbers would go to files opened later, and output meant for the terminal
  // would land in them.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) output_closed = true;
    // open() takes the lowest free number, which is this one.
    int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // Covers the case where open gave another number: the null device is copied onto the wanted
    // one and the spare descriptor closed.
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
  // Tells how things stood at the call: true even though descriptor 1 may lead to the null device
  // by now.
  return output_closed;
}

#endif

#if defined(__linux__) && defined(O_TMPFILE)

// No value means that nothing was created and the caller should write the file its own way. A
// status means the attempt was decided here, as a success or as a real failure.
std::optional<Status> write_new_file_in_one_step(const fs::path& target, std::string_view bytes, bool flush,
                                                 std::optional<fs::perms> mode) {
  struct stat st {};
  // lstat sees a dangling link as a name in use. A lookup that fails for another reason than a
  // missing name is also left to the caller.
  if (::lstat(target.c_str(), &st) == 0 || errno != ENOENT) return std::nullopt;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const auto bits = mode ? static_cast<mode_t>(*mode & fs::perms::mask) : mode_t{0666};
  // The file has no name until the link below, so closing the descriptor after a failed step makes
  // it vanish and leaves nothing to clean up.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, bits & 0777);
  if (fd < 0) return std::nullopt;  // not on this file system: the caller's way
  // The result is built before this runs, so messages take errno before close can change it.
  auto done = [&](std::optional<Status> result) {
    ::close(fd);
    return result;
  };
  // Unnamed until it is whole, but given its bits before it has a name.
  if (mode && !has_mode_bits(fd, bits) && ::fchmod(fd, bits) != 0)
    return done(Status(fail(fmt::format("cannot set the mode of {}: {}", target.string(), errno_text(errno)))));
  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done(Status(fail(fmt::format("cannot write {}: {}", target.string(), errno_text(errno)))));
    if (n == 0) return done(Status(fail(fmt::format("cannot write {}: no progress", target.string()))));
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Has to come before the link, so the name does not appear ahead of contents that are on disk.
  // The folder is not flushed here.
  if (flush && ::fsync(fd) != 0)
    return done(Status(fail(fmt::format("cannot flush {}: {}", target.string(), errno_text(errno)))));
  // The descriptor's link in /proc names the unnamed file; linking by the
  // descriptor itself would need a privilege.
  const std::string self = fmt::format("/proc/self/fd/{}", fd);
  // linkat does not replace an existing name. AT_SYMLINK_FOLLOW makes it link the file behind the
  // /proc entry instead of that entry itself.
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    const int err = errno;
    // Taken meanwhile, or no /proc: the caller's way.
    if (err == EEXIST || err == ENOENT || err == EPERM || err == EXDEV || err == EOPNOTSUPP) return done(std::nullopt);
    return done(Status(fail(fmt::format("cannot create {}: {}", target.string(), errno_text(err)))));
  }
  return done(Status{});
}

#else

// Without O_TMPFILE there is no unnamed file to fill, so the caller is sent its own way.
std::optional<Status> write_new_file_in_one_step(const fs::path&, std::string_view, bool, std::optional<fs::perms>) {
  return std::nullopt;
}

#endif

std::filesystem::file_type listed_type(const std::filesystem::directory_entry& entry, std::error_code& ec) {
  ec.clear();
  // An entry whose kind cannot be found out is reported as a link with ec set, so code that passes
  // over links passes over it as well.
  if (entry.is_symlink(ec) || ec) return std::filesystem::file_type::symlink;
  // Not a link: following it changes nothing, and the cached type answers.
  if (entry.is_directory(ec)) return std::filesystem::file_type::directory;
  // The type none comes with ec set, which separates a failed query from the unknown type below,
  // given for sockets, FIFOs and devices.
  if (ec) return std::filesystem::file_type::none;
  if (entry.is_regular_file(ec)) return std::filesystem::file_type::regular;
  if (ec) return std::filesystem::file_type::none;
  return std::filesystem::file_type::unknown;
}

}  // namespace corvane::platform
