/*
 * Loads a place pack from its folder and shares one outcome of that, the pack or the mark of a
 * broken one, with the whole process. installed_place_pack is the cheap way in: it answers from
 * the slot and goes to reload_place_pack only when the slot cannot settle the question. A reload
 * fingerprints the folder, lets PlacePack::open check the manifest and open the tables, and then
 * takes the slot's lock to store the result. File work stays outside that lock, so readers of the
 * slot do not wait for the disk. Small text files pass through a bounded reader first.
 */
#include "places/pack.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <shared_mutex>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "logging.hpp"
#include "places/table_text.hpp"
#include "text.hpp"
#include "vault/version_text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPackLog = "corvane_core::places::pack";
constexpr std::uint64_t kMaxManifestBytes = 64 * 1024;
constexpr std::uint64_t kMaxAdminNamesBytes = 64 * 1024 * 1024;

// The whole file as UTF-8 text, refused when it is larger than `limit`
// (pack files are downloaded: nothing is read without a bound).
Result<std::string> read_bounded_text(const fs::path& path, std::uint64_t limit) {
  std::error_code ec;
  std::uint64_t size = fs::file_size(path, ec);
  if (ec) return fail(fmt::format("cannot read {}: {}", path.string(), ec.message()));
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > limit) return fail(fmt::format("{} is larger than {} bytes", path.string(), limit));
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(fmt::format("cannot open {}", path.string()));
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken gives fewer bytes; without this the text would end
  // in zero bytes.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  // The file may have grown since its size was taken.
  if (in.peek() != std::ifstream::traits_type::eof())
    return fail(fmt::format("{} is larger than {} bytes", path.string(), limit));
  if (auto bad = text::find_utf8_error(bytes)) return fail(fmt::format("{}: {}", path.string(), bad->message()));
  return bytes;
}

constexpr std::array<std::string_view, 5> kPackFiles = {"MANIFEST.toml", "admin_names.tsv", "places.tsv",
                                                        "aliases.tsv", "by_region.tsv"};

// The state of a pack folder's five files, by which a broken pack is known
// again without opening it.
struct PackFingerprint {
  struct File {
    bool exists = false;
    std::uint64_t size = 0;
    fs::file_time_type::rep time = 0;
    bool operator==(const File&) const = default;
  };
  std::array<File, kPackFiles.size()> files{};
  bool operator==(const PackFingerprint&) const = default;
};

// A file whose size or time cannot be had keeps the default entry, so a file that appears later
// changes the fingerprint and the pack is tried again.
PackFingerprint fingerprint_of(const fs::path& folder) {
  PackFingerprint print;
  for (std::size_t i = 0; i < kPackFiles.size(); ++i) {
    std::error_code ec;
    fs::path file = folder / kPackFiles[i];
    auto size = fs::file_size(file, ec);
    if (ec) continue;
    auto time = fs::last_write_time(file, ec);
    if (ec) continue;
    print.files[i] = {true, size, time.time_since_epoch().count()};
  }
  return print;
}

// At most one of `pack` and `broken` is set. Both are empty before the first load, after an unload
// and when the folder is missing.
struct PackSlot {
  std::shared_mutex lock;
  std::shared_ptr<const PlacePack> pack;
  std::optional<PackFingerprint> broken;
};

PackSlot& pack_slot() {
  static PackSlot slot;
  return slot;
}

}  // namespace

