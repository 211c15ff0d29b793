/*
 * Writes a vault's files into a zip copy, thins out older copies, and unpacks a copy into an empty
 * folder. A backup lists the files, writes them to a temporary archive, reopens that to count its
 * entries, and only then moves it to its final name and rotates. A restore plans the entries
 * first, checks the free space, and then streams them out one by one. The reduced vault id ties
 * the two halves of a backup together: it names the new copy and picks the older ones that
 * rotation may delete. Failures travel back as BackupError values.
 */
#include "vault/backup.hpp"
#include "vault/file_times.hpp"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>

#include <fmt/format.h>

#include "config/vault_list.hpp"
#include "files.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "vault/bundle.hpp"
#include "vault/git.hpp"
#include "vault/media_store.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBackupLog = "corvane_core::vault::backup";

// Kinds that are compressed already: stored as they are.
bool stored_uncompressed(std::string_view name) {
  static constexpr std::string_view kinds[] = {"jpg", "jpeg", "png", "gif", "webp", "heic",
                                               "mp4", "mov",  "mp3", "zip", "gz"};
  // Only the text after the last dot counts: "x.tar.gz" gives "gz". A dot in a folder name does no
  // harm, since "old.gz/list" gives "gz/list", which matches no kind and is deflated.
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext;
  // Folds ASCII capitals only, so that "IMG.JPG" is found as "jpg".
  for (char c : name.substr(dot + 1)) ext += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return std::find(std::begin(kinds), std::end(kinds), ext) != std::end(kinds);
}

std::string entry_name(const fs::path& root, const fs::path& file) {
  // The name is worked out from the paths alone: root "/v" and file "/v/notes/a.md" give
  // "notes/a.md". Entries must be relative like this so that a restore can put them under another
  // folder.
  std::string name = text::decode_utf8_lossy(file.lexically_relative(root).generic_string());
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// Whether `inner` lies in (or is) `outer`, component by component.
bool lies_within(const fs::path& inner, const fs::path& outer) {
  // Normalising resolves "." and ".." by text, without looking at the disk, so links are not
  // followed here; write_vault_backup resolves those itself.
  auto in = inner.lexically_normal();
  auto out = outer.lexically_normal();
  // A trailing separator leaves an empty last component.
  std::vector<fs::path> a, b;
  for (const auto& c : in)
    if (!c.empty()) a.push_back(c);
  for (const auto& c : out)
    if (!c.empty()) b.push_back(c);
  if (b.size() > a.size()) return false;
  // Comparing whole components keeps "/vault2" from counting as part of "/vault", which a plain
  // string prefix test would allow. Equal paths count as inside.
  return std::equal(b.begin(), b.end(), a.begin());
}

// Sorts library errors into failures of file operations, reported as Io, and all the rest, such as
// a malformed archive, reported as Zip.
bool is_system_zip_error(int code) {
  switch (code) {
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    case ZIP_ER_REMOVE:
      return true;
    default:
      return false;
  }
}

BackupError from_zip_error(zip_error_t* error) {
  // Copied into a string of its own because the library's text belongs to `error`, which the
  // callers release or discard soon after. This function does not release it.
  std::string text = zip_error_strerror(error);
  if (is_system_zip_error(zip_error_code_zip(error))) return BackupError::io(text);
  return BackupError::zip(text);
}

// Reads the seconds out of a copy's file name, or gives nothing when the name is not a copy of
// this id. With id "home", "home-1700.zip" gives 1700, while "home-old-1700.zip" leaves
// "old-1700", which is no number, so copies of the vault "home-old" are left alone.
std::optional<std::uint64_t> copy_stamp(std::string_view name, std::string_view id) {
  if (!name.starts_with(id) || !name.ends_with(".zip")) return std::nullopt;
  name.remove_prefix(id.size());
  if (!name.starts_with('-')) return std::nullopt;
  name.remove_prefix(1);
  name.remove_suffix(4);
  if (name.empty() || name.front() == '+') return std::nullopt;
  std::uint64_t n = 0;
  auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), n);
  // The whole rest must be digits: "5-7" parses as 5 but stops early, so it is refused, as is a
  // number too large for 64 bits.
  if (err != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return n;
}

