#include "vault/rewrite.hpp"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "logging.hpp"
#include "model/gedcom_media_links.hpp"
#include "yaml/fm_read.hpp"
#include "notes/note_file.hpp"
#include "notes/note_parsers.hpp"
#include "notes/note_paths.hpp"
#include "notes/reader.hpp"
#include "notes/walk.hpp"
#include "notes/wikilink_scan.hpp"
#include "note_stem.hpp"
#include "wikilink.hpp"
#include "notes/titles.hpp"
#include "notes/writer.hpp"
#include "yaml/yaml.hpp"
#include "text.hpp"
#include "files.hpp"
#include "vault/git.hpp"
#include "vault/git_blob_stream.hpp"
#include "vault/git_commit.hpp"
#include "vault/git_own_commit.hpp"
#include "vault/media.hpp"
#include "vault/journal.hpp"
#include "vault/new_note_files.hpp"
#include "vault/safety_net.hpp"
#include "platform/file_ops.hpp"

namespace fs = std::filesystem;

namespace corvane {

namespace {

constexpr const char* kRewriteLog = "corvane_core::vault::rewrite";
constexpr std::string_view kMediaFolderName = "Media";

void log_git_failure(std::string_view label, const GitError& error) {
  LOG_WARN("corvane_core::vault::git", "git ({}) did not complete: {}", label, error.display());
}

std::string io_text(std::string_view message) { return fmt::format("IO error: {}", message); }

// A note as text, or nothing when it is not there or does not read. A note
// that does not read is the user's and stays where it is, as it is.
std::optional<std::string> read_whole(const fs::path& path) {
  auto bytes = platform::read_file_bytes(path);
  if (!bytes) return std::nullopt;
  auto text = text::decode_utf8(*bytes);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// The kind of a note file, or nothing when it cannot be read or has no
// readable front matter.
std::optional<NoteKind> note_file_kind(const std::string& note) {
  auto block = split_front_matter(note);
  if (!block) return std::nullopt;
  auto hint = read_type_hint_block(*block);
  if (!hint) return std::nullopt;
  return note_kind_from_type(hint->type);
}

// A merge replaces only the records the vault could read: a note its
// reader rejects was never one of them and stays for the user to mend.
bool holds_replaced_record(NoteKind kind, std::string_view note) {
  switch (kind) {
    case NoteKind::Person: return parse_person_note(note).has_value();
    case NoteKind::Source: return parse_source_note(note).has_value();
    case NoteKind::Research: return parse_research_note(note).has_value();
    default: return true;
  }
}

std::string relative_text(const fs::path& file, const fs::path& vault) {
  fs::path rel = file.lexically_relative(vault);
  if (rel.empty() || *rel.begin() == "..") rel = file;
  std::string out = text::decode_utf8_lossy(rel.generic_string());
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::vector<fs::path> research_files(const fs::path& vault) {
  std::vector<fs::path> files;
  collect_markdown_files(vault / kResearchFolder, files, WalkMode::TopLevelLenient);
  std::sort(files.begin(), files.end());
  return files;
}

std::uint64_t count_research_notes(const fs::path& vault) {
  std::uint64_t count = 0;
  for (const auto& file : research_files(vault)) {
    auto note = read_whole(file);
    if (!note) continue;
    if (note_file_kind(*note) == NoteKind::Research) ++count;
  }
  return count;
}

// A link becomes its alias, else its target.
void unlink_research_value(YamlValue& value, bool& changed) {
  const std::string* s = value.as_string();
  if (!s) return;
  WikilinkView link = parse_wikilink(*s);
  std::string plain(link.alias ? *link.alias : link.target);
  if (plain == *s) return;
  value.data = std::move(plain);
  changed = true;
}

void unlink_research_notes(const fs::path& vault) {
  for (const auto& file : research_files(vault)) {
    auto note = read_whole(file);
    if (!note) continue;
    auto block = front_matter_yaml(*note);
    if (!block || note_file_kind(*note) != NoteKind::Research) continue;
    auto doc = yaml::parse_document(*block);
    if (!doc || !doc->root) continue;
    yaml::Error error;
    yaml::Walker walker(*doc);
    YamlValue value;
    if (!fm::read_value(walker, doc->root, value, error, nullptr, true)) continue;
    auto* mapping = std::get_if<YamlValue::Mapping>(&value.data);
    if (!mapping) continue;
    bool changed = false;
    for (auto& [key, item] : *mapping) {
      auto* seq = std::get_if<YamlValue::Sequence>(&item.data);
      if (!seq) continue;
      if (key == "people") {
        for (auto& person : *seq) unlink_research_value(person, changed);
      } else if (key == "searches") {
        for (auto& search : *seq)
          if (auto* entry = std::get_if<YamlValue::Mapping>(&search.data))
            for (auto& [k, v] : *entry)
              if (k == "found") unlink_research_value(v, changed);
      }
    }
    if (!changed) continue;
    yaml::Emitter emitter;
    fm::emit_value(emitter, value);
    auto yaml_text = emitter.finish();
    if (!yaml_text) {
      LOG_WARN(kRewriteLog, "rewrite: the research log kept its stale links: {}",
               fmt::format("YAML error: {}", yaml_text.error().message));
      return;
    }
    std::string text = "---\n" + *yaml_text + "---\n\n" + note_body_after_front_matter(*note).value_or("");
    if (auto written = write_note_file_keeping_mode(file, text); !written) {
      LOG_WARN(kRewriteLog, "rewrite: the research log kept its stale links: {}", io_text(written.error().message));
      return;
    }
  }
}

bool has_media_links(const FamilyTree& tree) {
  for (const auto& [id, p] : tree.persons)
    if (!p.media.empty()) return true;
  for (const auto& [id, s] : tree.sources)
    if (!s.media.empty()) return true;
  for (const auto& [id, f] : tree.families)
    if (!f.media.empty()) return true;
  return false;
}

template <class Map>
std::vector<std::string> sorted_keys(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& [id, record] : map) keys.push_back(id);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Whether a format word names what a file's extension does ("JPG" for
// photo.jpg): the export writes that one from the extension.
bool form_of_extension(std::string_view form, std::string_view file) {
  const auto own = gedcom_media_form(file);
  return own && text::to_lower(text::trim(form)) == *own;
}

// Takes out of a kept link its FORM where the extension of its file says
// the same, beside FILE or under it.
void drop_form_of_extension(YamlValue& entry, std::string_view file) {
  auto drop = [&](YamlValue& parts) {
    if (auto* mapping = std::get_if<YamlValue::Mapping>(&parts.data))
      std::erase_if(*mapping, [&](const auto& item) {
        return item.first == "FORM" && item.second.as_string() && form_of_extension(*item.second.as_string(), file);
      });
  };
  drop(entry);
  if (auto* parts = std::get_if<YamlValue::Mapping>(&entry.data))
    for (auto& [key, value] : *parts)
      if (key == "FILE") drop(value);
}

// The import kept a record's media links with their titles and formats as
// OBJE entries (FILE, FORM, TITL) beside the `media` list. After the media
// step an entry follows its link: a copied file's entry names the copy (and
// loses a FORM its extension says), a link to a file that is not on this
// disk keeps its entry as written (never opened or copied: the export
// writes it back so that the file can be found later), and a link that was
// not taken (not a photo, outside its bundle) loses it. A link not found
// without an entry gets one with its FILE alone.
void follow_media_links(CustomFields& fields, const std::vector<std::string>& written,
                        const std::vector<std::pair<std::string, std::string>>& kept_as,
                        std::span<const std::pair<std::string, std::string>> missing) {
  auto is_missing = [&](const std::string& link) {
    return std::any_of(missing.begin(), missing.end(), [&](const auto& m) { return m.second == link; });
  };
  std::vector<std::string> undescribed;
  for (const std::string& link : written)
    if (is_missing(link)) undescribed.push_back(link);
  if (auto found = fields.find(std::string("OBJE")); found != fields.end()) {
    YamlValue& kept = found->second;
    std::vector<YamlValue*> entries;
    if (auto* list = std::get_if<YamlValue::Sequence>(&kept.data)) {
      for (YamlValue& item : *list) entries.push_back(&item);
    } else {
      entries.push_back(&kept);
    }
    std::vector<const YamlValue*> gone;
    for (YamlValue* entry : entries) {
      YamlValue* file = kept_link_file(*entry);
      if (file == nullptr) continue;
      const std::string link = *file->as_string();
      if (std::find(written.begin(), written.end(), link) == written.end()) continue;  // kept for other reasons
      auto as = std::find_if(kept_as.begin(), kept_as.end(), [&](const auto& k) { return k.first == link; });
      if (as != kept_as.end()) {
        *file = YamlValue::string(as->second);
        drop_form_of_extension(*entry, as->second);
      } else if (is_missing(link)) {
        std::erase(undescribed, link);
      } else {
        gone.push_back(entry);
      }
    }
    if (!gone.empty()) {
      if (auto* list = std::get_if<YamlValue::Sequence>(&kept.data)) {
        std::erase_if(*list, [&](const YamlValue& item) {
          return std::find(gone.begin(), gone.end(), &item) != gone.end();
        });
        if (list->empty()) fields.erase(found);
        else if (list->size() == 1) kept = YamlValue(std::move(list->front()));
      } else {
        fields.erase(found);
      }
    }
  }
  for (const std::string& link : undescribed) {
    YamlValue::Mapping entry;
    entry.emplace_back("FILE", YamlValue::string(link));
    insert_custom_tag(fields, "OBJE", YamlValue::mapping(std::move(entry)));
  }
}

// Only for a tree with media links.
Result<MediaReport> run_media_step(FamilyTree& tree, const MediaSource& source, const fs::path& vault,
                                   const RewriteProgress& report) {
  MediaReport media;
  if (report) report(RewriteStage::Media);
  MediaCopier copier;
  copier.vault_root = vault;
  auto visit = [&](auto& map) -> Status {
    for (const auto& id : sorted_keys(map)) {
      auto& record = map.at(id);
      const std::size_t missing_before = media.missing.size();
      const std::vector<std::string> written = record.media;
      std::vector<std::pair<std::string, std::string>> kept_as;
      auto stored = import_note_media(media, id, record.media, source, copier, &kept_as);
      if (!stored) return fail(stored.error());
      follow_media_links(record.custom_fields, written, kept_as,
                         std::span(media.missing).subspan(missing_before));
    }
    return {};
  };
  Status done = visit(tree.persons);
  if (done) done = visit(tree.sources);
  if (done) done = visit(tree.families);
  if (!done) {
    take_back_media_files(vault, copier.written);
    return std::unexpected(done.error());
  }
  copier.add_to(media);
  if (!media.missing.empty())
    LOG_WARN(kRewriteLog, "import: {} media file(s) not found — kept on their records as links to missing files",
             media.missing.size());
  return media;
}

void drop_vault_people_settings(const fs::path& vault) {
  std::lock_guard lock(settings_lock());
  AppConfig config = load_app_config();
  config.archives.erase(text::decode_utf8_lossy(vault.native()));
  (void)save_app_config(config);
}

// The notes one pass set aside, each with where it went, so that a pass
// that fails later can put them back.
struct NotesSetAside {
  std::vector<std::pair<fs::path, fs::path>> moves;  // (from, to), in order

  void move_back() const {
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
      std::error_code ec;
      fs::create_directories(it->first.parent_path(), ec);
      fs::rename(it->second, it->first, ec);
      if (ec)
        LOG_ERROR(kRewriteLog, "rewrite: a note set aside could not go back: {} -> {}: {}", it->second.string(),
                  it->first.string(), ec.message());
    }
  }
};

// The notes a pass sets aside, in walk order: person, source and family
// notes (and research notes, with a keep set) the vault can read, except
// those the keep set names or (with one) whose record the reader rejects.
Result<std::vector<std::string>> notes_to_set_aside(const fs::path& vault,
                                                    const std::optional<std::set<std::string>>& keep) {
  auto files = list_markdown_files_checked(vault);
  if (!files) return fail(io_text(files.error().message));
  std::vector<std::string> out;
  for (const auto& file : *files) {
    auto note = read_whole(file);
    if (!note) continue;
    auto kind = note_file_kind(*note);
    if (!kind) continue;
    bool candidate = *kind == NoteKind::Person || *kind == NoteKind::Source || *kind == NoteKind::Family ||
                     (keep && *kind == NoteKind::Research);
    if (!candidate) continue;
    std::string rel = relative_text(file, vault);
    if (keep && (keep->contains(rel) || !holds_replaced_record(*kind, *note))) continue;
    if (!join_vault_relative_path(vault, rel)) continue;
    out.push_back(std::move(rel));
  }
  return out;
}

Result<std::size_t> set_notes_aside(const fs::path& vault, const fs::path& entry,
                                    const std::optional<std::set<std::string>>& keep, NotesSetAside& aside) {
  auto found = notes_to_set_aside(vault, keep);
  if (!found) return fail(found.error().message);
  std::size_t moved = 0;
  for (const auto& rel : *found) {
    // The entry mirrors the vault's folders; a path that would leave it stays put.
    auto target = join_vault_relative_path(entry, rel);
    auto file = join_vault_relative_path(vault, rel);
    if (!target || !file) continue;
    std::error_code ec;
    fs::create_directories(target->parent_path(), ec);
    if (ec) return fail(io_text(fmt::format("cannot create {}: {}", display_path(target->parent_path()), ec.message())));
    fs::rename(*file, *target, ec);
    if (ec) return fail(io_text(fmt::format("cannot move {}: {}", display_path(*file), ec.message())));
    aside.moves.emplace_back(*file, *target);
    ++moved;
  }
  return moved;
}

// The vault-relative paths of the tree's notes, as the writer names them.
std::string_view rel_stem(std::string_view rel) {
  rel.remove_prefix(rel.rfind('/') == std::string_view::npos ? 0 : rel.rfind('/') + 1);
  if (rel.ends_with(".md")) rel.remove_suffix(3);
  return rel;
}

// A source or research note read under another name than its id's (one
// made by hand, without a gedcom_id, goes by "S_" or "Q_" and its file
// name) is written under its id's name: the links in the notes' bodies
// that named it follow it there, as the notes' migration has them do. A
// name that another note keeps, or that two renamed notes had, is left
// alone: its links could mean either.
// The names that now lead to the renamed notes' ids (for the place notes'
// bodies, which the tree does not hold), empty when none was renamed.
// A hand-made note in a folder of its own (Research/Old/Deep.md) is renamed
// there (Research/Old/Q_Deep.md), not moved to the kind's folder; its
// folder's path (vault-relative, without the file name) when exactly one
// note of the kind has the stem.
std::optional<std::string> hand_note_folder(const fs::path& vault, std::string_view kind_folder,
                                            std::string_view stem) {
  std::vector<fs::path> files;
  collect_markdown_files(vault / fs::path(std::string(kind_folder)), files, WalkMode::NestedLenient);
  std::optional<std::string> found;
  for (const fs::path& file : files) {
    if (text::decode_utf8_lossy(file.stem().string()) != stem) continue;
    if (found) return std::nullopt;  // two notes of the name: neither is meant
    found = relative_text(file.parent_path(), vault);
  }
  if (!found || *found == kind_folder || found->starts_with("..")) return std::nullopt;
  return found;
}

std::unordered_map<std::string, std::string> follow_renamed_notes(FamilyTree& tree, const fs::path& vault) {
  std::unordered_map<std::string, std::string> renamed;  // old stem -> id
  std::set<std::string> unclear;
  std::set<std::string, std::less<>> kept;
  auto look = [&](const auto& records, const std::unordered_map<std::string, std::string>& stems, auto rel_of) {
    for (const auto& [id, old] : stems) {
      if (!records.contains(id)) continue;
      const std::string written(rel_stem(rel_of(tree, id)));
      if (old != written && !renamed.try_emplace(old, id).second) unclear.insert(old);
    }
  };
  look(tree.sources, tree.source_stems, source_note_rel_path);
  look(tree.research_notes, tree.research_stems, research_note_rel_path);
  // Most passes rename nothing: only then are the names that stay made.
  if (renamed.empty()) return renamed;
  for (const auto& [id, p] : tree.persons) kept.insert(std::string(rel_stem(person_note_rel_path(tree, id))));
  for (const auto& [id, s] : tree.sources) kept.insert(std::string(rel_stem(source_note_rel_path(tree, id))));
  for (const auto& [id, r] : tree.research_notes) kept.insert(std::string(rel_stem(research_note_rel_path(tree, id))));
  std::erase_if(renamed, [&](const auto& item) { return unclear.contains(item.first) || kept.contains(item.first); });
  if (renamed.empty()) return renamed;
  // A link may name the note by its path too ("Research/Hand",
  // "Sources/Mine.md", "Research/Old/Deep"): those follow it as well.
  std::vector<std::pair<std::string, std::string>> by_path;
  for (const auto& [stem, id] : renamed) {
    const std::string_view kind_folder = tree.sources.contains(id) ? kSourcesFolder : kResearchFolder;
    std::string folder(kind_folder);
    if (std::optional<std::string> own = hand_note_folder(vault, kind_folder, stem)) {
      folder = std::move(*own);
      tree.note_paths.insert_or_assign(id, fmt::format("{}/{}.md", folder, note_stem_from_id(id)));
    }
    by_path.emplace_back(fmt::format("{}/{}", folder, stem), id);
    by_path.emplace_back(fmt::format("{}/{}.md", folder, stem), id);
  }
  for (auto& [path, id] : by_path) renamed.try_emplace(std::move(path), std::move(id));
  auto retarget = [&](auto& body) {
    if (!body) return;
    auto [text, matched] = retarget_wikilinks(*body, renamed);
    if (matched) body = std::move(text);
  };
  for (auto& [id, person] : tree.persons) retarget(person.notes);
  for (auto& [id, source] : tree.sources) retarget(source.notes);
  for (auto& [id, note] : tree.research_notes) retarget(note.notes);
  for (const auto& [stem, id] : renamed) {
    if (tree.sources.contains(id)) tree.source_stems.insert_or_assign(id, note_stem_from_id(id));
    if (tree.research_notes.contains(id)) tree.research_stems.insert_or_assign(id, note_stem_from_id(id));
  }
  return renamed;
}

// The links of the place notes' bodies that name a renamed note follow it
// as the records' links do; each note changed is kept by the pass first.
Status follow_renamed_in_place_notes(const fs::path& vault, const std::unordered_map<std::string, std::string>& renamed,
                                     JournaledPass& pass) {
  const fs::path folder = vault / fs::path(std::string(kPlacesFolder));
  std::error_code ec;
  if (renamed.empty() || !fs::is_directory(fs::symlink_status(folder, ec))) return {};
  std::vector<fs::path> notes;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->symlink_status(ec).type() == fs::file_type::regular && it->path().extension() == ".md")
      notes.push_back(it->path());
  std::sort(notes.begin(), notes.end());
  for (const fs::path& path : notes) {
    auto bytes = platform::read_file_bytes(path);
    if (!bytes) continue;
    const std::string& text = *bytes;
    // The body begins after the front matter's closing line.
    std::size_t body_at = 0;
    if (text.starts_with("---\n")) {
      const std::size_t close = text.find("\n---\n", 3);
      if (close == std::string::npos) continue;
      body_at = close + 5;
    }
    auto [body, matched] = retarget_wikilinks(std::string_view(text).substr(body_at), renamed);
    if (!matched) continue;
    const std::string rel = fmt::format("{}/{}", kPlacesFolder, text::decode_utf8_lossy(path.filename().string()));
    if (auto kept = pass.keep_copy(rel); !kept) return kept;
    if (auto written = write_note_file_keeping_mode(path, text.substr(0, body_at) + body); !written) return written;
    pass_step_boundary();
  }
  return {};
}

std::set<std::string> tree_note_paths(const FamilyTree& tree) {
  // Sorted first: the set then takes each at its end instead of searching
  // for its place among tens of thousands.
  std::vector<std::string> rels;
  rels.reserve(tree.sources.size() + tree.persons.size() + tree.research_notes.size());
  for (const auto& [id, s] : tree.sources) rels.push_back(source_note_rel_path(tree, id));
  for (const auto& [id, p] : tree.persons) rels.push_back(person_note_rel_path(tree, id));
  for (const auto& [id, r] : tree.research_notes) rels.push_back(research_note_rel_path(tree, id));
  std::sort(rels.begin(), rels.end());
  return std::set<std::string>(std::make_move_iterator(rels.begin()), std::make_move_iterator(rels.end()));
}


// True for a folder that holds nothing now (false when it cannot be read).
bool folder_holds_nothing(const fs::path& folder) {
#ifndef _WIN32
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool empty = folder_is_empty(dir);
  ::close(dir);
  return empty;
#else
  std::error_code ec;
  return fs::is_empty(folder, ec) && !ec;
#endif
}

// The paths the writing step writes (in the set's order), each one's full
// path (none for a path that could leave the vault), and those of them that
// are not there yet (in the same order).
struct WrittenNotePaths {
  std::set<std::string> rels;
  std::vector<std::optional<fs::path>> at;
  std::vector<std::string> created;
};

WrittenNotePaths written_note_paths(const FamilyTree& tree, const fs::path& vault) {
  WrittenNotePaths out;
  out.rels = tree_note_paths(tree);
  out.at.reserve(out.rels.size());
  for (const auto& rel : out.rels) out.at.push_back(join_vault_relative_path(vault, rel));
  // A note in a folder that is not there, or is empty, is not there
  // either: each run of notes in one folder looks at the folder first (a
  // new vault's notes need one look each folder instead of one each note).
  // The folder is told by the path's text up to its last slash: one
  // path object less for each note.
  std::optional<std::string_view> folder_rel;
  bool folder_missing = false;
  std::size_t n = 0;
  for (const auto& rel : out.rels) {
    const auto& path = out.at[n++];
    if (!path) continue;
    std::error_code ec;
    const std::size_t slash = rel.rfind('/');
    const std::string_view rel_folder = std::string_view(rel).substr(0, slash == std::string::npos ? 0 : slash);
    if (!folder_rel || rel_folder != *folder_rel) {
      folder_rel = rel_folder;
      folder_missing = fs::symlink_status(path->parent_path(), ec).type() == fs::file_type::not_found ||
                       folder_holds_nothing(path->parent_path());
    }
    if (folder_missing || fs::symlink_status(*path, ec).type() == fs::file_type::not_found)
      out.created.push_back(rel);
  }
  return out;
}

bool same_file_content(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  auto x = platform::read_file_bytes(a, std::numeric_limits<std::uint64_t>::max());
  auto y = platform::read_file_bytes(b, std::numeric_limits<std::uint64_t>::max());
  return x && y && *x == *y;
}

void remove_empty_folders(const fs::path& folder);

// Removes the entry's copies of files the pass left as they were, except
// the notes it set aside, then the folders left empty.
void prune_unchanged_copies(const fs::path& vault, const fs::path& entry, const std::set<std::string>& aside) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(entry, ec))) return;
  std::vector<fs::path> copies;
  for (fs::recursive_directory_iterator it(entry, ec), end; !ec && it != end; it.increment(ec))
    if (it->symlink_status(ec).type() == fs::file_type::regular) copies.push_back(it->path());
  for (const auto& copy : copies) {
    const std::string rel = text::decode_utf8_lossy(copy.lexically_relative(entry).generic_string());
    if (aside.contains(rel)) continue;
    auto target = join_vault_relative_path(vault, rel);
    if (target && same_file_content(copy, *target)) fs::remove(copy, ec);
  }
  remove_empty_folders(entry);
}

