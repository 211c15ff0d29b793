#include "vault/git_walk.hpp"

#include <algorithm>
#include <system_error>

#include "logging.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

bool skipped_folder(const fs::path& name) {
  const std::string s = name.string();
  return s.starts_with(".") || s == "queries" || s == "graph";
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
    const auto type = it->symlink_status(type_ec).type();
    if (!type_ec && type == fs::file_type::directory) {
      if (skipped_folder(it->path().filename())) it.disable_recursion_pending();
    } else if (!type_ec && type == fs::file_type::regular && it->path().extension() == ".md" &&
               it->path().stem() != "") {
      out.push_back(it->path());
    }
    it.increment(ec);
    if (ec) {
      LOG_WARN("corvane_core::vault::walk", "cannot list the notes of {}: {}", root.string(),
               ec.message());
      break;
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace corvane
