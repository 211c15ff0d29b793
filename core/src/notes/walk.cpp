#include "notes/walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include <oneapi/tbb/parallel_sort.h>
#include <oneapi/tbb/task_arena.h>

#include "files.hpp"
#include "logging.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWalkLog = "corvane_core::markdown::walk";

// The components of a path in the walk's sense: "/" and "\" both separate,
// empty pieces and "." after the first component are left out.
std::vector<std::string_view> components(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == '/' || s[i] == '\\')) ++i;
    std::size_t start = i;
    while (i < s.size() && s[i] != '/' && s[i] != '\\') ++i;
    if (i == start) break;
    std::string_view part = s.substr(start, i - start);
    if (part == "." && !out.empty()) continue;
    out.push_back(part);
  }
  // A leading "/" is a component of its own so that absolute and relative
  // paths never share a prefix by accident.
  if (!s.empty() && (s[0] == '/' || s[0] == '\\')) out.insert(out.begin(), std::string_view(s.data(), 1));
  return out;
}

bool folder_is_missing(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

}  // namespace

std::string path_component_text(const fs::path& component) {
  return text::decode_utf8_lossy(component.native());
}

bool walk_skips_folder(std::string_view name) {
  return name.starts_with('.') || name == "queries" || name == "graph";
}

namespace {

// The extension, after the last '.', is "md", and that dot does not start
// the name: as "md" holds no dot, the name ends with ".md" after at least
// one byte.
bool takes_file_name(std::string_view n) { return n.size() > 3 && n.ends_with(".md"); }

}  // namespace

bool walk_takes_file(const fs::path& name) { return takes_file_name(name.native()); }

bool path_order_less(const fs::path& a, const fs::path& b) {
  auto ca = components(a.native());
  auto cb = components(b.native());
  return std::lexicographical_compare(ca.begin(), ca.end(), cb.begin(), cb.end());
}

void sort_in_path_order(std::vector<fs::path>& paths) {
  // Each path is split once: splitting both at every comparison cost far
  // more than comparing.
  std::vector<std::vector<std::string_view>> parts;
  parts.reserve(paths.size());
  for (const fs::path& path : paths) parts.push_back(components(path.native()));
  std::vector<std::size_t> order(paths.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(parts[a].begin(), parts[a].end(), parts[b].begin(), parts[b].end());
  });
  parts.clear();  // views into the paths, which move next
  std::vector<fs::path> sorted;
  sorted.reserve(paths.size());
  for (std::size_t i : order) sorted.push_back(std::move(paths[i]));
  paths = std::move(sorted);
}