// Folders left empty under `folder` (and `folder` itself) go.
void remove_empty_folders(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) remove_empty_folders(it->path());
  if (fs::is_empty(folder, ec) && !ec) fs::remove(folder, ec);
}

}  // namespace

std::string_view rewrite_stage_text_key(RewriteStage stage) {
  switch (stage) {
    case RewriteStage::Reading: return "rewrite.reading";
    case RewriteStage::Parsing: return "rewrite.parsing";
    case RewriteStage::Snapshot: return "rewrite.snapshot";
    case RewriteStage::Media: return "rewrite.media";
    case RewriteStage::Places: return "rewrite.places";
    case RewriteStage::Clearing: return "rewrite.clearing";
    case RewriteStage::Writing: return "rewrite.writing";
    case RewriteStage::Mapping: return "rewrite.mapping";
    case RewriteStage::Committing: return "rewrite.committing";
  }
  return "rewrite.starting";
}

Result<std::size_t> move_notes_to_safety_net(const fs::path& vault, const fs::path& entry,
                                             const std::optional<std::set<std::string>>& keep) {
  NotesSetAside aside;
  auto moved = set_notes_aside(vault, entry, keep, aside);
  if (!moved) aside.move_back();
  return moved;
}

Result<RewriteOpening> open_rewrite(const RewriteRequest& request, const RewriteProgress& progress) {
  const fs::path& vault = request.vault_root;
  RewriteOpening opening;
  opening.vault = vault;
  // The lock comes before the snapshot: a pass of another process still
  // running would have its half-done vault committed as "before" this one.
  // Taking it completes or undoes a pass cut off earlier, so that the
  // snapshot holds the vault as it was, never a half-done one.
  const PassLock* lock = request.pass_lock;
  if (!lock) {
    auto taken = PassLock::take(vault);
    if (!taken) return std::unexpected(std::move(taken.error()));
    lock = &opening.own_lock.emplace(std::move(*taken));
  }
  // A new vault's identity is needed first by its commit: the git runs
  // that set it can go beside the pass instead of before it.
  const bool fresh = request.mode == RewriteMode::Fresh;
  if (auto repo = fresh ? ensure_git_repo_without_identity(vault) : ensure_git_repo(vault)) {
    opening.history = true;
    opening.identity_pending = fresh;
  } else if (repo.error().kind != GitErrorKind::NotFound) {
    log_git_failure("rewrite: repo", repo.error());
    opening.history_error = repo.error().display_line();
  }
  if (request.mode != RewriteMode::Fresh && opening.history) {
    if (progress) progress(RewriteStage::Snapshot);
    if (auto snap = git_commit_vault(vault, request.snapshot_message);
        !snap && snap.error().kind != GitErrorKind::NotFound) {
      log_git_failure("rewrite: snapshot before", snap.error());
      opening.history_error = snap.error().display_line();
    }
  }

  // The journal is written before the first change: a pass cut off at any
  // point is undone from the copies at the next open (or completed once
  // every note is written). Every file the pass replaces or removes,
  // readable or not, is kept in the safety-net entry before it changes.
  opening.entry = safety_net_entry_path(vault, request.mode == RewriteMode::Merge ? "merge" : "import");
  PassJournal plan;
  plan.pass = request.mode == RewriteMode::Merge ? "merge" : "import";
  plan.entry = relative_text(opening.entry, vault);
  plan.commit_message = request.commit_message;
  auto pass = JournaledPass::begin(vault, std::move(plan), *lock);
  if (!pass) return fail(pass.error().message);
  opening.pass.emplace(std::move(*pass));
  // The counters are raised for the commit at the pass's end: a pass
  // undone or refused puts them back with the notes.
  {
    std::error_code ec;
    const bool counters_there = fs::exists(fs::symlink_status(vault / "counters.toml", ec));
    if (auto kept = counters_there ? opening.pass->keep_copy("counters.toml")
                                   : opening.pass->update({"counters.toml"}, {});
        !kept) {
      opening.pass->roll_back();
      return fail(kept.error().message);
    }
  }
  std::vector<std::string_view> watched;
  if (request.places) watched.push_back(kPlacesFolder);
  if (request.mode == RewriteMode::Replace) watched.push_back(kResearchFolder);
  for (std::string_view folder : watched)
    if (auto kept = opening.pass->keep_folder(folder); !kept) {
      opening.pass->roll_back();
      return fail(kept.error().message);
    }
  return opening;
}

