#include "vault/git_index.hpp"

#include <algorithm>
#include <string_view>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace corvane {

namespace {

struct TreeChild {
  std::string_view name;
  bool folder = false;
  std::uint32_t mode = 0;
  GitObjectId id{};
};

// Git orders a tree's entries by name, a folder's as if it ended in '/'.
bool tree_order(const TreeChild& a, const TreeChild& b) {
  const std::size_t common = std::min(a.name.size(), b.name.size());
  if (int c = a.name.substr(0, common).compare(b.name.substr(0, common)); c != 0) return c < 0;
  auto next = [common](const TreeChild& t) -> unsigned char {
    if (common < t.name.size()) return static_cast<unsigned char>(t.name[common]);
    return t.folder ? '/' : '\0';
  };
  return next(a) < next(b);
}

class TreeBuilder {
 public:
  TreeBuilder(std::span<const GitIndexEntry> entries, std::vector<GitTreeObject>& out) : entries_(entries), out_(out) {}

  // The tree of entries [begin, end), all under `prefix` (empty or ending in '/').
  bool build(std::size_t begin, std::size_t end, std::size_t prefix, GitObjectId& id) {
    std::vector<TreeChild> children;
    for (std::size_t i = begin; i < end;) {
      const std::string_view rest = std::string_view(entries_[i].path).substr(prefix);
      const std::size_t slash = rest.find('/');
      if (slash == std::string_view::npos) {
        children.push_back(TreeChild{rest, false, entries_[i].stat.mode, entries_[i].id});
        ++i;
        continue;
      }
      if (slash == 0) return false;
      const std::string_view folder = rest.substr(0, slash + 1);
      std::size_t j = i + 1;
      while (j < end && std::string_view(entries_[j].path).substr(prefix).starts_with(folder)) ++j;
      TreeChild child{folder.substr(0, slash), true, 040000, {}};
      if (!build(i, j, prefix + slash + 1, child.id)) return false;
      children.push_back(child);
      i = j;
    }
    // Entries in the index's order give each tree's children in git's
    // tree order already (a folder's path goes on with '/'): sorted only
    // where they are not.
    if (!std::is_sorted(children.begin(), children.end(), tree_order))
      std::sort(children.begin(), children.end(), tree_order);
    for (std::size_t k = 1; k < children.size(); ++k)
      if (children[k].name == children[k - 1].name) return false;  // a file and a folder of one name
    std::string bytes;
    for (const TreeChild& child : children) {
      bytes += child.folder ? "40000" : child.mode == 0100755 ? "100755" : "100644";
      bytes += ' ';
      bytes += child.name;
      bytes += '\0';
      append_object_id(bytes, child.id);
    }
    const std::optional<GitObjectId> made = git_object_id(sha_, GitObjectType::Tree, bytes);
    if (!made) return false;
    id = *made;
    out_.push_back(GitTreeObject{std::move(bytes), *made});
    return true;
  }

 private:
  std::span<const GitIndexEntry> entries_;
  std::vector<GitTreeObject>& out_;
  Sha1 sha_;
};

}  // namespace

#ifndef _WIN32
GitFileStat git_file_stat_of(const struct stat& st) {
  GitFileStat s;
  s.ctime_seconds = static_cast<std::uint32_t>(st.st_ctim.tv_sec);
  s.ctime_nanoseconds = static_cast<std::uint32_t>(st.st_ctim.tv_nsec);
  s.mtime_seconds = static_cast<std::uint32_t>(st.st_mtim.tv_sec);
  s.mtime_nanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
  s.device = static_cast<std::uint32_t>(st.st_dev);
  s.inode = static_cast<std::uint32_t>(st.st_ino);
  s.mode = (st.st_mode & S_IXUSR) != 0 ? 0100755 : 0100644;
  s.uid = static_cast<std::uint32_t>(st.st_uid);
  s.gid = static_cast<std::uint32_t>(st.st_gid);
  s.size = static_cast<std::uint32_t>(st.st_size);
  return s;
}
#endif

namespace {

// A path's bytes from `at` on as a number that orders as they do: eight
// bytes, the first most significant, a shorter rest padded with zeros
// (no path holds a zero byte, so the shorter orders first, as it should).
std::uint64_t path_key(std::string_view path, std::size_t at) {
  std::uint64_t key = 0;
  for (std::size_t k = 0; k < 8; ++k)
    key = (key << 8) | (at + k < path.size() ? static_cast<unsigned char>(path[at + k]) : 0u);
  return key;
}

}  // namespace

void sort_git_index_entries(std::vector<GitIndexEntry>& entries) {
  // Sorted by the paths' first sixteen bytes as two numbers held side by
  // side, the rest compared only where those agree: tens of thousands of
  // paths, each in a block of its own, would otherwise be read at every
  // comparison.
  struct Keyed {
    std::uint64_t first;
    std::uint64_t second;
    std::uint32_t at;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    keyed.push_back(Keyed{path_key(entries[i].path, 0), path_key(entries[i].path, 8), static_cast<std::uint32_t>(i)});
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    const std::string& x = entries[a.at].path;
    const std::string& y = entries[b.at].path;
    if (x.size() <= 16 || y.size() <= 16) return x.size() < y.size();
    return std::string_view(x).substr(16) < std::string_view(y).substr(16);
  });
  std::vector<GitIndexEntry> sorted;
  sorted.reserve(entries.size());
  for (const Keyed& k : keyed) sorted.push_back(std::move(entries[k.at]));
  entries = std::move(sorted);
}

std::string git_index_file(std::span<const GitIndexEntry> entries) {
  std::string out;
  std::size_t total = 12 + 20;
  for (const GitIndexEntry& e : entries) total += (62 + e.path.size() + 8) & ~std::size_t{7};
  out.reserve(total);
  out.append("DIRC", 4);
  append_be32(out, 2);
  append_be32(out, static_cast<std::uint32_t>(entries.size()));
  for (const GitIndexEntry& e : entries) {
    const std::size_t start = out.size();
    const GitFileStat& s = e.stat;
    for (std::uint32_t v : {s.ctime_seconds, s.ctime_nanoseconds, s.mtime_seconds, s.mtime_nanoseconds, s.device,
                            s.inode, s.mode, s.uid, s.gid, s.size})
      append_be32(out, v);
    append_object_id(out, e.id);
    // The flags: stage 0, the name's length up to 0xFFF.
    const std::uint16_t flags = static_cast<std::uint16_t>(std::min<std::size_t>(e.path.size(), 0xFFF));
    out.push_back(static_cast<char>(flags >> 8));
    out.push_back(static_cast<char>(flags & 0xFF));
    out += e.path;
    // One to eight NULs, to a multiple of eight bytes.
    const std::size_t length = out.size() - start;
    out.append(8 - length % 8, '\0');
  }
  Sha1 sha;
  sha.update(out);
  const std::optional<GitObjectId> sum = sha.finish();
  if (!sum) return {};
  append_object_id(out, *sum);
  return out;
}

std::optional<std::vector<GitTreeObject>> git_trees_of(std::span<const GitIndexEntry> entries) {
  std::vector<GitTreeObject> trees;
  TreeBuilder builder(entries, trees);
  GitObjectId root{};
  if (!builder.build(0, entries.size(), 0, root)) return std::nullopt;
  return trees;
}

}  // namespace corvane