namespace {

// The walk itself, handing each listed note to `add(folder, entry)`: the
// path lists and the text list of a load share it.
template <class Add>
std::optional<std::error_code> collect_notes(const fs::path& folder, Add& add, WalkMode mode,
                                             std::vector<fs::path>* special) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    bool quiet = mode == WalkMode::Strict || (mode == WalkMode::TopLevelLenient && folder_is_missing(ec));
    if (!quiet) LOG_WARN(kWalkLog, "vault walk: skipping unreadable {}: {}", folder.string(), ec.message());
    return ec;
  }
  const fs::directory_iterator end;
  while (it != end) {
    const fs::directory_entry& entry = *it;
    // The entry's type comes from the listing itself where the file system
    // gives it; only links (and file systems that give no type) cost a stat.
    std::error_code sec;
    bool is_link = entry.is_symlink(sec);
    bool query_failed = static_cast<bool>(sec);
    fs::file_type type = fs::file_type::none;
    if (!query_failed) {
      type = is_link ? fs::status(folder / entry.path().filename(), sec).type()
                     : (entry.is_directory(sec) ? fs::file_type::directory : fs::file_type::none);
      if (!is_link && !sec && type == fs::file_type::none && entry.is_regular_file(sec)) type = fs::file_type::regular;
      query_failed = static_cast<bool>(sec);
    }
    if (!query_failed && type == fs::file_type::directory) {
      // Folder links are not followed: no cycles, and the walk stays inside
      // the tree it was given.
      std::string name = path_component_text(entry.path().filename());
      if (!is_link && !walk_skips_folder(name)) {
        fs::path path = folder / entry.path().filename();
        if (mode == WalkMode::Strict) {
          if (auto err = collect_notes(path, add, WalkMode::Strict, special)) return err;
        } else {
          collect_notes(path, add, WalkMode::NestedLenient, special);
        }
      }
    } else if (query_failed || type == fs::file_type::regular) {
      if (walk_takes_file(entry.path().filename())) add(folder, entry);
    } else if (special && walk_takes_file(entry.path().filename())) {
      // Devices, pipes and sockets are never notes: reading one could block.
      special->push_back(folder / entry.path().filename());
    }
    it.increment(ec);
    if (ec) {
      if (mode == WalkMode::Strict) return ec;
      LOG_WARN(kWalkLog, "vault walk: skipping an entry of {}: {}", folder.string(), ec.message());
      // An iterator that failed to advance is at its end.
      break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::error_code> collect_markdown_files(const fs::path& folder, std::vector<fs::path>& out,
                                                      WalkMode mode, std::vector<fs::path>* special) {
  auto add = [&out](const fs::path& in, const fs::directory_entry& entry) {
    out.push_back(in / entry.path().filename());
  };
  return collect_notes(folder, add, mode, special);
}

void NotePathList::reorder(const std::vector<std::size_t>& order) {
  NotePathList sorted;
  sorted.reserve(ends_.size(), texts_.size());
  for (std::size_t i : order) sorted.push_back(text(i));
  *this = std::move(sorted);
}

std::vector<fs::path> NotePathList::paths() const {
  std::vector<fs::path> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back(path(i));
  return out;
}

namespace {

// Component order of two texts made of non-empty components between
// single "/"s, without splitting them: the first byte that differs decides,
// a "/" counting below every other byte (a component that ends first comes
// first, as a shorter text does).
bool slash_joined_less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) return a.size() < b.size();
  auto rank = [](char c) { return c == '/' ? 0u : static_cast<unsigned>(static_cast<unsigned char>(c)); };
  return rank(a[i]) < rank(b[i]);
}

// slash_joined_less as a three-way comparison.
int slash_joined_compare(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  auto rank = [](char c) { return c == '/' ? 0u : static_cast<unsigned>(static_cast<unsigned char>(c)); };
  return rank(a[i]) < rank(b[i]) ? -1 : (rank(b[i]) < rank(a[i]) ? 1 : 0);
}

// The order of slash-joined texts by slash_joined_less, their positions
// breaking ties. The texts' common start is cut off and their next sixteen
// bytes are kept beside each position, a "/" as a 0 byte, which no name
// holds (a folder's name and most of a note's): as numbers they compare in
// that order, and most comparisons end there, without reading the texts.
// The sort runs on the pool (a vault lists one large folder of persons), in
// place: no more room than a stable sort's buffer.
std::vector<std::size_t> slash_joined_order(const std::vector<std::pair<std::string_view, std::size_t>>& texts) {
  std::vector<std::size_t> order;
  order.reserve(texts.size());
  const bool has_zero = std::any_of(texts.begin(), texts.end(), [](const auto& t) {
    return t.first.find('\0') != std::string_view::npos;
  });
  if (has_zero || texts.size() > UINT32_MAX) {
    // Not file names, or more than the positions below can count.
    auto sorted = texts;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return slash_joined_less(a.first, b.first); });
    for (const auto& t : sorted) order.push_back(t.second);
    return order;
  }
  std::size_t common = texts.empty() ? 0 : texts.front().first.size();
  for (const auto& t : texts) {
    const std::string_view first = texts.front().first;
    const std::size_t n = std::min(common, t.first.size());
    std::size_t i = 0;
    while (i < n && first[i] == t.first[i]) ++i;
    common = i;
  }
  struct Key {
    std::uint64_t head[2];  // the first sixteen bytes, big-endian, zero-padded
    std::uint32_t at;       // in `texts`
  };
  std::vector<Key> sorted(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string_view rest = texts[k].first.substr(common);
    Key& key = sorted[k];
    key.head[0] = key.head[1] = 0;
    key.at = static_cast<std::uint32_t>(k);
    for (std::size_t i = 0; i < 16; ++i) {
      const unsigned byte = i < rest.size() && rest[i] != '/' ? static_cast<unsigned char>(rest[i]) : 0u;
      key.head[i / 8] = (key.head[i / 8] << 8) | byte;
    }
  }
  auto less = [&](const Key& a, const Key& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    // Equal heads: the bytes both texts have among the first sixteen are equal.
    const std::string_view x = texts[a.at].first.substr(common), y = texts[b.at].first.substr(common);
    const std::size_t skip = std::min<std::size_t>({16, x.size(), y.size()});
    const int c = slash_joined_compare(x.substr(skip), y.substr(skip));
    if (c != 0) return c < 0;
    return a.at < b.at;
  };
  // Isolated: a caller may hold a lock that another task of the pool waits
  // for, and this thread must not take up such a task while the sort waits.
  oneapi::tbb::this_task_arena::isolate([&] { oneapi::tbb::parallel_sort(sorted.begin(), sorted.end(), less); });
  for (const Key& k : sorted) order.push_back(texts[k.at].second);
  return order;
}