void rotate_copies(const fs::path& backup_dir, std::string_view vault_id, std::uint32_t keep_last,
                   const fs::path& just_written) {
  std::error_code ec;
  fs::directory_iterator it(backup_dir, ec);
  // Rotation has no way to fail the backup: the new copy is already in place, so a folder that
  // cannot be listed just leaves the old copies standing.
  if (ec) return;
  std::vector<std::pair<std::uint64_t, fs::path>> copies;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (auto stamp = copy_stamp(it->path().filename().string(), vault_id)) copies.emplace_back(*stamp, it->path());
  }
  if (keep_last >= copies.size()) return;
  // Newest first, so the copies to delete start at index keep_last. Stamps 50, 40, 30 with
  // keep_last 2 lose only 30; with keep_last 0 only the copy just made stays.
  std::stable_sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = keep_last; i < copies.size(); ++i) {
    // The copy just made stays, whatever its stamp says.
    if (copies[i].second == just_written) continue;
    std::error_code rm_ec;
    fs::remove(copies[i].second, rm_ec);
    if (rm_ec) LOG_WARN(kBackupLog, "backup: {} not rotated away: {}", display_path(copies[i].second), rm_ec.message());
  }
}

// Writes the archive to `temp`; gives the number of ".md" entries.
std::expected<std::uint64_t, BackupError> write_archive(const fs::path& root, const std::vector<fs::path>& files,
                                                        const fs::path& temp) {
  if (files.empty()) {
    // The zip library writes no file for an archive without entries; an
    // empty archive is only its end record.
    auto file = platform::NewFile::create(temp);
    if (!file) return std::unexpected(BackupError::io(file.error().message));
    static constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};
    if (auto w = file->write_all(std::string_view(kEmptyZip, sizeof kEmptyZip)); !w)
      return std::unexpected(BackupError::io(w.error().message));
    return 0;
  }
  int open_error = 0;
  zip_t* za = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &open_error);
  if (!za) {
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    auto e = from_zip_error(&error);
    zip_error_fini(&error);
    return std::unexpected(e);
  }
  // Frees the handle without writing the archive. Every failure between opening and zip_close must
  // go through here, or the handle leaks.
  auto abandon = [&](BackupError e) -> std::expected<std::uint64_t, BackupError> {
    zip_discard(za);
    return std::unexpected(std::move(e));
  };
  std::uint64_t records = 0;
  for (const auto& file : files) {
    std::string name = entry_name(root, file);
    if (name.ends_with(".md")) ++records;
    // Read when the archive is written, one file at a time.
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 mean the whole file. The source only refers to the path for now, so
    // the file must stay in place until zip_close.
    zip_source_t* src = zip_source_file_create(file.c_str(), 0, -1, &error);
    if (!src) {
      auto e = BackupError::io(fmt::format("{}: {}", display_path(file), zip_error_strerror(&error)));
      zip_error_fini(&error);
      return abandon(e);
    }
    zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    // A successful add hands `src` over to the archive; after a failed one it is still ours and
    // must be freed here.
    if (index < 0) {
      zip_source_free(src);
      return abandon(BackupError::zip(zip_strerror(za)));
    }
    auto idx = static_cast<zip_uint64_t>(index);
    bool store = stored_uncompressed(name);
    // Media and archives are stored, the rest is deflated at level 6. Each entry gets the same
    // mode, a regular file with 0644, and the same date, 1 January 1980 at midnight, so neither
    // the mode nor the time of the original file is kept.
    if (zip_set_file_compression(za, idx, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : 6) != 0 ||
        zip_file_set_external_attributes(za, idx, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(0100644) << 16) != 0 ||
        zip_file_set_dostime(za, idx, 0, (0 << 9) | (1 << 5) | 1, 0) != 0) {
      return abandon(BackupError::zip(zip_strerror(za)));
    }
  }
  // The files are read, compressed and written in this call, so an unreadable file may show up
  // only now. A failed close leaves the handle open: the error is taken from it first, then it is
  // discarded.
  if (zip_close(za) != 0) {
    auto e = from_zip_error(zip_get_error(za));
    zip_discard(za);
    return std::unexpected(e);
  }
  return records;
}

}  // namespace