void RewriteOpening::expect_new_notes(std::vector<std::string> rels) {
#ifndef _WIN32
  std::sort(rels.begin(), rels.end());
  std::error_code ec;
  fs::create_directories(vault / kPersonsFolder, ec);
  const std::string root = vault.string();
  std::string folder;
  int dir = -1;
  bool missing = false;
  bool empty = false;
  std::vector<std::string> listed;
  std::vector<std::string> looked;
  listed.reserve(rels.size());
  looked.reserve(rels.size());
  std::string name;
  for (std::string& rel : rels) {
    const std::size_t slash = rel.rfind('/');
    const std::string_view rel_folder = std::string_view(rel).substr(0, slash == std::string::npos ? 0 : slash);
    std::string full = rel_folder.empty() ? root : root + "/" + std::string(rel_folder);
    if (full != folder) {
      // Sorted, the notes of one folder come together.
      if (dir >= 0) ::close(dir);
      folder = std::move(full);
      dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      missing = dir < 0 && errno == ENOENT;
      empty = dir >= 0 && folder_is_empty(dir);
    }
    name.assign(rel, slash == std::string::npos ? 0 : slash + 1);
    if ((!empty && !missing) || name.empty() || !join_vault_relative_path(vault, rel)) continue;
    if (empty) {
      // Nothing is read from the answer: the look-up itself is the point.
      struct stat st {};
      (void)::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
      looked.push_back(rel);
    }
    listed.push_back(std::move(rel));
  }
  if (dir >= 0) ::close(dir);
  // Without the journal they are neither: the pass journals them itself.
  if (listed.empty() || !pass->update(listed, {})) return;
  journaled = std::move(listed);
  looked_up = std::move(looked);
#else
  (void)rels;
#endif
}

