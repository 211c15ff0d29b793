#include "vault/media_store.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "platform/file_ops.hpp"
#include "text.hpp"
#include "files.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// The last name of a path written with "/" or "\"; "." names are skipped,
// and a path ending in ".." has none.
std::optional<std::string_view> last_component(std::string_view path) {
  std::optional<std::string_view> last;
  std::size_t pos = 0;
  bool first = true;
  while (pos <= path.size()) {
    std::size_t end = path.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    if (part == "." && !first) continue;
    first = false;
    last = part;
  }
  if (last && (*last == ".." || *last == ".")) return std::nullopt;
  return last;
}

// Stem and extension by the usual rule: the extension follows the last
// "." unless that dot is the first character.
std::pair<std::string_view, std::optional<std::string_view>> stem_and_extension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// Whether two files of one size hold the same bytes, read side by side a
// piece at a time: media files may be far larger than memory allows.
Result<bool> same_bytes(const fs::path& a, const fs::path& b) {
  std::ifstream in_a(a, std::ios::binary);
  if (!in_a) return fail(fmt::format("cannot read {}", display_path(a)));
  std::ifstream in_b(b, std::ios::binary);
  if (!in_b) return fail(fmt::format("cannot read {}", display_path(b)));
  constexpr std::size_t kPiece = 65536;
  std::vector<char> piece_a(kPiece), piece_b(kPiece);
  for (;;) {
    in_a.read(piece_a.data(), kPiece);
    in_b.read(piece_b.data(), kPiece);
    if (in_a.bad()) return fail(fmt::format("cannot read {}", display_path(a)));
    if (in_b.bad()) return fail(fmt::format("cannot read {}", display_path(b)));
    const std::streamsize got = in_a.gcount();
    if (got != in_b.gcount() || !std::equal(piece_a.begin(), piece_a.begin() + got, piece_b.begin())) return false;
    if (got == 0) return true;
  }
}

}  // namespace

std::string sanitize_media_name(std::string_view input) {
  std::string out;
  std::size_t pos = 0;
  while (pos < input.size()) {
    char32_t c = text::next_char(input, pos);
    if (c == U'-' || text::is_alphabetic(c) || text::is_numeric(c)) text::append_char(out, c);
    else out += '_';
  }
  return out;
}

std::pair<std::string, std::optional<std::string>> split_media_file_name(std::string_view file_name) {
  auto last = last_component(file_name);
  if (!last) return {"media", std::nullopt};
  auto [stem, ext] = stem_and_extension(*last);
  std::string clean_stem = sanitize_media_name(text::decode_utf8_lossy(stem));
  if (clean_stem.empty()) clean_stem = "media";
  std::optional<std::string> clean_ext;
  if (ext) {
    std::string e = sanitize_media_name(text::decode_utf8_lossy(*ext));
    if (!e.empty()) clean_ext = std::move(e);
  }
  return {std::move(clean_stem), std::move(clean_ext)};
}

bool path_extension_in(std::string_view path, std::span<const std::string_view> list) {
  auto slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = name.substr(dot + 1);
  for (auto entry : list)
    if (text::ascii_equal_ignoring_case(ext, entry)) return true;
  return false;
}

Result<StoredMedia> store_media_file(const fs::path& vault, std::string_view file_name, const fs::path& source,
                                     const MediaWriter& write) {
  std::error_code ec;
  const std::uint64_t size = fs::file_size(source, ec);
  if (ec) return fail(fmt::format("cannot read {}: {}", display_path(source), ec.message()));
  const fs::path folder = vault / "Media";
  fs::create_directories(folder, ec);
  if (ec) return fail(fmt::format("cannot create {}: {}", display_path(folder), ec.message()));
  auto [stem, ext] = split_media_file_name(file_name);
  // A name that differs from one in the folder only in case is taken too:
  // on a case-insensitive file system (or a copy of the vault on one) the
  // two would be one file.
  std::set<std::string> folded;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    folded.insert(text::to_lower(text::decode_utf8_lossy(it->path().filename().string())));

  for (std::uint64_t n = 1;; ++n) {
    std::string name = n == 1 ? stem : fmt::format("{}_{}", stem, n);
    if (ext) name += "." + *ext;
    const fs::path target = folder / name;
    auto st = fs::status(target, ec);
    if (ec && st.type() == fs::file_type::not_found) {
      if (folded.contains(text::to_lower(name))) continue;
      if (auto w = write(target); !w) return std::unexpected(w.error());
      return StoredMedia{"Media/" + name, true};
    }
    if (ec) return fail(fmt::format("cannot read {}: {}", display_path(target), ec.message()));
    if (!fs::is_regular_file(st)) continue;
    auto length = fs::file_size(target, ec);
    if (ec) return fail(fmt::format("cannot read {}: {}", display_path(target), ec.message()));
    if (length != size) continue;
    auto same = same_bytes(source, target);
    if (!same) return std::unexpected(same.error());
    if (*same) return StoredMedia{"Media/" + name, false};
  }
}

Result<StoredMedia> media_target_file_name(const fs::path& vault, const fs::path& source) {
  std::string name;
  const std::string source_text = source.string();
  if (auto last = last_component(source_text)) name = text::decode_utf8_lossy(*last);
  auto write = [&](const fs::path& target) -> Status {
    const fs::path tmp = atomic_temp_path(target);
    std::error_code copy_ec;
    // No overwrite: the temporary name is fresh, and nothing is followed.
    fs::copy_file(source, tmp, fs::copy_options::none, copy_ec);
    if (copy_ec) {
      std::error_code ignored;
      fs::remove(tmp, ignored);
      return fail(fmt::format("cannot copy {}: {}", display_path(source), copy_ec.message()));
    }
    if (auto r = platform::replace_file(tmp, target); !r) {
      std::error_code ignored;
      fs::remove(tmp, ignored);
      return r;
    }
    return {};
  };
  return store_media_file(vault, name, source, write);
}

std::optional<fs::path> vault_regular_file_without_links(const fs::path& vault, std::string_view relative) {
  std::optional<fs::path> joined = join_vault_relative_path(vault, relative);
  if (!joined) return std::nullopt;
  // Every component below the vault, the file included, is looked at
  // itself, never through a link: a link anywhere refuses the entry.
  fs::path walked = vault;
  fs::file_status status;
  for (const fs::path& name : joined->lexically_relative(vault)) {
    walked /= name;
    std::error_code ec;
    status = fs::symlink_status(walked, ec);
    if (ec || fs::is_symlink(status)) return std::nullopt;
  }
  if (!fs::is_regular_file(status)) return std::nullopt;
  return joined;
}

std::optional<std::string> resolve_portrait_image(const fs::path& vault, const std::vector<std::string>& links) {
  for (const auto& link : links) {
    if (link.empty() || !path_extension_in(link, IMAGE_EXTENSIONS)) continue;
    if (vault_regular_file_without_links(vault, link)) return link;
  }
  return std::nullopt;
}

}  // namespace corvane