std::string BackupError::text() const {
  switch (kind) {
    case Kind::Io: return fmt::format("IO error: {}", message);
    case Kind::Zip: return fmt::format("zip error: {}", message);
    case Kind::InsideArchive: return "the backup would be written inside the archive itself";
    case Kind::NotEmpty: return fmt::format("{} is not empty", display_path(folder));
    case Kind::NotWhole: return fmt::format("the backup did not land whole: wrote {} files, read back {}", wrote, read_back);
    case Kind::EntryOutside: return fmt::format("the archive holds an entry outside it: {}", entry);
    case Kind::Unlistable: return fmt::format("{} cannot be listed: {}", display_path(folder), message);
  }
  return message;
}

std::expected<std::vector<fs::path>, BackupError> list_vault_files(const fs::path& folder) {
  std::vector<fs::path> out;
  // Folders still to visit wait in this list instead of being handled by recursion, so deep
  // nesting does not use up the call stack.
  std::vector<fs::path> pending{folder};
  const std::string& backup_name = vault_backup_folder_name();
  auto unlistable = [](const fs::path& f, const std::error_code& ec) {
    BackupError e;
    e.kind = BackupError::Kind::Unlistable;
    e.folder = f;
    e.message = ec.message();
    return std::unexpected(e);
  };
  while (!pending.empty()) {
    fs::path dir = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return unlistable(dir, ec);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) return unlistable(dir, ec);
      // Looks at the entry itself, not at what a link points to; otherwise a link to a parent
      // folder could send the walk round in circles.
      auto st = it->symlink_status(ec);
      if (ec) return unlistable(dir, ec);
      if (fs::is_symlink(st)) continue;
      const std::string name = it->path().filename().string();
      if (fs::is_directory(st)) {
        if (name == ".git" || name == backup_name) continue;
        pending.push_back(it->path());
        continue;
      }
      // A write of ours under way, or one killed before its rename: never
      // part of the vault.
      if (own_temp_file_writer(name)) continue;
      out.push_back(it->path());
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops without
    // reaching its own test. Without this one, a folder read only in part would pass as complete.
    if (ec) return unlistable(dir, ec);
  }
  // The system lists folders in no fixed order; sorting makes the order of the archive's entries
  // depend on the paths alone.
  std::sort(out.begin(), out.end());
  return out;
}

std::string backup_file_id(std::string_view vault_id) {
  // Two ids that reduce to the same text share one set of copies, and rotation counts them
  // together.
  std::string id = sanitize_media_name(vault_id);
  return id.empty() ? std::string("vault") : id;
}

