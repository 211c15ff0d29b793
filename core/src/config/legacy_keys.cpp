/*
 * Moves settings kept under older keys into the current fields of a record in memory. The record
 * supplies the old vault path and life-story switches, while the other old keys are looked up in
 * the document parsed again from the text. If that parse fails, only the steps that need the
 * document are skipped. An application switch, vault list or last person already present in the
 * current fields wins over its older form.
 */
#include "config/legacy_keys.hpp"

#include "app_identity.hpp"
#include "config/life_story.hpp"
#include "text.hpp"
#include "toml_writer.hpp"
#include "config/archives.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// The last component of a path as a name; none for a root or a path
// ending in "..". A trailing separator or "." does not count as a component.
std::optional<std::string> last_component_name(fs::path p) {
  while (!p.empty() && (!p.has_filename() || p.filename() == ".") && p.has_relative_path()) p = p.parent_path();
  // For "/data/farm/./" the loop has stepped back to "/data/farm", so the name is "farm"; "/" has
  // no relative part, stops the loop at once and gives an empty name.
  fs::path name = p.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return text::decode_utf8_lossy(name.native());
}

// Step 1: the two top-level application switches move into `app`.
void carry_app_switches(AppConfig& config, std::string_view text, const TomlTable& doc) {
  // Top-level keys stand before the first table header, so the search stops at the first '['.
  // Without one, find gives npos and min picks the whole text.
  std::string_view head = text.substr(0, std::min(text.find('['), text.size()));
  if (head.find("geneteka_voivodeship") == std::string_view::npos &&
      head.find("show_church_feasts") == std::string_view::npos)
    return;
  const TomlValue* region = doc.find("geneteka_voivodeship");
  const TomlValue* feasts = doc.find("show_church_feasts");
  // One switch of the wrong type holds back both, so the step is done whole or not at all.
  if ((region && !region->is_string()) || (feasts && !feasts->is_bool())) return;
  if (region && !config.app.contains("geneteka_voivodeship")) config.app.emplace("geneteka_voivodeship", *region);
  if (feasts && !config.app.contains("show_church_feasts")) config.app.emplace("show_church_feasts", *feasts);
}

// Step 2: the single vault folder of earlier versions becomes the first entry.
void carry_vault_path(AppConfig& config) {
  // A filled vault list is never touched, which also makes a second run of this step harmless once
  // the entry is in.
  if (!config.vault_path || !config.vaults.empty()) return;
  std::string name = last_component_name(*config.vault_path).value_or(app_identity().display_name);
  VaultEntry entry;
  entry.id = unique_vault_slug(config.vaults, name);
  entry.name = std::move(name);
  entry.path = *config.vault_path;
  // Not managed: the folder comes from the old path and was not created by new_archive_vault_path.
  entry.managed = false;
  std::erase_if(config.vaults, [&](const VaultEntry& e) { return e.id == entry.id; });
  config.vaults.insert(config.vaults.begin(), std::move(entry));
}

struct DismissedDuplicate {
  std::string vault;
  std::string a;
  std::string b;
};

// Old people marks as read, before anything is applied, so a malformed value can still reject them
// all.
struct LegacyPeopleKeys {
  std::optional<std::string> last_person;
  std::optional<std::string> last_person_vault;
  std::vector<DismissedDuplicate> dismissed_duplicates;
};

// Accepts a table with the keys vault, a and b, or an array in that order; array items past the
// third are ignored.
std::optional<DismissedDuplicate> read_dismissed_item(const TomlValue& v) {
  const TomlValue* parts[3] = {nullptr, nullptr, nullptr};
  if (v.is_table()) {
    parts[0] = v.as_table().find("vault");
    parts[1] = v.as_table().find("a");
    parts[2] = v.as_table().find("b");
  } else if (v.is_array() && v.as_array().size() >= 3) {
    for (int i = 0; i < 3; ++i) parts[i] = &v.as_array()[static_cast<std::size_t>(i)];
  } else {
    return std::nullopt;
  }
  for (const TomlValue* p : parts)
    if (!p || !p->is_string()) return std::nullopt;
  return DismissedDuplicate{parts[0]->as_string(), parts[1]->as_string(), parts[2]->as_string()};
}

// A missing key just leaves its field empty. A key of the wrong type, or one bad item in the
// duplicates list, gives nullopt and drops all the old marks together.
std::optional<LegacyPeopleKeys> read_legacy_people_keys(const TomlTable& doc) {
  LegacyPeopleKeys out;
  if (const TomlValue* v = doc.find("last_person")) {
    if (!v->is_string()) return std::nullopt;
    out.last_person = v->as_string();
  }
  if (const TomlValue* v = doc.find("last_person_vault")) {
    if (!v->is_string()) return std::nullopt;
    out.last_person_vault = v->as_string();
  }
  if (const TomlValue* v = doc.find("dismissed_duplicates")) {
    if (!v->is_array()) return std::nullopt;
    for (const auto& item : v->as_array()) {
      auto d = read_dismissed_item(item);
      if (!d) return std::nullopt;
      out.dismissed_duplicates.push_back(std::move(*d));
    }
  }
  return out;
}

// Step 3: the people marks kept for all vaults together move to their vaults.
void carry_people_marks(AppConfig& config, const TomlTable& doc) {
  auto legacy = read_legacy_people_keys(doc);
  if (!legacy) return;
  // A last person without a vault has no place to go and is dropped.
  if (legacy->last_person_vault) {
    ArchiveMarks& marks = config.vault_people_settings_mut(fs::path(*legacy->last_person_vault));
    if (!marks.last_person) marks.last_person = legacy->last_person;
  }
  for (const auto& d : legacy->dismissed_duplicates) config.add_dismissed_pair(fs::path(d.vault), d.a, d.b);
  // Runs after both moves, because the vault looked up above may have received no last person and
  // so hold no marks.
  std::erase_if(config.archives, [](const auto& entry) { return entry.second.empty(); });
}

}  // namespace

void apply_legacy_settings_keys(AppConfig& config, std::string_view text) {
  auto doc = parse_toml_document(text);
  if (doc) carry_app_switches(config, text, *doc);
  carry_vault_path(config);
  if (doc) carry_people_marks(config, *doc);
  // Step 4: the two older life-story switches.
  settle_older_life_story_switches(config.life_story);
}

}  // namespace corvane