std::optional<double> parse_coordinate(std::string_view s, double limit) {
  // from_chars takes no "+"; one leading plus before a number is allowed.
  if (s.starts_with('+') && s.size() > 1 && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The number must use up the whole text: "12.5N" stops at the N and is refused.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // from_chars also reads "inf" and "nan"; a NaN would pass the limit test alone, since comparing
  // it is false.
  if (!std::isfinite(value) || std::fabs(value) > limit) return std::nullopt;
  return value;
}

PackManifest parse_pack_manifest(std::string_view manifest_text) {
  PackManifest manifest;
  places_detail::for_each_line(manifest_text, [&](std::string_view line) {
    auto eq = line.find('=');
    if (eq == std::string_view::npos) return;
    std::string_view key = text::trim(line.substr(0, eq));
    // Trimmed before the quotes come off, so blanks inside the quotes stay part of the value.
    std::string_view value = text::trim(line.substr(eq + 1));
    while (value.starts_with('"')) value.remove_prefix(1);
    while (value.ends_with('"')) value.remove_suffix(1);
    if (key == "format") {
      // A plain cast would wrap: 4294967299 would become 3 and pass for a supported format. Out of
      // range or unreadable gives 0, which PlacePack::open refuses.
      auto format = parse_unsigned_decimal(value);
      manifest.format = format && *format <= std::numeric_limits<std::uint32_t>::max()
                            ? static_cast<std::uint32_t>(*format)
                            : 0;
    } else if (key == "places") {
      manifest.places = parse_unsigned_decimal(value).value_or(0);
    } else if (key == "aliases") {
      manifest.aliases = parse_unsigned_decimal(value).value_or(0);
    } else if (key == "source") {
      manifest.source = std::string(value);
    }
  });
  return manifest;
}

Result<std::shared_ptr<const PlacePack>> PlacePack::open(const fs::path& folder) {
  auto manifest_text = read_bounded_text(folder / "MANIFEST.toml", kMaxManifestBytes);
  if (!manifest_text) return std::unexpected(manifest_text.error());
  PackManifest manifest = parse_pack_manifest(*manifest_text);
  // Settled before any table is opened, since the row files of another format may be laid out
  // differently.
  if (manifest.format != kPlacePackFormat)
    return fail(fmt::format("place pack format {} — this build reads {}", manifest.format, kPlacePackFormat));

  auto pack = std::make_shared<PlacePack>();
  // A failure here is dropped on purpose: the table stays empty and effective_admin_names falls
  // back to the built-in one.
  if (auto admin_text = read_bounded_text(folder / "admin_names.tsv", kMaxAdminNamesBytes))
    pack->admin = parse_admin_names(*admin_text);
  pack->source = std::move(manifest.source);
  pack->places = manifest.places;
  pack->aliases = manifest.aliases;
  pack->format = manifest.format;
  // Must stay in the order of kPackFiles from index 2 on, because the loop below pairs them by
  // position.
  std::unique_ptr<PackRowFile>* files[] = {&pack->places_file, &pack->aliases_file, &pack->by_region_file};
  for (std::size_t i = 0; i < 3; ++i) {
    auto file = PackRowFile::open(folder / kPackFiles[2 + i]);
    if (!file) return std::unexpected(file.error());
    *files[i] = std::move(*file);
  }
  return std::shared_ptr<const PlacePack>(std::move(pack));
}

fs::path place_pack_dir() {
  return app_data_folder() / "geodata" / fmt::format("places-v{}", kPlacePackFormat);
}

std::shared_ptr<const PlacePack> reload_place_pack() {
  PackSlot& slot = pack_slot();
  fs::path folder = place_pack_dir();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::unique_lock lock(slot.lock);
    slot.pack.reset();
    slot.broken.reset();
    return nullptr;
  }
  // Taken before the open, so a change made while it runs is tried again.
  PackFingerprint print = fingerprint_of(folder);
  auto opened = PlacePack::open(folder);
  if (!opened) {
    bool warned_already;
    {
      std::unique_lock lock(slot.lock);
      // An empty `broken` equals no fingerprint, so a first failure warns. Compared before the new
      // fingerprint overwrites the old one.
      warned_already = slot.broken == print;
      slot.pack.reset();
      slot.broken = print;
    }
    if (!warned_already)
      LOG_WARN(kPackLog, "place pack at {} not usable: {}", folder.string(), opened.error().message);
    return nullptr;
  }
  std::unique_lock lock(slot.lock);
  slot.pack = *opened;
  slot.broken.reset();
  return *opened;
}

std::shared_ptr<const PlacePack> installed_place_pack() {
  PackSlot& slot = pack_slot();
  std::optional<PackFingerprint> broken;
  {
    std::shared_lock lock(slot.lock);
    // The disk is not looked at here: a loaded pack stays in use until a reload or an unload.
    if (slot.pack) return slot.pack;
    // Copied so that the folder can be examined after the lock is released.
    broken = slot.broken;
  }
  if (broken) {
    fs::path folder = place_pack_dir();
    std::error_code ec;
    // A folder that has vanished falls through to the reload, which clears the broken mark.
    if (fs::is_directory(folder, ec) && fingerprint_of(folder) == *broken) return nullptr;
  }
  return reload_place_pack();
}

void unload_place_pack() {
  PackSlot& slot = pack_slot();
  std::unique_lock lock(slot.lock);
  slot.pack.reset();
  slot.broken.reset();
}

// The result may point into `pack`, so the caller must keep its handle for as long as it uses the
// table.
const AdminNameTable& effective_admin_names(const std::shared_ptr<const PlacePack>& pack) {
  if (pack && !pack->admin.has_no_names()) return pack->admin;
  return builtin_admin_names();
}

}  // namespace corvane