// A text's position and its head: the first sixteen bytes of its rest
// (after the texts' common start), big-endian, zero-padded, a "/" as a 0.
struct HeadKey {
  std::uint64_t head[2];
  std::uint32_t at;
};

[[gnu::always_inline]] inline unsigned head_byte(const HeadKey& k, std::size_t i) {
  return static_cast<unsigned>((k.head[i / 8] >> (8 * (7 - i % 8))) & 0xffu);
}

// Fewer keys than this are sorted by comparing them whole.
constexpr std::size_t kFewKeys = 48;

// Sorts `keys` by their heads from byte `byte` on (every earlier byte is
// the same in all of them), equal heads by `tail_less`: a byte at a time
// from the first, into 256 runs that are each sorted so in turn, a byte
// the keys all share passed over, and a run of few keys sorted by
// comparing them whole. `spare` is room for as many keys. The order is
// the one of heads, then `tail_less`, a strict total order: whichever way
// the keys are sorted, it is the same.
template <class TailLess>
void sort_by_heads(HeadKey* keys, HeadKey* spare, std::size_t n, std::size_t byte, const TailLess& tail_less) {
  auto whole_less = [&](const HeadKey& a, const HeadKey& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    return tail_less(a, b);
  };
  for (;;) {
    if (n <= kFewKeys || byte == 16) {
      std::sort(keys, keys + n, whole_less);
      return;
    }
    std::array<std::uint32_t, 256> count{};
    for (std::size_t i = 0; i < n; ++i) ++count[head_byte(keys[i], byte)];
    if (count[head_byte(keys[0], byte)] == n) {
      ++byte;
      continue;
    }
    std::array<std::uint32_t, 256> next;
    std::uint32_t sum = 0;
    for (std::size_t b = 0; b < 256; ++b) next[b] = std::exchange(sum, sum + count[b]);
    for (std::size_t i = 0; i < n; ++i) spare[next[head_byte(keys[i], byte)]++] = keys[i];
    std::memcpy(keys, spare, n * sizeof(HeadKey));
    for (std::size_t b = 0, from = 0; b < 256; from += count[b++])
      if (count[b] > 1) sort_by_heads(keys + from, spare + from, count[b], byte + 1, tail_less);
    return;
  }
}

// The order note_path_order gives, for texts below the walked folder that
// slash_joined_order takes (joined by single "/"s, no 0 byte): the same
// keys and comparison, but sorted by their heads a byte at a time (a
// listing comes in the folders' own order, which on most file systems is
// no order at all), only keys of equal heads compared whole, and the
// positions read off the keys. None when the texts are not such texts.
std::optional<std::vector<std::size_t>> walked_joined_order(const std::vector<std::string_view>& below) {
  if (below.size() > UINT32_MAX) return std::nullopt;
  // As path_order's test of a joined text and slash_joined_order's of a 0
  // byte, in one look at each byte.
  auto joined = [](std::string_view b) {
    const std::size_t n = b.size();
    if (b.starts_with("./") || b == ".") return false;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = b[i];
      if (c == '\\' || c == '\0') return false;
      if (c == '/') {
        if (i + 1 == n || b[i + 1] == '/') return false;                      // "…/", "//"
        if (b[i + 1] == '.' && (i + 2 == n || b[i + 2] == '/')) return false;  // "…/.", "/./"
      }
    }
    return true;
  };
  for (std::string_view b : below)
    if (!joined(b)) return std::nullopt;
  std::size_t common = below.empty() ? 0 : below.front().size();
  for (std::string_view t : below) common = text::shared_start_size(below.front().substr(0, common), t);
  const std::size_t n = below.size();
  std::vector<HeadKey> keys(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::string_view rest = below[k].substr(common);
    HeadKey& key = keys[k];
    key.head[0] = key.head[1] = 0;
    key.at = static_cast<std::uint32_t>(k);
    if (rest.size() >= 16) {
      std::uint64_t word[2];
      std::memcpy(word, rest.data(), 16);
      for (int w = 0; w < 2; ++w) {
        // A "/" as a 0 byte: the bytes equal to "/" are the zero bytes of t.
        const std::uint64_t t = word[w] ^ 0x2f2f2f2f2f2f2f2fULL;
        const std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL;
        const std::uint64_t zero = ~(((t & low7) + low7) | t | low7);
        const std::uint64_t kept = word[w] & ~((zero >> 7) * 0xff);
        key.head[w] = std::endian::native == std::endian::little ? std::byteswap(kept) : kept;
      }
    } else {
      for (std::size_t i = 0; i < 16; ++i) {
        const unsigned byte = i < rest.size() && rest[i] != '/' ? static_cast<unsigned char>(rest[i]) : 0u;
        key.head[i / 8] = (key.head[i / 8] << 8) | byte;
      }
    }
  }
  // Two keys of equal heads: the rest of their texts, then their positions.
  auto tail_less = [&](const HeadKey& a, const HeadKey& b) {
    const std::string_view x = below[a.at].substr(common), y = below[b.at].substr(common);
    const std::size_t skip = std::min<std::size_t>({16, x.size(), y.size()});
    const int c = slash_joined_compare(x.substr(skip), y.substr(skip));
    if (c != 0) return c < 0;
    return a.at < b.at;
  };
  if (n > 1) {
    std::vector<HeadKey> spare(n > kFewKeys ? n : 0);
    sort_by_heads(keys.data(), spare.data(), n, 0, tail_less);
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = keys[i].at;
  return order;
}