std::expected<BackupReport, BackupError> write_vault_backup(const fs::path& vault_root, std::string_view raw_vault_id,
                                                            const fs::path& backup_dir, std::uint32_t keep_last) {
  // From here on only the reduced id is used, for the file name and for rotation alike, so that
  // copy_stamp recognises the names made here.
  const std::string vault_id = backup_file_id(raw_vault_id);
  const std::uint64_t at = unix_seconds_now();
  const fs::path target = backup_dir / fmt::format("{}-{}.zip", vault_id, at);

  // Also through links and "..": a copy inside the vault would be copied
  // into every later copy.
  std::error_code ec1, ec2;
  bool inside = lies_within(target, vault_root);
  // The weak form accepts a backup folder that does not exist yet. If either path cannot be
  // resolved, the comparison by text above still decides.
  auto real_dir = fs::weakly_canonical(backup_dir, ec1);
  auto real_root = fs::weakly_canonical(vault_root, ec2);
  if (!ec1 && !ec2 && lies_within(real_dir, real_root)) inside = true;
  if (inside) return std::unexpected(BackupError{BackupError::Kind::InsideArchive, {}, {}, {}, 0, 0});

  // Listed before any folder is created, so a vault that cannot be read leaves nothing behind.
  auto files = list_vault_files(vault_root);
  if (!files) return std::unexpected(files.error());

  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return std::unexpected(BackupError::io(fmt::format("{}: {}", display_path(target.parent_path()), ec.message())));

  fs::path temp = target;
  // "home-1700.zip" becomes "home-1700.zip.part". It lies in the same folder as the target, so the
  // final step is a rename, and since it does not end with ".zip", copy_stamp passes over it.
  temp.replace_extension("zip.part");
  fs::remove(temp, ec);  // a left-over of an earlier attempt

  // Removes the partial archive and hands back the first error; the result of the removal is
  // dropped so that it cannot hide the cause.
  auto drop_temp = [&](BackupError e) -> std::expected<BackupReport, BackupError> {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return std::unexpected(std::move(e));
  };

  auto records = write_archive(vault_root, *files, temp);
  if (!records) return drop_temp(records.error());

  int open_error = 0;
  // Reopens the file from disk with the library's stricter consistency checks. What is compared
  // below is the number of entries; their data is not unpacked here.
  zip_t* check = zip_open(temp.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &open_error);
  if (!check) {
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return drop_temp(BackupError::zip(text));
  }
  zip_int64_t read_back = zip_get_num_entries(check, 0);
  zip_discard(check);
  if (read_back < 0 || static_cast<std::uint64_t>(read_back) != files->size()) {
    BackupError e;
    e.kind = BackupError::Kind::NotWhole;
    e.wrote = files->size();
    e.read_back = read_back < 0 ? 0 : static_cast<std::uint64_t>(read_back);
    return drop_temp(e);
  }
  // Must come before the rename: otherwise a power cut could leave the final name on a file whose
  // data never reached the disk.
  if (auto f = platform::flush_existing_file(temp); !f) return drop_temp(BackupError::io(f.error().message));

  if (auto r = platform::replace_file(temp, target); !r) return std::unexpected(BackupError::io(r.error().message));
  (void)platform::flush_folder(target.parent_path());
  auto bytes = fs::file_size(target, ec);
  if (ec) return std::unexpected(BackupError::io(fmt::format("{}: {}", display_path(target), ec.message())));

  // Last on purpose: older copies are deleted only once the new one stands under its final name.
  rotate_copies(backup_dir, vault_id, keep_last, target);
  return BackupReport{target, at, files->size(), bytes, *records};
}

bool vault_changed_since_backup(const fs::path& vault_root, bool has_last_backup, std::uint64_t last_backup_at) {
  // Without an earlier backup the time passed in is ignored and an absent value goes on instead,
  // so 0 is never mistaken for a real time.
  return vault_changed_since(vault_file_times(vault_root),
                             has_last_backup ? std::optional(last_backup_at) : std::nullopt);
}

