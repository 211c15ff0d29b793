// Name lookups in the sorted row files of a place-data pack.
#include <algorithm>
#include <fstream>
#include <limits>

#include <fmt/format.h>

#include "model/place_name_key.hpp"
#include "places/pack.hpp"
#include "vault/version_text.hpp"
#include "places/table_text.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadBlock = 512;
constexpr std::size_t kRegionNameLimit = 30;

// Lossy decoding can change the length of the text, so file offsets have to be counted from the
// raw bytes and not from this result.
std::string decode_row_text(std::string&& bytes) {
  if (text::is_valid_utf8(bytes)) return std::move(bytes);
  return text::decode_utf8_lossy(bytes);
}

std::string_view first_column(std::string_view row) { return row.substr(0, row.find('\t')); }

// Column n (from 0) of a row without splitting the rest; nothing when the
// row has fewer columns.
std::optional<std::string_view> nth_column(std::string_view row, std::size_t n) {
  // For columns a, b, c and n = 1, the loop steps past the first tab to position 2 and the rest is
  // cut at the next tab, giving b. With n = 3 the third search finds no tab and the result is
  // empty.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t tab = row.find('\t', pos);
    if (tab == std::string_view::npos) return std::nullopt;
    pos = tab + 1;
  }
  return first_column(row.substr(pos));
}

}  // namespace

struct PackRowFile::Handle {
  std::ifstream in;
};

// Defaulted here, where Handle is a complete type, because destroying the owned handle needs its
// full definition.
PackRowFile::~PackRowFile() = default;

Result<std::unique_ptr<PackRowFile>> PackRowFile::open(const fs::path& path) {
  std::error_code ec;
  std::uint64_t length = fs::file_size(path, ec);
  if (ec) return fail(fmt::format("cannot open {}: {}", path.string(), ec.message()));
  std::unique_ptr<PackRowFile> file(new PackRowFile());
  file->handle_ = std::make_unique<Handle>();
  file->handle_->in.open(path, std::ios::binary);
  if (!file->handle_->in) return fail(fmt::format("cannot open {}", path.string()));
  // The length is taken once at opening and then bounds every search and read, so bytes appended
  // later are not looked for.
  file->length_ = length;
  return file;
}

// The lock argument is the caller's proof that it holds the lock, since the read moves the
// position of the shared stream. An offset at or past the end gives an empty optional, not an
// error. The offset is taken as the start of a row and is not checked.
Result<std::optional<PackRowRead>> PackRowFile::read_row_at(const Lock& held, std::uint64_t offset) const {
  (void)held;
  if (offset >= length_) return std::optional<PackRowRead>();
  std::ifstream& in = handle_->in;
  // An earlier read that reached the end of the file leaves the fail flag set, and seekg would
  // then fail too.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  if (!in) return fail(fmt::format("cannot seek to {}", offset));
  PackRowRead row;
  std::uint64_t row_bytes = 0;  // bytes of the row read so far
  char block[kReadBlock];
  while (true) {
    in.read(block, sizeof block);
    auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) {
      if (in.bad()) return fail(fmt::format("cannot read at {}", offset + row_bytes));
      // The last row has no line feed, so next lands on the end of the file and a following read
      // returns empty.
      row.next = offset + row_bytes;
      break;
    }
    std::string_view piece(block, got);
    std::size_t feed = piece.find('\n');
    std::size_t keep = feed == std::string_view::npos ? got : feed;
    row_bytes += keep;
    if (row_bytes > kMaxPackRowBytes) {
      // Reading goes on although the text is dropped, because next still has to be found for the
      // caller to step over this row.
      row.too_long = true;
      row.text.clear();
    } else {
      row.text.append(piece.substr(0, keep));
    }
    if (feed != std::string_view::npos) {
      // Steps over the line feed as well: a two-byte row at offset 10 gives 10 + 2 + 1 = 13.
      row.next = offset + row_bytes + 1;
      break;
    }
  }
  if (!row.too_long) row.text = decode_row_text(std::move(row.text));
  return std::optional<PackRowRead>(std::move(row));
}

std::vector<PackRowHit> PackRowFile::rows_with_key(std::string_view key) const {
  return find_rows(key, false, std::numeric_limits<std::size_t>::max());
}

std::vector<PackRowHit> PackRowFile::rows_with_prefix(std::string_view prefix, std::size_t limit) const {
  return find_rows(prefix, true, limit);
}