// The order of `count` paths (their texts by `text_of(i)`) in path order,
// splitting every path into components once. Every path starts with the
// walked folder's own text, which orders nothing: only the components below
// it are compared.
template <class TextOf>
std::vector<std::size_t> path_order(std::size_t count, const fs::path& folder, TextOf&& text_of) {
  const std::size_t skip = folder.native().size();
  auto below_folder = [&](std::size_t i) {
    std::string_view below = std::string_view(text_of(i)).substr(skip);
    while (!below.empty() && (below.front() == '/' || below.front() == '\\')) below.remove_prefix(1);
    return below;
  };
  // Below the folder the walk joins the names it lists with one "/": unless
  // a name holds a "\\" (a separator too, in this order) or a text has a
  // piece the components leave out, the texts are compared whole.
  std::vector<std::pair<std::string_view, std::size_t>> texts;
  texts.reserve(count);
  bool joined = true;
  for (std::size_t i = 0; i < count && joined; ++i) {
    std::string_view below = below_folder(i);
    joined = below.find('\\') == std::string_view::npos && below.find("//") == std::string_view::npos &&
             below.find("/./") == std::string_view::npos && !below.ends_with('/') && !below.ends_with("/.") &&
             !below.starts_with("./") && below != ".";
    texts.emplace_back(below, i);
  }
  if (joined) return slash_joined_order(texts);
  std::vector<std::pair<std::vector<std::string_view>, std::size_t>> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) keys.emplace_back(components(below_folder(i)), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> order;
  order.reserve(count);
  for (const auto& k : keys) order.push_back(k.second);
  return order;
}

void sort_in_path_order(std::vector<fs::path>& paths, const fs::path& folder) {
  auto order = path_order(paths.size(), folder, [&](std::size_t i) -> const std::string& { return paths[i].native(); });
  std::vector<fs::path> sorted;
  sorted.reserve(paths.size());
  for (std::size_t i : order) sorted.push_back(std::move(paths[i]));
  paths = std::move(sorted);
}

}  // namespace

std::vector<fs::path> list_markdown_files(const fs::path& folder) {
  std::vector<fs::path> out;
  collect_markdown_files(folder, out, WalkMode::TopLevelLenient);
  sort_in_path_order(out, folder);
  return out;
}

Result<std::vector<fs::path>> list_markdown_files_checked(const fs::path& folder) {
  std::vector<fs::path> out;
  if (auto err = collect_markdown_files(folder, out, WalkMode::Strict))
    return fail(fmt::format("{}: {}", folder.string(), err->message()));
  sort_in_path_order(out, folder);
  return out;
}

Result<std::vector<fs::path>> list_markdown_files_checked(const fs::path& folder, std::vector<fs::path>& special) {
  std::vector<fs::path> out;
  if (auto err = collect_markdown_files(folder, out, WalkMode::Strict, &special))
    return fail(fmt::format("{}: {}", folder.string(), err->message()));
  sort_in_path_order(out, folder);
  sort_in_path_order(special, folder);
  return out;
}

