/*
 * Turns a vault name into an unused id and folder, and can move an entry to the front of the list.
 * new_archive_vault_path asks unique_vault_slug for an id and tries to create that folder under
 * the default root. On a clash it adds the id to its own copy of the list and asks again, so the
 * caller's list is not changed.
 */
#include "config/archives.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "platform/folders.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kSlugBytes = 48;
}

std::string RegistryError::text() const {
  switch (kind) {
    case Kind::NoDataDir: return "no data directory on this platform";
    case Kind::NotEmpty: return fmt::format("{} exists and is not empty", text::decode_utf8_lossy(folder.string()));
    case Kind::PickedFolderHoldsRoot: return "the picked folder contains the archive root";
    case Kind::Io: return io_message;
  }
  return io_message;
}

std::optional<fs::path> default_archives_root() {
  fs::path local = platform::local_app_data_dir();
  if (!local.is_absolute() || !text::is_valid_utf8(local.string())) return std::nullopt;
  return local / "Corvane Archives" / app_identity().display_name;
}

std::string unique_vault_slug(const std::vector<VaultEntry>& entries, std::string_view name) {
  std::string slug;
  std::size_t pos = 0;
  while (pos < name.size()) {
    char32_t c = text::next_char(name, pos);
    if (text::is_alphabetic(c) || text::is_numeric(c)) {
      slug += text::char_to_lower(c);
    } else if (!slug.ends_with('-')) {
      slug += '-';
    }
    // Tested after the append, so a character is never split: at 47 bytes a two-byte letter still
    // goes in whole and ends the slug at 49.
    if (slug.size() >= kSlugBytes) break;
  }
  // Trims the dashes left by punctuation at either end: " Old Farm!" has become "-old-farm-" and
  // leaves here as "old-farm".
  std::size_t first = slug.find_first_not_of('-');
  if (first == std::string::npos) slug.clear();
  else slug = slug.substr(first, slug.find_last_not_of('-') - first + 1);
  if (slug.empty()) slug = "archive";

  auto taken = [&](std::string_view id) {
    return std::any_of(entries.begin(), entries.end(), [&](const VaultEntry& e) { return e.id == id; });
  };
  if (!taken(slug)) return slug;
  // Ends after at most entries.size() + 1 candidates, since each entry can block only one; the
  // suffix comes on top of the byte limit.
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = fmt::format("{}-{}", slug, n);
    if (!taken(candidate)) return candidate;
  }
}

std::expected<VaultEntry, RegistryError> new_archive_vault_path(const std::vector<VaultEntry>& entries,
                                                                std::string_view name) {
  auto root = default_archives_root();
  if (!root) return std::unexpected(RegistryError::no_data_dir());
  std::error_code ec;
  fs::create_directories(*root, ec);
  if (ec) return std::unexpected(RegistryError::io(ec.message()));
  // The folder is claimed by creating it: two jobs started from the same
  // list never share one, and an existing folder (empty or not) is never
  // taken over; its slug counts as taken and the next one is tried.
  std::vector<VaultEntry> taken = entries;
  while (true) {
    std::string id = unique_vault_slug(taken, name);
    fs::path folder = *root / id;
    if (fs::create_directory(folder, ec)) {
      VaultEntry entry;
      entry.id = std::move(id);
      entry.name = std::string(name);
      entry.path = folder;
      entry.managed = true;
      return entry;
    }
    // An existing directory gives false with no error set; that and file_exists both lead to the
    // next slug, while other errors end the search.
    if (ec && ec != std::errc::file_exists) return std::unexpected(RegistryError::io(ec.message()));
    VaultEntry held;
    held.id = std::move(id);
    taken.push_back(std::move(held));
  }
}

void promote_vault_entry(std::vector<VaultEntry>& entries, std::string_view id) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const VaultEntry& e) { return e.id == id; });
  if (it == entries.end() || it == entries.begin()) return;
  // With a, b, c, d and `it` at c, the result is c, a, b, d.
  std::rotate(entries.begin(), it, it + 1);
}

}  // namespace corvane