// Finds the first candidate by halving the byte range, then collects matching rows in file order.
// This relies on the file being sorted by the same text that is compared here: the whole row for
// prefixes, the first column for keys. The lock is held throughout, as all reads share one stream.
// A failed seek or read ends the search with the hits gathered so far.
std::vector<PackRowHit> PackRowFile::find_rows(std::string_view probe, bool whole_row, std::size_t limit) const {
  std::vector<PackRowHit> hits;
  Lock held = lock();
  std::ifstream& in = handle_->in;
  auto sort_text = [&](std::string_view row) { return whole_row ? row : first_column(row); };
  auto matches = [&](std::string_view row) { return whole_row ? row.starts_with(probe) : first_column(row) == probe; };

  // The first row that begins at or after `at`: just past the first line
  // feed from at - 1 on, or the file length when none follows within a
  // row's length (the probe gives up on over-long rows).
  auto row_start_from = [&](std::uint64_t at) -> std::optional<std::uint64_t> {
    if (at == 0) return 0;
    in.clear();
    // Starting one byte early lets a row that begins exactly at this offset be recognised by the
    // line feed before it. With rows ab and cd, offset 3 seeks to 2 and returns 3, and offset 1
    // also returns 3.
    in.seekg(static_cast<std::streamoff>(at - 1));
    if (!in) return std::nullopt;
    std::uint64_t scanned = 0;
    char block[kReadBlock];
    while (scanned <= kMaxPackRowBytes) {
      in.read(block, sizeof block);
      auto got = static_cast<std::size_t>(in.gcount());
      if (got == 0) return in.bad() ? std::nullopt : std::optional<std::uint64_t>(length_);
      std::size_t feed = std::string_view(block, got).find('\n');
      if (feed != std::string_view::npos) return at - 1 + scanned + feed + 1;
      scanned += got;
    }
    return length_;
  };

  // Binary search on byte offsets for the first row that does not sort
  // before the probe.
  std::uint64_t low = 0, high = length_;
  while (low < high) {
    std::uint64_t mid = low + (high - low) / 2;
    auto start = row_start_from(mid);
    if (!start) return hits;
    std::optional<PackRowRead> row;
    while (*start < high) {
      auto read = read_row_at(held, *start);
      if (!read) return hits;
      if (!*read) break;
      if (!(*read)->too_long) {
        row = std::move(**read);
        break;
      }
      *start = (*read)->next;
    }
    // No usable row starts between mid and high, so the upper half can be dropped.
    if (!row) {
      high = mid;
      continue;
    }
    if (sort_text(row->text) < probe)
      low = row->next;
    else
      high = *start;
  }

  while (low < length_ && hits.size() < limit) {
    auto read = read_row_at(held, low);
    if (!read || !*read) break;
    PackRowRead& row = **read;
    if (!row.too_long) {
      // Sorted order puts all matches next to each other, so the first mismatch ends the scan.
      // Over-long rows are stepped over without ending it.
      if (!matches(row.text)) break;
      hits.push_back({low, std::move(row.text)});
    }
    low = row.next;
  }
  return hits;
}

// Needs at least nine columns and two readable coordinates, otherwise the row is no place. An
// unreadable population becomes 0 instead of refusing the row. check_place_pack applies this same
// parser to the table.
std::optional<PackPlace> PlacePack::parse_place_row(std::string_view row) {
  if (row.size() > kMaxPackRowBytes) return std::nullopt;
  std::vector<std::string_view> cols;
  places_detail::split_columns(row, cols);
  if (cols.size() < 9) return std::nullopt;
  auto lat = parse_coordinate(cols[2], 90);
  auto lon = parse_coordinate(cols[3], 180);
  if (!lat || !lon) return std::nullopt;
  PackPlace place;
  place.key = std::string(cols[0]);
  place.name = std::string(cols[1]);
  place.lat = *lat;
  place.lon = *lon;
  place.country = std::string(cols[4]);
  place.admin1 = std::string(cols[5]);
  place.admin2 = std::string(cols[6]);
  place.population = parse_unsigned_decimal(cols[7]).value_or(0);
  place.feature = std::string(cols[8]);
  if (cols.size() > 9) {
    std::string_view rest = cols[9];
    // Blank pieces are dropped, so a list such as A, ,B gives the names A and B.
    while (true) {
      std::size_t comma = rest.find(',');
      std::string_view piece = text::trim(rest.substr(0, comma));
      if (!piece.empty()) place.alt_names.emplace_back(piece);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return place;
}

// Places whose own key matches come first, then those reached through an alias, which are marked
// via_alias. An empty key finds nothing.
std::vector<PackPlace> PlacePack::search_name(std::string_view name) const {
  std::vector<PackPlace> found;
  std::string key = place_name_key(name);
  if (key.empty()) return found;
  // Offsets of rows already taken; a handful per name, so a plain list.
  std::vector<std::uint64_t> seen;
  for (auto& hit : places_file->rows_with_key(key)) {
    if (auto place = parse_place_row(hit.text)) {
      found.push_back(std::move(*place));
      // Recorded so that an alias leading to a place already found by its own name does not return
      // it twice.
      seen.push_back(hit.offset);
    }
  }
  for (auto& alias : aliases_file->rows_with_key(key)) {
    auto target = nth_column(alias.text, 1);
    if (!target) continue;
    auto offset = parse_unsigned_decimal(text::trim(*target));
    if (!offset || std::find(seen.begin(), seen.end(), *offset) != seen.end()) continue;
    // Marked before the read, so a second alias to the same offset is skipped even if this target
    // cannot be read.
    seen.push_back(*offset);
    std::optional<PackRowRead> row;
    {
      PackRowFile::Lock held = places_file->lock();
      auto read = places_file->read_row_at(held, *offset);
      if (!read || !*read || (*read)->too_long) continue;
      row = std::move(**read);
    }
    if (auto place = parse_place_row(row->text)) {
      place->via_alias = true;
      found.push_back(std::move(*place));
    }
  }
  return found;
}

std::vector<std::string> PlacePack::names_in_region(std::string_view country, std::string_view admin1,
                                                    std::string_view typed) const {
  std::vector<std::string> names;
  std::string code = places_detail::ascii_upper(text::trim(country));
  if (code.empty()) return names;
  // The row prefix joins the country code, the region and the key of what was typed, so one sorted
  // scan returns the names in table order, from at most 30 rows.
  std::string prefix = admin_key(code, text::trim(admin1), place_name_key(typed));
  for (auto& hit : by_region_file->rows_with_prefix(prefix, kRegionNameLimit))
    if (auto name = nth_column(hit.text, 3)) names.emplace_back(*name);
  return names;
}

}  // namespace corvane