namespace {

// The look at an entry's time that WalkLeftovers::times asks for. A folder
// or a link, as the listing gives them, needs none, nor a note the walk
// lists (regular and named as one: read later, its time is taken then).
// Any other entry is looked at on its own, without following a link.
// `link` is set when the walk found the entry to be a link itself (or
// could not tell).
void look_at_time(DIR* dir, const dirent* entry, WalkLeftovers* leftovers, bool link) {
  if (link || entry->d_type == DT_DIR || entry->d_type == DT_LNK) return;
  const std::string_view name = entry->d_name;
  if (entry->d_type == DT_REG && takes_file_name(name)) return;
  struct stat st {};
  if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) leftovers->times_looked = false;
    return;
  }
  if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode) || own_temp_file_writer(name)) return;
  leftovers->any_other_file = true;
  const std::int64_t secs = st.st_mtim.tv_sec;
  if (secs >= 0) leftovers->newest_other = std::max(leftovers->newest_other.value_or(0), secs);
}

// collect_notes in its strict mode, for the load's text list: the folders
// read by readdir(3) itself, whose entry types come with the names, so that
// no path object is made for each note (the list is the same). Each note's
// path text goes to `add` as it is listed.
std::optional<std::error_code> collect_note_texts(const fs::path& folder,
                                                  const std::function<void(std::string_view)>& add,
                                                  std::string& scratch, std::vector<fs::path>& special,
                                                  WalkLeftovers* leftovers) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::error_code(errno, std::generic_category());
  struct Closer {
    DIR* dir;
    ~Closer() { ::closedir(dir); }
  } closer{dir};
  const std::string& base = folder.native();
  // Every entry's path is the folder's text, one "/" unless it ends with
  // one, and the name: `scratch` keeps that start between entries (a
  // folder entered below writes its own, so it is made again after one).
  auto start_path = [&] {
    scratch.assign(base);
    if (!base.empty() && base.back() != '/') scratch += '/';
    return scratch.size();
  };
  std::size_t start = start_path();
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      if (errno != 0) return std::error_code(errno, std::generic_category());
      return std::nullopt;
    }
    const std::string_view name = entry->d_name;
    if (name[0] == '.' && (name.size() == 1 || (name.size() == 2 && name[1] == '.'))) continue;
    auto named_path = [&]() -> std::string_view {
      scratch.resize(start);
      scratch += name;
      return scratch;
    };
    auto entry_path = [&] { return fs::path(named_path()); };
    // As a directory entry's own queries: the listed type, and a stat only
    // for links (their target's type) and for entries listed without one.
    bool is_link = entry->d_type == DT_LNK;
    bool query_failed = false;
    fs::file_type type = fs::file_type::none;
    std::error_code sec;
    switch (entry->d_type) {
      case DT_DIR: type = fs::file_type::directory; break;
      case DT_REG: type = fs::file_type::regular; break;
      case DT_LNK:
        type = fs::status(entry_path(), sec).type();
        query_failed = static_cast<bool>(sec);
        break;
      case DT_UNKNOWN: {
        const fs::path path = entry_path();
        const fs::file_status own = fs::symlink_status(path, sec);
        query_failed = static_cast<bool>(sec);
        is_link = !query_failed && own.type() == fs::file_type::symlink;
        if (!query_failed) {
          type = is_link ? fs::status(path, sec).type() : own.type();
          query_failed = static_cast<bool>(sec);
          if (!is_link && type != fs::file_type::directory && type != fs::file_type::regular)
            type = fs::file_type::none;
        }
        break;
      }
      default: break;  // devices, pipes, sockets
    }
    if (leftovers && leftovers->times) look_at_time(dir, entry, leftovers, is_link || query_failed);
    if (!query_failed && type == fs::file_type::directory) {
      if (!is_link && !walk_skips_folder(text::decode_utf8_lossy(name))) {
        if (auto err = collect_note_texts(folder / fs::path(std::string(name)), add, scratch, special, leftovers))
          return err;
        start = start_path();
      } else if (!is_link && leftovers && name != ".git") {
        leftovers->skipped_folders.push_back(folder / fs::path(std::string(name)));
      }
    } else if (query_failed || type == fs::file_type::regular) {
      if (leftovers && !query_failed && !is_link && name.ends_with(".tmp") && own_temp_file_writer(name))
        leftovers->temp_files.push_back(folder / fs::path(std::string(name)));
      if (takes_file_name(name)) {
        add(named_path());
        if (leftovers && leftovers->times && (is_link || query_failed)) leftovers->note_links.emplace_back(scratch);
      }
    } else if (takes_file_name(name)) {
      special.push_back(folder / fs::path(std::string(name)));
    }
  }
}

}  // namespace