std::optional<std::string> unreadable_note_refusal(const FamilyTree& tree) {
  std::size_t count = 0;
  const NoteProblem* first = nullptr;
  for (const NoteProblem& problem : tree.unreadable_notes) {
    if (std::string_view(problem.rel).starts_with(std::string(kPlacesFolder) + "/")) continue;
    if (!first) first = &problem;
    ++count;
  }
  if (!first) return std::nullopt;
  std::string where = first->line ? fmt::format("{} (line {})", first->rel, *first->line) : first->rel;
  std::string others = count > 1 ? fmt::format(" (and {} more notes)", count - 1) : std::string();
  return fmt::format("{}{} cannot be read: {}. Nothing was changed: mend the note and try again.", where, others,
                     first->reason);
}

Result<RewriteOutcome> rewrite_vault(FamilyTree& tree, std::optional<FamilyTree> incoming,
                                     const RewriteRequest& request, const RewriteProgress& progress,
                                     RewriteOpening* opened) {
  // A merge writes every note from the records; one whose record is
  // missing would change its relatives' notes and come back as a new person.
  if (request.mode == RewriteMode::Merge)
    if (std::optional<std::string> refused = unreadable_note_refusal(tree)) {
      if (opened && opened->pass) opened->pass->roll_back();
      return fail(std::move(*refused));
    }
  const fs::path& vault = request.vault_root;
  auto report = [&](RewriteStage stage) {
    if (progress) progress(stage);
  };
  RewriteOutcome outcome;
  // Without its merge step the imported records would be silently lost.
  if (request.mode == RewriteMode::Merge && incoming && !request.import_merge)
    return fail(std::string("rewrite: no import merge step for the imported records"));

  std::optional<RewriteOpening> own_opening;
  if (!opened) {
    auto opening = open_rewrite(request, progress);
    if (!opening) return std::unexpected(std::move(opening.error()));
    opened = &own_opening.emplace(std::move(*opening));
  }
  const bool history = opened->history;
  outcome.history_error = opened->history_error;
  const fs::path& entry = opened->entry;
  JournaledPass* pass = &*opened->pass;
  auto take_back = [&](std::string text) -> Result<RewriteOutcome> {
    if (!pass->roll_back())
      text += " The change could not be undone whole: its journal and copies stay in the safety net, and the next "
              "open of the archive puts the files back.";
    return fail(std::move(text));
  };
  RewritePlaceSteps* places = request.places ? request.place_steps.get() : nullptr;
  const bool media_step = request.media_source && has_media_links(incoming ? *incoming : tree);
  if (media_step)
    if (auto kept = pass->keep_folder(kMediaFolderName); !kept) return take_back(kept.error().message);

  if (request.media_source) {
    if (media_step) {
      auto media = run_media_step(incoming ? *incoming : tree, *request.media_source, vault, progress);
      if (!media) return take_back(media.error().message);
      outcome.media = std::move(*media);
    }
    pass_step_boundary();
  }
  if (request.mode == RewriteMode::Merge && incoming)
    outcome.import_merge = request.import_merge(tree, std::move(*incoming));
  incoming.reset();
  const std::unordered_map<std::string, std::string> renamed_notes = follow_renamed_notes(tree, vault);
  // The paths the pass writes and the persons' titles depend on the tree's
  // records and names, which the place steps leave as they are (they only
  // link place references), and on no file the pass changes before its
  // writing step: both are worked out beside the place steps.
  WrittenNotePaths paths;
  TitleMap titles;
  std::jthread titles_lane([&] { titles = assign_person_note_titles(tree.persons); });
  {
    std::jthread paths_lane([&] { paths = written_note_paths(tree, vault); });
    if (places) places->prepare(vault, tree, outcome, progress);
  }

  // The notes set aside, and the paths the writing step writes.
  const std::set<std::string>& written_paths = paths.rels;
  std::vector<std::string> aside;
  if (request.mode == RewriteMode::Replace) {
    outcome.research_kept = count_research_notes(vault);
    report(RewriteStage::Clearing);
    auto found = notes_to_set_aside(vault, std::nullopt);
    if (!found) return take_back(found.error().message);
    aside = std::move(*found);
  } else if (request.mode == RewriteMode::Merge) {
    report(RewriteStage::Clearing);
    std::set<std::string> keep = written_paths;
    // Notes the load could not read hold no record of the tree: they stay.
    for (const auto& problem : tree.unreadable_notes) keep.insert(problem.rel);
    auto found = notes_to_set_aside(vault, keep);
    if (!found) return take_back(found.error().message);
    aside = std::move(*found);
  }
  std::vector<std::optional<fs::path>>& written_at = paths.at;
  const std::vector<std::string>& created = paths.created;
  // The names journaled when the pass opened need no second entry, nor
  // those looked up a second look.
  auto not_in = [&](const std::vector<std::string>& known) {
    std::vector<std::string> rest;
    std::ranges::set_difference(created, known, std::back_inserter(rest));
    return rest;
  };
  if (opened->journaled.empty()) {
    if (auto noted = pass->update(created, {}); !noted) return take_back(noted.error().message);
  } else if (const std::vector<std::string> rest = not_in(opened->journaled); !rest.empty()) {
    if (auto noted = pass->update(rest, {}); !noted) return take_back(noted.error().message);
  }
  for (const auto& rel : aside)
    if (auto kept = pass->keep_copy(rel); !kept) return take_back(kept.error().message);
  // A note the pass creates has nothing to keep (`created` is in the set's
  // order; a new vault's notes are all created).
  if (created.size() != written_paths.size())
    for (const auto& rel : written_paths)
      if (!std::ranges::binary_search(created, rel))
        if (auto kept = pass->keep_copy(rel); !kept) return take_back(kept.error().message);
  for (const auto& rel : aside) {
    if (written_paths.contains(rel)) continue;  // replaced by the writing step
    auto path = join_vault_relative_path(vault, rel);
    std::error_code ec;
    if (path) fs::remove(*path, ec);
    if (ec) return take_back(io_text(fmt::format("cannot remove {}: {}", display_path(*path), ec.message())));
    pass_step_boundary();
  }

  report(RewriteStage::Writing);
  std::jthread beside;
  if (request.beside_writing) beside = std::jthread([&] { request.beside_writing(tree); });
  // The new notes' bytes, kept for the commit's blob stream as written.
  GitBlobStream blobs;
  // A new vault's first commit packs these blobs: named and compressed as
  // they are written, the compressed entries kept in a file of no name in
  // the repository rather than in memory until the commit.
  if (request.mode == RewriteMode::Fresh) blobs.pack_ahead(history ? vault / ".git" : fs::path());
  titles_lane.join();
  bool places_mapped = false;
  std::vector<std::string> not_looked_up;  // read by the writer when it starts
  if (auto written = [&] {
        NewNoteFiles new_notes(history ? &blobs : nullptr);
        if (opened->looked_up.empty()) {
          new_notes.expect(vault, created);
        } else {
          not_looked_up = not_in(opened->looked_up);
          new_notes.expect(vault, not_looked_up);
        }
        auto all = write_all_notes(
            tree, vault, created, {},
            [&new_notes](const fs::path& path, std::string_view bytes) { return new_notes.write(path, bytes); },
            &titles);
        // The place notes are written while the writer catches up with the
        // rendering (only its notes of the persons' folder are left). After
        // a replacement they wait for its research notes and settings.
        if (all && places && request.mode != RewriteMode::Replace) {
          places->map(vault, tree, outcome, progress);
          places_mapped = true;
        }
        // The new notes are written behind the rendering: the last may fail after the rest.
        if (Status behind = new_notes.finish(); all && !behind)
          return decltype(all)(std::unexpected(NoteWriteError{NoteWriteError::Kind::Io, behind.error().message}));
        return all;
      }();
      !written)
    return take_back(written.error().display());
  pass_step_boundary();

  if (request.mode == RewriteMode::Replace) {
    unlink_research_notes(vault);
    pass_step_boundary();
    drop_vault_people_settings(vault);
  }
  if (places && !places_mapped) {
    places->map(vault, tree, outcome, progress);
    pass_step_boundary();
  }
  if (auto followed = follow_renamed_in_place_notes(vault, renamed_notes, *pass); !followed)
    return take_back(followed.error().message);
  // The notes went out unflushed, one write each: they reach the disk in one
  // flush before the journal says the pass is done, so that a power cut
  // after it cannot leave a note empty or torn.
  std::vector<fs::path> written;
  written.reserve(written_paths.size());
  for (auto& path : written_at)
    if (path) written.push_back(std::move(*path));
  // The commit's identity is set by now.
  if (opened->identity_pending) ensure_git_identity(vault);
  opened->identity_pending = false;
  // What only the writing needed (a text or two per note) goes before the
  // first commit is made ready, on a thread of its own while the disk
  // takes the notes: the commit's walk and indexes are the pass's peak.
  std::jthread dropping([done = std::make_tuple(std::move(titles), std::move(paths.rels), std::move(paths.at),
                                                std::move(paths.created), std::move(not_looked_up),
                                                std::move(opened->journaled), std::move(opened->looked_up))] {});
  // A new vault's first commit is made ready while the disk takes the
  // notes (it writes nothing): the walk of the files, the pack and the
  // indexes need only the files there, not on the disk.
  // What the caller writes for the commit (the counters) is written before
  // the commit is made ready, which takes the files as they stand.
  if (request.before_commit) {
    if (beside.joinable()) beside.join();
    request.before_commit(tree);
  }
  std::optional<OwnFirstCommit> ready;
  std::thread readying;
  const bool ready_ahead = history && written.size() >= kOwnFirstCommitNotes && blobs.size() > 0;
  if (ready_ahead)
    readying = std::thread([&] {
      ready = prepare_own_first_commit(vault, request.commit_message, blobs);
    });
  Status flushed = flush_written_files(vault, written);
  if (readying.joinable()) readying.join();
  dropping.join();
  if (!flushed) return take_back(io_text(flushed.error().message));
  if (auto finished = pass->mark_finished(); !finished) return take_back(finished.error().message);
  // The entry keeps what the pass replaced or removed; copies of files it
  // left as they were go.
  prune_unchanged_copies(vault, entry, std::set<std::string>(aside.begin(), aside.end()));


  report(RewriteStage::Committing);
  if (auto commit = ready_ahead ? git_commit_vault(vault, request.commit_message, &written, &blobs, ready)
                                : git_commit_vault(vault, request.commit_message, &written, &blobs);
      !commit && commit.error().kind != GitErrorKind::NotFound) {
    log_git_failure("rewrite: commit", commit.error());
    outcome.history_error = commit.error().display_line();
  } else if (commit && !*commit && history) {
    // A pass that changed nothing but the counters (a stamp, numbers
    // raised) still commits what it wrote; the copy the pass kept tells a
    // change of its own from a user's uncommitted edit.
    std::optional<std::string> before;
    if (auto kept = platform::read_file_bytes(entry / "counters.toml")) before = std::move(*kept);
    if (before)
      if (auto stamp = git_commit_counters_stamp(vault, before, request.commit_message);
          !stamp && stamp.error().kind != GitErrorKind::NotFound)
        log_git_failure("rewrite: counters commit", stamp.error());
  }
  pass_step_boundary();
  pass->close();
  if (beside.joinable()) beside.join();
  if (request.left_to_exit) {
    // Moved out to be dropped: a moved container is left with nothing to free.
    struct Left {
      GitBlobStream blobs;
      WrittenNotePaths paths;
      TitleMap titles;
      std::vector<fs::path> written;
      std::optional<OwnFirstCommit> ready;
    };
    new Left{std::move(blobs), std::move(paths), std::move(titles), std::move(written), std::move(ready)};
  }
  return outcome;
}

}  // namespace corvane
