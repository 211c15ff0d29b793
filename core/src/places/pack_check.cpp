/*
 * Reads a place-data folder from end to end and accepts it only if its tables keep the rules that
 * name lookups rely on. check_place_pack first opens the folder as a PlacePack to learn the
 * declared counts, then streams places.tsv, aliases.tsv and by_region.tsv through
 * for_each_pack_row, which hands every line to a lambda that tests it. places.tsv has to come
 * before aliases.tsv, because aliases are tested against the row offsets gathered from it. The
 * first problem met ends the check with an error; success returns the number of places.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "places/pack.hpp"
#include "text.hpp"
#include "vault/version_text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 5> kCheckedPackFiles = {"MANIFEST.toml", "admin_names.tsv", "places.tsv",
                                                               "aliases.tsv", "by_region.tsv"};
// This is 67,108,864 bytes; a file of exactly this size still passes.
constexpr std::uint64_t kCheckedAdminNamesBytes = 64 * 1024 * 1024;

// Calls `row` (offset, text) for each line of the file, reading it in
// chunks so that a file of any size, with or without line feeds, costs no
// more than one chunk and one row of memory. A row longer than
// kMaxPackRowBytes, invalid UTF-8 or a read error ends it with a message.
template <class Row>
Status for_each_pack_row(const fs::path& path, std::string_view file, Row&& row) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(fmt::format("cannot open {}", file));
  std::vector<char> chunk(1 << 20);
  std::string pending;
  std::uint64_t offset = 0;   // where `pending` begins
  std::uint64_t number = 0;   // rows so far
  // Rows are numbered from 1. UTF-8 is tested on the assembled row, not on the chunk, so a
  // character split between two chunks is not taken for an invalid one.
  auto emit = [&](std::string_view text) -> Status {
    ++number;
    if (auto bad = text::find_utf8_error(text))
      return fail(fmt::format("{} row {}: {}", file, number, bad->message()));
    return row(number, offset, text);
  };
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The final read is usually short and sets the stream's fail flag, yet gcount still tells how
    // many bytes arrived, so they are handled before the loop condition ends the reading.
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    std::string_view rest(chunk.data(), got);
    while (!rest.empty()) {
      const void* feed = std::memchr(rest.data(), '\n', rest.size());
      const std::size_t take = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - rest.data()) : rest.size();
      // Tested before the append, so pending never grows past the limit. The message uses number +
      // 1 because emit has not counted this row yet.
      if (pending.size() + take > kMaxPackRowBytes)
        return fail(fmt::format("{} row {}: longer than {} bytes — not a table", file, number + 1, kMaxPackRowBytes));
      pending.append(rest.substr(0, take));
      // The chunk ends inside a row: the piece stays in pending and the next chunk continues it.
      if (!feed) break;
      if (auto done = emit(pending); !done) return done;
      // The extra 1 is the line feed, which pending does not hold. With rows ab and cd, the second
      // begins at 0 + 2 + 1 = 3.
      offset += pending.size() + 1;
      pending.clear();
      rest.remove_prefix(take + 1);
    }
  }
  // Plain end of file sets the eof and fail flags but not bad, so only a real read error is
  // reported here.
  if (in.bad()) return fail(fmt::format("cannot read {}", file));
  // A last row without a line feed still counts, while a final line feed does not start another,
  // empty row.
  if (!pending.empty()) return emit(pending);
  return {};
}

std::string_view pack_check_key(std::string_view row) { return row.substr(0, row.find('\t')); }

// Empty columns are kept and even an empty row yields one column, so callers may read the first
// without a test. The views point into row and must not outlive it.
std::vector<std::string_view> pack_check_columns(std::string_view row) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0;;) {
    const std::size_t tab = row.find('\t', at);
    out.push_back(row.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) break;
    at = tab + 1;
  }
  return out;
}

std::unexpected<Error> pack_out_of_order(std::string_view file, std::uint64_t number) {
  return fail(fmt::format("{} row {}: out of order — the table is not sorted", file, number));
}

std::unexpected<Error> pack_count_differs(std::string_view what, std::uint64_t declared, std::string_view file,
                                     std::uint64_t rows) {
  return fail(fmt::format("MANIFEST.toml declares {} {}, but {} has {}", declared, what, file, rows));
}

}  // namespace

bool is_place_pack_file(std::string_view name) {
  return std::find(kCheckedPackFiles.begin(), kCheckedPackFiles.end(), name) != kCheckedPackFiles.end();
}

Result<std::uint64_t> check_place_pack(const fs::path& folder) {
  std::uint64_t places = 0, aliases = 0;
  {
    auto pack = PlacePack::open(folder);
    if (!pack) return std::unexpected(std::move(pack.error()));
    places = (*pack)->places;
    aliases = (*pack)->aliases;
  }  // closed again before the tables are read through
  std::error_code ec;
  if (fs::exists(folder / "admin_names.tsv", ec)) {
    const std::uint64_t size = fs::file_size(folder / "admin_names.tsv", ec);
    if (ec || size > kCheckedAdminNamesBytes)
      return fail(fmt::format("admin_names.tsv is larger than {} bytes", kCheckedAdminNamesBytes));
  }

  // Aliases name their target by the byte offset of its row. Offsets are appended in reading
  // order, so the list is already sorted, as the binary search below requires.
  std::vector<std::uint64_t> row_starts;
  std::string last;
  std::uint64_t place_rows = 0;
  auto read = for_each_pack_row(folder / "places.tsv", "places.tsv",
                                [&](std::uint64_t number, std::uint64_t offset, std::string_view row) -> Status {
                                  if (!PlacePack::parse_place_row(row))
                                    return fail(fmt::format("places.tsv row {}: not a place", number));
                                  const std::string_view key = pack_check_key(row);
                                  // Equal neighbours pass, since several places may share a key;
                                  // only a key smaller than the one before it is refused.
                                  if (number > 1 && key < std::string_view(last)) return pack_out_of_order("places.tsv", number);
                                  // A copy is needed, because the row is a view of a buffer that
                                  // the reader clears for the next row.
                                  last.assign(key);
                                  row_starts.push_back(offset);
                                  place_rows = number;
                                  return {};
                                });
  if (!read) return std::unexpected(std::move(read.error()));
  if (place_rows != places) return pack_count_differs("places", places, "places.tsv", place_rows);

  std::uint64_t alias_rows = 0;
  last.clear();
  read = for_each_pack_row(folder / "aliases.tsv", "aliases.tsv",
                           [&](std::uint64_t number, std::uint64_t, std::string_view row) -> Status {
                             const auto columns = pack_check_columns(row);
                             std::string_view target = columns.size() >= 2 ? text::trim(columns[1]) : std::string_view();
                             if (target.starts_with('+')) target.remove_prefix(1);
                             const auto at = parse_unsigned_decimal(target);
                             // The number has to be the exact start of a place row: with rows at 0
                             // and 40, an alias to 40 passes and one to 41 fails.
                             if (!at || !std::binary_search(row_starts.begin(), row_starts.end(), *at))
                               return fail(fmt::format("aliases.tsv row {}: points at no place", number));
                             if (number > 1 && columns[0] < std::string_view(last)) return pack_out_of_order("aliases.tsv", number);
                             last.assign(columns[0]);
                             alias_rows = number;
                             return {};
                           });
  if (!read) return std::unexpected(std::move(read.error()));
  if (alias_rows != aliases) return pack_count_differs("aliases", aliases, "aliases.tsv", alias_rows);

  last.clear();
  read = for_each_pack_row(folder / "by_region.tsv", "by_region.tsv",
                           [&](std::uint64_t number, std::uint64_t, std::string_view row) -> Status {
                             // names_in_region takes the name from the fourth column, so a shorter
                             // row would yield nothing.
                             if (pack_check_columns(row).size() < 4)
                               return fail(fmt::format("by_region.tsv row {}: not a region row", number));
                             // Whole rows are compared here, not just the first column, because
                             // region lookups search this table by a prefix of the whole row.
                             if (number > 1 && row < std::string_view(last)) return pack_out_of_order("by_region.tsv", number);
                             last.assign(row);
                             return {};
                           });
  if (!read) return std::unexpected(std::move(read.error()));
  return places;
}

}  // namespace corvane