Status walk_note_paths(const fs::path& folder, const std::function<void(std::string_view)>& listed,
                       std::vector<fs::path>& special, WalkLeftovers* leftovers) {
  std::string scratch;
  if (auto err = collect_note_texts(folder, listed, scratch, special, leftovers))
    return fail(fmt::format("{}: {}", folder.string(), err->message()));
  sort_in_path_order(special, folder);
  return {};
}

std::vector<std::size_t> note_path_order(const std::vector<std::string_view>& texts, const fs::path& folder) {
  const std::size_t skip = folder.native().size();
  std::vector<std::string_view> below;
  below.reserve(texts.size());
  for (std::string_view text : texts) {
    text = text.substr(skip);
    while (!text.empty() && (text.front() == '/' || text.front() == '\\')) text.remove_prefix(1);
    below.push_back(text);
  }
  if (auto order = walked_joined_order(below)) return std::move(*order);
  return path_order(texts.size(), folder, [&](std::size_t i) { return texts[i]; });
}

std::vector<std::size_t> note_path_order(std::size_t count, const fs::path& folder,
                                         const std::function<std::string_view(std::size_t)>& text_of) {
  std::vector<std::string_view> texts;
  texts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) texts.push_back(text_of(i));
  return note_path_order(texts, folder);
}

Result<NotePathList> list_note_paths_checked(const fs::path& folder, std::vector<fs::path>& special,
                                             WalkLeftovers* leftovers) {
  NotePathList out;
  if (Status walked = walk_note_paths(folder, [&out](std::string_view path) { out.push_back(path); }, special, leftovers);
      !walked)
    return std::unexpected(std::move(walked.error()));
  out.reorder(path_order(out.size(), folder, [&](std::size_t i) { return out.text(i); }));
  return out;
}

std::string special_file_reason(const fs::path& path) {
  auto kind = [](fs::file_type type) -> std::string_view {
    switch (type) {
      case fs::file_type::fifo: return "a FIFO";
      case fs::file_type::character:
      case fs::file_type::block: return "a device";
      case fs::file_type::socket: return "a socket";
      default: return "something else";
    }
  };
  std::error_code ec;
  const fs::file_status own = fs::symlink_status(path, ec);
  if (!fs::is_symlink(own)) return fmt::format("the file is {}, not a regular file", kind(own.type()));
  const fs::path target = fs::read_symlink(path, ec);
  return fmt::format("a link to \"{}\", which is {}, not a regular file", text::decode_utf8_lossy(target.native()),
                     kind(fs::status(path, ec).type()));
}

namespace {

// The common case of a listed note: the path is the root's text, one "/",
// and a rest of plain components (no empty or "." ones, no "\\") in valid
// UTF-8; that rest is the answer. Anything else takes the general way.
std::optional<std::string> plain_rest(std::string_view root, std::string_view path) {
  if (root.empty() || root.back() == '/' || root.back() == '\\' || path.size() <= root.size() + 1 ||
      !path.starts_with(root) || path[root.size()] != '/')
    return std::nullopt;
  std::string_view rest = path.substr(root.size() + 1);
  if (rest.back() == '/' || rest.find('\\') != std::string_view::npos || rest.find("//") != std::string_view::npos ||
      rest.starts_with("./") || rest == "." || rest.ends_with("/.") || rest.find("/./") != std::string_view::npos ||
      !text::is_valid_utf8(rest))
    return std::nullopt;
  return std::string(rest);
}

}  // namespace

std::optional<std::string> vault_relative_slash_path(const fs::path& root, const fs::path& path) {
  return vault_relative_slash_text(root, path.native());
}

std::optional<std::string> vault_relative_slash_text(const fs::path& root, std::string_view path) {
  if (auto rest = plain_rest(root.native(), path)) return rest;
  auto cr = components(root.native());
  auto cp = components(path);
  if (cp.size() < cr.size() || !std::equal(cr.begin(), cr.end(), cp.begin())) return std::nullopt;
  std::string out;
  for (std::size_t i = cr.size(); i < cp.size(); ++i) {
    if (!out.empty()) out += '/';
    out += text::decode_utf8_lossy(cp[i]);
  }
  return out;
}

}  // namespace corvane
