/*
 * Fetches a ZIP over HTTP and replaces an installed data folder with its contents. The archive is
 * held in memory, unpacked into a staging folder under byte and entry limits, validated there, and
 * swapped in by two renames with the old copy parked in between. The installed copy is not touched
 * until validation has passed. recover_data_install uses the same two suffixes to finish or clear
 * a swap that was cut off, so it has to run before the data is opened and not during an install.
 */
#include "places/data_download.hpp"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "files.hpp"
#include "i18n/locale.hpp"
#include "net/http_get.hpp"
#include "platform/file_ops.hpp"
#include "places/web_geocode_search.hpp"
#include "text.hpp"
#include "vault/bundle.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// `ec` is turned into text at once, so callers may reuse it afterwards.
std::unexpected<Error> data_io_failure(const fs::path& path, const std::error_code& ec) {
  return fail(fmt::format("{}: {}", display_path(path), ec.message()));
}

// For leftovers whose removal is no reason to fail; a path that does not exist is no error to
// remove_all either.
void remove_tree_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// zip_discard closes without writing anything back, which suits an archive opened for reading
// only, and also frees the source the archive took over.
struct DataZipCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};

// Shifting by 20 turns bytes into whole MiB: the default limit of 4 * 536,870,912 bytes is shown
// as 2048.
std::unexpected<Error> too_much_unpacked(std::string_view name, std::uint64_t limit) {
  return fail(fmt::format("the archive unpacks to more than {} MiB (at {}) — far more than the pack it should hold",
                          limit >> 20, name));
}

// Copies one entry into a new file through an 8 KiB buffer, counting the
// bytes actually inflated: neither the entry's declared size nor `room`
// (what the whole archive may still write) is passed. Gives the bytes
// written; on failure the file is removed again.
Result<std::uint64_t> copy_entry_bounded(zip_t* za, zip_uint64_t index, std::string_view name, std::uint64_t declared,
                                         std::uint64_t room, std::uint64_t limit, const fs::path& path) {
  auto file = platform::NewFile::create(path);
  if (!file) return std::unexpected(std::move(file.error()));
  // Closes before removing, since some platforms refuse to delete an open file. The half-written
  // entry is gone by the time the caller sees the error.
  auto failed = [&](std::unexpected<Error> why) -> Result<std::uint64_t> {
    file->close();
    std::error_code ignored;
    fs::remove(path, ignored);
    return why;
  };
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen_index(za, index, 0), &zip_fclose);
  if (!entry) return failed(fail(zip_strerror(za)));
  std::uint64_t done = 0;
  char buffer[8192];
  for (;;) {
    const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
    if (got < 0) return failed(fail(zip_file_strerror(entry.get())));
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
    // Both limits are tested before the write, so the block that crosses one never reaches the
    // disk. With 10,000 bytes declared, a second full block brings `done` to 16,384 and fails
    // after 8,192 bytes were written.
    if (done > room) return failed(too_much_unpacked(name, limit));
    if (done > declared)
      return failed(fail(fmt::format("{} is larger than it declares ({} bytes declared)", name, declared)));
    if (auto put = file->write_all(std::string_view(buffer, static_cast<std::size_t>(got))); !put)
      return failed(std::unexpected(std::move(put.error())));
  }
  // Flushed before the close because the close reports nothing here; a full disk could otherwise
  // pass as success.
  if (auto flushed = file->flush(); !flushed) return failed(std::unexpected(std::move(flushed.error())));
  file->close();
  return done;
}

}  // namespace

// "data/places" with ".incoming" gives "data/places.incoming". Sharing the parent folder keeps the
// copy on the target's file system, which renaming a folder needs.
fs::path sibling_path_with_suffix(const fs::path& path, std::string_view suffix) {
  fs::path last = path.filename();
  if (last.empty()) return path / fs::path(std::string(suffix));
  std::string name = text::decode_utf8_lossy(last.native());
  name += suffix;
  return path.parent_path() / fs::path(name);
}

