#include "vault/git_walk.hpp"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "logging.hpp"
#include "platform/file_ops.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

bool skipped_folder(const fs::path& name) {
  const std::string s = name.string();
  return s.starts_with(".") || s == "queries" || s == "graph";
}

// A note is a ".md" file with a name before the extension. Read off the
// path's text: splitting it into path components for every entry of a large
// vault costs more than the listing itself.
bool is_note_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.size() > 3 && name.ends_with(".md");
}

}  // namespace

std::vector<fs::path> list_vault_note_files(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  if (ec) {
    LOG_WARN("corvane_core::vault::walk", "cannot list the notes of {}: {}", root.string(),
             ec.message());
    return out;
  }
  for (const fs::recursive_directory_iterator end; it != end;) {
    std::error_code type_ec;
    const auto type = platform::listed_type(*it, type_ec);
    if (!type_ec && type == fs::file_type::directory) {
      if (skipped_folder(it->path().filename())) it.disable_recursion_pending();
    } else if (!type_ec && type == fs::file_type::regular && is_note_name(it->path().native())) {
      out.push_back(it->path());
    }
    it.increment(ec);
    if (ec) {
      LOG_WARN("corvane_core::vault::walk", "cannot list the notes of {}: {}", root.string(),
               ec.message());
      break;
    }
  }
  // By the paths' text: the same order on every run, without comparing
  // component by component.
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  return out;
}

}  // namespace corvane