namespace {

// Shared by the refusals in plan_unpacking: an unacceptable name, a link, and a file entry that
// would land on the target folder itself.
BackupError outside(std::string name) {
  BackupError e;
  e.kind = BackupError::Kind::EntryOutside;
  e.entry = std::move(name);
  return e;
}

// Owns the open archive and discards it on every way out of unpack_into. It must not be copied,
// since both copies would discard the same handle.
struct ZipReader {
  zip_t* za = nullptr;
  ~ZipReader() {
    if (za) zip_discard(za);
  }
};

// Streams one entry into `dest`. The folder is the restore's own, fresh
// and removed whole on any failure, so each file is written in place and
// not flushed on its own: a sync per file made a restore of a large vault
// take many times longer than unpacking it. A later entry of the same name
// replaces an earlier one.
std::expected<void, BackupError> unpack_entry(zip_t* za, std::uint64_t index, const std::string& name,
                                              std::uint64_t declared, const fs::path& dest) {
  std::error_code ec;
  // Checks the link status so that a link at this place is itself removed, not followed.
  if (fs::exists(fs::symlink_status(dest, ec))) {
    fs::remove(dest, ec);
    if (ec) return std::unexpected(BackupError::io(fmt::format("{}: {}", display_path(dest), ec.message())));
  }
  auto file = platform::NewFile::create(dest);
  if (!file) return std::unexpected(BackupError::io(file.error().message));
  zip_file_t* entry = zip_fopen_index(za, index, 0);
  if (!entry) return std::unexpected(BackupError::zip(zip_strerror(za)));
  auto stop = [&](BackupError e) -> std::expected<void, BackupError> {
    zip_fclose(entry);
    return std::unexpected(std::move(e));
  };
  // Entries pass through a 64 KiB buffer, so memory use does not grow with their size. One
  // declared as 100000 bytes arrives as, say, 65536 and 34464; the next read gives 0 and ends the
  // loop.
  static constexpr std::size_t kChunk = 1 << 16;
  auto buffer = std::make_unique<char[]>(kChunk);
  std::uint64_t done = 0;
  for (;;) {
    // The reader checks the checksum at the end: a mismatch is a read error.
    zip_int64_t got = zip_fread(entry, buffer.get(), kChunk);
    if (got < 0) return stop(BackupError::io(zip_file_strerror(entry)));
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
    // The declared size is what the limits and the free space were checked
    // against: an entry may not grow past it.
    if (done > declared)
      return stop(BackupError::zip(
          fmt::format("{} is larger than it declares ({} bytes read, {} declared)", name, done, declared)));
    if (auto put = file->write_all(std::string_view(buffer.get(), static_cast<std::size_t>(got))); !put)
      return stop(BackupError::io(put.error().message));
  }
  zip_fclose(entry);
  file->close();
  // The checksum covers only the bytes there are: an entry that ends early
  // is a damaged copy.
  if (done < declared)
    return std::unexpected(
        BackupError::zip(fmt::format("{} is shorter than it declares ({} bytes read, {} declared)", name, done, declared)));
  return {};
}

// One entry as it will be unpacked.
struct PlannedEntry {
  // unpack_entry opens by position, not by name, so two entries with the same name can each be
  // reached.
  zip_uint64_t index = 0;
  std::string stored;  // the name as stored
  fs::path dest;
  bool folder = false;
  std::uint64_t declared = 0;
};

// Every entry checked before anything is written: its name, its kind, and
// the sizes it declares against the limits.
std::expected<std::vector<PlannedEntry>, BackupError> plan_unpacking(zip_t* za, const fs::path& target,
                                                                     const UnpackLimits& limits,
                                                                     std::uint64_t& total) {
  zip_int64_t count = zip_get_num_entries(za, 0);
  if (count < 0) return std::unexpected(BackupError::zip(zip_strerror(za)));
  // Tested before the reserve below, so that a huge count cannot ask for a huge amount of memory.
  if (static_cast<std::uint64_t>(count) > limits.max_entries)
    return std::unexpected(BackupError::zip(fmt::format("{} entries > {}", count, limits.max_entries)));
  std::vector<PlannedEntry> plan;
  plan.reserve(static_cast<std::size_t>(count));
  total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, i, 0, &st) != 0) return std::unexpected(BackupError::zip(zip_strerror(za)));
    PlannedEntry entry;
    entry.index = i;
    entry.stored = st.name ? st.name : "";
    auto safe = safe_entry_name(entry.stored);
    if (!safe) return std::unexpected(outside(entry.stored));
    // For entries made on Unix the upper 16 bits hold the file mode, which tells a link from a
    // regular file. Attributes that cannot be read, or that come from another system, do not stop
    // the entry.
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX &&
        ((attributes >> 16) & S_IFMT) == S_IFLNK)
      return std::unexpected(outside(entry.stored));
    // Empty segments ("a//b") name the same place as single ones.
    entry.dest = target;
    // Appends the name segment by segment. "a//b" adds "a", finds nothing between the slashes,
    // then adds "b". A segment holds no slash, so it cannot be an absolute path, which would
    // replace the target instead of extending it.
    std::size_t pos = 0;
    while (pos < safe->size()) {
      auto end = safe->find('/', pos);
      if (end == std::string::npos) end = safe->size();
      if (end > pos) entry.dest /= fs::path(safe->substr(pos, end - pos));
      pos = end + 1;
    }
    entry.folder = entry.stored.ends_with('/') || entry.stored.ends_with('\\');
    if (!entry.folder) {
      if (entry.dest == target) return std::unexpected(outside(entry.stored));
      // An entry without a known size counts as 0 bytes, so unpack_entry refuses it as soon as it
      // yields any data.
      entry.declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
      // Subtracting avoids the overflow that total + declared could cause, and cannot go below
      // zero because total never passes the limit. With a limit of 10 and 7 planned, an entry of 4
      // is refused, as 4 > 3.
      if (entry.declared > limits.max_entry_bytes || entry.declared > limits.max_total_bytes - total)
        return std::unexpected(BackupError::zip(fmt::format("{} unpacks beyond the size limit", entry.stored)));
      total += entry.declared;
    }
    plan.push_back(std::move(entry));
  }
  return plan;
}