// Archive paths begin with "/", so final slashes are cut to join without doubling them. A value of
// slashes alone counts as no host.
std::optional<std::string> data_host_base() {
  const char* set = std::getenv("CORVANE_DATA_HOST_URL");
  if (!set || text::is_blank(set)) return std::nullopt;
  std::string_view base = text::trim(set);
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  if (base.empty()) return std::nullopt;
  return std::string(base);
}

std::string no_data_host_text() { return lookup_text("status.no_data_host"); }

Result<std::string> fetch_data_archive(std::string_view archive_path, const DataFetchOptions& options) {
  // A host_base that is set but empty still wins over the environment and so fails below; only an
  // unset one falls back.
  const std::optional<std::string> base = options.host_base ? options.host_base : data_host_base();
  if (!base || base->empty()) return fail(no_data_host_text());
  HttpGetOptions get;
  get.timeout = options.timeout;
  get.body_cap = options.body_cap;
  get.connect_timeout = options.connect_timeout;
  get.stall_bytes_per_second = options.stall_bytes_per_second;
  get.stall_time = options.stall_time;
  get.user_agent = web_geocode_user_agent({});
  // The callback holds its own share of the meter. `total` is stored first, so a reader that loads
  // `received` and then `total` never sees bytes without the length that came with them.
  if (options.meter)
    get.progress = [meter = options.meter](std::uint64_t received, std::uint64_t total) {
      meter->total.store(total);
      meter->received.store(received);
    };
  return http_get(*base + std::string(archive_path), get);
}

// A failure leaves the files already written in `folder`; install_data_archive_steps deletes the
// whole staging folder then.
Status unpack_archive_into(const fs::path& folder, std::string_view archive, bool allow_subfolders,
                           const UnpackRules& rules) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It reads straight from `archive`, which has to stay
  // alive and unchanged until `za` is closed.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (!source) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(std::move(text));
  }
  std::unique_ptr<zip_t, DataZipCloser> za(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!za) {
    // A failed open leaves the source with the caller, so it is freed here; after a successful one
    // `za` owns it and freeing it again would be a double free.
    zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(std::move(text));
  }
  zip_error_fini(&error);
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  if (count < 0) return fail(zip_strerror(za.get()));
  if (static_cast<std::uint64_t>(count) > rules.max_entries)
    return fail(fmt::format("the archive holds {} entries, more than {} — not a data pack", count, rules.max_entries));
  std::uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), i, 0, &st) != 0) return fail(zip_strerror(za.get()));
    const std::string_view stored = st.name ? st.name : "";
    const std::optional<std::string> name = safe_entry_name(stored);
    if (!name || name->empty()) continue;
    if (!allow_subfolders && name->find('/') != std::string::npos) continue;
    // Directory entries are told by the stored name's last character. Folders are made from the
    // paths of files instead, so one without files is not created.
    if (stored.ends_with('/') || stored.ends_with('\\')) continue;
    if (rules.keep && !rules.keep(*name)) continue;
    // Empty parts ("a//b") name the same place as single ones.
    fs::path path = folder;
    for (std::size_t at = 0; at < name->size();) {
      std::size_t end = name->find('/', at);
      if (end == std::string::npos) end = name->size();
      if (end > at) path /= fs::path(name->substr(at, end - at));
      at = end + 1;
    }
    if (path == folder) continue;
    const std::uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    // `total` never exceeds the limit, so the subtraction cannot wrap. With a limit of 100 and 70
    // used, an entry declaring 40 fails before its file is created. An entry without a known size
    // counts as 0 and passes the copy only if it is empty.
    if (declared > rules.max_total_bytes - total) return too_much_unpacked(*name, rules.max_total_bytes);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return data_io_failure(path.parent_path(), ec);
    // A later entry of the same name replaces the earlier one.
    if (fs::is_regular_file(fs::symlink_status(path, ec))) {
      // The replaced file's bytes are given back: 30 bytes replaced by 50 leave `total` at 50, not
      // 80. std::min keeps it from wrapping when the file was in the folder beforehand and never
      // counted.
      const std::uint64_t replaced = fs::file_size(path, ec);
      if (!ec) total -= std::min(total, replaced);
      fs::remove(path, ec);
      if (ec) return data_io_failure(path, ec);
    }
    auto written = copy_entry_bounded(za.get(), i, *name, declared, rules.max_total_bytes - total, rules.max_total_bytes,
                                      path);
    if (!written) return std::unexpected(std::move(written.error()));
    total += *written;
  }
  return {};
}