// Fails when the file system that will hold `target` has less room than
// the archive declares. A size that cannot be had does not stop the copy.
std::expected<void, BackupError> check_free_space(const fs::path& target, std::uint64_t needed) {
  // The target may not exist yet, and free space can only be asked of an existing path, so this
  // climbs to the nearest existing parent: "/bk/new/r" is measured at "/bk" if that is all there
  // is.
  fs::path probe = target;
  std::error_code ec;
  while (!fs::exists(probe, ec) && probe.has_parent_path() && probe.parent_path() != probe) probe = probe.parent_path();
  // A relative target such as "r" may have no existing parent to climb to; it would be created in
  // the current folder, so that is measured.
  if (probe.empty() || !fs::exists(probe, ec)) probe = ".";
  auto space = fs::space(probe, ec);
  if (ec || space.available >= needed) return {};
  return std::unexpected(BackupError::io(fmt::format("{}: not enough free space: the copy holds {} bytes, {} are free",
                                                     display_path(probe), needed, space.available)));
}

std::expected<void, BackupError> unpack_into(const fs::path& zip_file, const fs::path& target,
                                             const UnpackLimits& limits) {
  int code = 0;
  ZipReader reader;
  reader.za = zip_open(zip_file.c_str(), ZIP_RDONLY, &code);
  if (!reader.za) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    auto e = from_zip_error(&error);
    zip_error_fini(&error);
    return std::unexpected(e);
  }
  zip_t* za = reader.za;
  std::uint64_t total = 0;
  // Also fills `total`, which the space check needs; both must pass before the first folder is
  // created.
  auto plan = plan_unpacking(za, target, limits, total);
  if (!plan) return std::unexpected(plan.error());
  if (auto room = check_free_space(target, total); !room) return room;

  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return std::unexpected(BackupError::io(fmt::format("{}: {}", display_path(target), ec.message())));
  for (const PlannedEntry& entry : *plan) {
    // The parent is created for files too, because write_archive adds no folder entries. The
    // reference is sound: the conditional yields a temporary, which lives as long as the name
    // bound to it.
    const fs::path& folder = entry.folder ? entry.dest : entry.dest.parent_path();
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(BackupError::io(fmt::format("{}: {}", display_path(folder), ec.message())));
    if (entry.folder) continue;
    if (auto r = unpack_entry(za, entry.index, entry.stored, entry.declared, entry.dest); !r) return r;
  }
  return {};
}

}  // namespace

std::expected<void, BackupError> unpack_backup_archive(const fs::path& zip_file, const fs::path& target,
                                                       const UnpackLimits& limits) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(target, ec))) {
    fs::directory_iterator it(target, ec);
    if (ec) return std::unexpected(BackupError::io(fmt::format("{}: {}", display_path(target), ec.message())));
    // These early returns leave the target untouched. Only a missing or empty folder gets past
    // them, which is what allows the removal below to delete everything in it.
    if (it != fs::directory_iterator()) {
      BackupError e;
      e.kind = BackupError::Kind::NotEmpty;
      e.folder = target;
      return std::unexpected(e);
    }
  }
  auto r = unpack_into(zip_file, target, limits);
  if (!r) {
    std::error_code rm_ec;
    // Runs after any failure, even one found while planning, so a folder that was there and empty
    // beforehand is removed as well. The caller still gets the unpacking error, not that of the
    // removal.
    fs::remove_all(target, rm_ec);
    if (rm_ec) LOG_WARN(kBackupLog, "restore: {} left behind after a failure: {}", display_path(target), rm_ec.message());
  }
  return r;
}

}  // namespace corvane