Status install_data_archive_steps(const fs::path& target, std::string_view archive, bool allow_subfolders,
                                  const std::function<Status(const fs::path&)>& validate,
                                  const std::function<void()>& release, const DataInstallHooks& hooks) {
  const auto rename = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (hooks.rename)
      hooks.rename(from, to, ec);
    else
      fs::rename(from, to, ec);
  };
  std::error_code ec;
  const fs::path parent = target.has_parent_path() ? target.parent_path() : target;
  fs::create_directories(parent, ec);
  if (ec) return data_io_failure(parent, ec);

  const fs::path staging = sibling_path_with_suffix(target, kStagingSuffix);
  // Files left by an earlier run would otherwise mix with the new ones and be installed with them.
  remove_tree_quietly(staging);
  fs::create_directories(staging, ec);
  if (ec) return data_io_failure(staging, ec);

  if (auto unpacked = unpack_archive_into(staging, archive, allow_subfolders, hooks.unpack); !unpacked) {
    remove_tree_quietly(staging);
    return unpacked;
  }
  if (auto checked = validate(staging); !checked) {
    remove_tree_quietly(staging);
    return checked;
  }
  // Called only once the new copy has passed, so a bad download never disturbs the data in use.
  // Open files can block the rename of their folder on some platforms. A failure after this point
  // returns with the installed copy already released.
  if (release) release();

  const fs::path parked = sibling_path_with_suffix(target, kPreviousSuffix);
  remove_tree_quietly(parked);
  bool moved_old = false;
  // symlink_status makes a link in the target's place count as present, and the link itself is
  // parked, not what it leads to.
  if (fs::symlink_status(target, ec).type() != fs::file_type::not_found && !ec) {
    rename(target, parked, ec);
    if (ec) return data_io_failure(target, ec);
    moved_old = true;
  }
  // Looking up a missing target can leave `ec` set, which would pass for a failed rename below.
  ec.clear();
  rename(staging, target, ec);
  if (ec) {
    // The swap's own error is reported, whatever the move back does. The staging folder stays, and
    // the next install or recovery deals with it.
    const std::error_code first = ec;
    if (moved_old) {
      std::error_code ignored;
      rename(parked, target, ignored);
    }
    return data_io_failure(target, first);
  }
  remove_tree_quietly(parked);
  return {};
}

DataRecovery recover_data_install(const fs::path& target, const std::function<Status(const fs::path&)>& check) {
  const fs::path staging = sibling_path_with_suffix(target, kStagingSuffix);
  const fs::path parked = sibling_path_with_suffix(target, kPreviousSuffix);
  std::error_code ec;
  DataRecovery took = DataRecovery::Nothing;
  // A kill between the two renames leaves no target but both copies. If a target is there, the
  // copies are only deleted.
  if (fs::symlink_status(target, ec).type() == fs::file_type::not_found) {
    for (auto [copy, kind] : {std::pair{staging, DataRecovery::TookIncoming}, std::pair{parked, DataRecovery::TookPrevious}}) {
      std::error_code kind_ec;
      // A first install killed while unpacking leaves a partial staging folder, so `check` has to
      // reject incomplete data. Links are passed over, as symlink_status does not follow them.
      if (!fs::is_directory(fs::symlink_status(copy, kind_ec)) || !check(copy)) continue;
      std::error_code moved;
      fs::rename(copy, target, moved);
      // A copy that cannot be moved stays where it is for the next start.
      if (moved) return DataRecovery::Nothing;
      took = kind;
      break;
    }
  }
  // Reached also when neither copy was accepted, so rejected copies are deleted as well.
  remove_tree_quietly(staging);
  remove_tree_quietly(parked);
  return took;
}

}  // namespace corvane
