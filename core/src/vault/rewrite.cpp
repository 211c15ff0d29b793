#include "vault/rewrite.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "logging.hpp"
#include "yaml/fm_read.hpp"
#include "notes/note_file.hpp"
#include "notes/note_parsers.hpp"
#include "notes/note_paths.hpp"
#include "notes/reader.hpp"
#include "notes/walk.hpp"
#include "wikilink.hpp"
#include "notes/writer.hpp"
#include "yaml/yaml.hpp"
#include "text.hpp"
#include "files.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/media.hpp"
#include "vault/safety_net.hpp"
#include "platform/file_ops.hpp"

namespace fs = std::filesystem;

namespace corvane {

namespace {

constexpr const char* kTarget = "corvane_core::vault::rewrite";

void log_git_failure(std::string_view label, const GitError& error) {
  LOG_WARN("corvane_core::vault::git", "git ({}) did not complete: {}", label, error.display());
}

std::string io_text(std::string_view message) { return fmt::format("IO error: {}", message); }

std::optional<std::string> read_whole(const fs::path& path) {
  auto text = read_text_or_set_aside(path);
  return text;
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
    auto block = split_front_matter(*note);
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
      LOG_WARN(kTarget, "rewrite: the research log kept its stale links: {}",
               fmt::format("YAML error: {}", yaml_text.error().message));
      return;
    }
    std::string text = "---\n" + *yaml_text + "---\n\n" + note_body_after_front_matter(*note).value_or("");
    if (auto written = write_file_atomically(file, text); !written) {
      LOG_WARN(kTarget, "rewrite: the research log kept its stale links: {}", io_text(written.error().message));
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

Result<MediaReport> run_media_step(FamilyTree& tree, const MediaSource& source, const fs::path& vault,
                                   const RewriteProgress& report) {
  MediaReport media;
  if (!has_media_links(tree)) return media;
  if (report) report(RewriteStage::Media);
  MediaCopier copier;
  copier.vault_root = vault;
  auto visit = [&](auto& map) -> Status {
    for (const auto& id : sorted_keys(map)) {
      auto stored = import_note_media(media, id, map.at(id).media, source, copier);
      if (!stored) return fail(stored.error());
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
    LOG_WARN(kTarget, "import: {} media file(s) not found — dropped from their records", media.missing.size());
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
        LOG_ERROR(kTarget, "rewrite: a note set aside could not go back: {} -> {}: {}", it->second.string(),
                  it->first.string(), ec.message());
    }
  }
};

Result<std::size_t> set_notes_aside(const fs::path& vault, const fs::path& entry,
                                    const std::optional<std::set<std::string>>& keep, NotesSetAside& aside) {
  auto files = list_markdown_files_checked(vault);
  if (!files) return fail(io_text(files.error().message));
  std::size_t moved = 0;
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
    // The entry mirrors the vault's folders; a path that would leave it stays put.
    auto target = join_vault_relative_path(entry, rel);
    if (!target) continue;
    std::error_code ec;
    fs::create_directories(target->parent_path(), ec);
    if (ec) return fail(io_text(ec.message()));
    fs::rename(file, *target, ec);
    if (ec) return fail(io_text(ec.message()));
    aside.moves.emplace_back(file, *target);
    ++moved;
  }
  return moved;
}

// What stood at each path the writing step may write, taken before it
// runs: the bytes of a note that was there, nothing for a free path. A
// failed write puts every path back as it was.
class NotesBeforeWriting {
 public:
  NotesBeforeWriting(const FamilyTree& tree, const fs::path& vault) {
    std::set<std::string> rels;
    for (const auto& [id, s] : tree.sources) rels.insert(source_note_rel_path(tree, id));
    for (const auto& [id, p] : tree.persons) rels.insert(person_note_rel_path(tree, id));
    for (const auto& [id, r] : tree.research_notes) rels.insert(research_note_rel_path(tree, id));
    for (const auto& rel : rels) {
      auto path = join_vault_relative_path(vault, rel);
      if (!path) continue;
      std::error_code ec;
      auto status = fs::symlink_status(*path, ec);
      if (ec || status.type() == fs::file_type::not_found) {
        paths_.push_back({*path, std::nullopt});
      } else if (status.type() == fs::file_type::regular) {
        auto bytes = platform::read_file_bytes(*path, std::numeric_limits<std::uint64_t>::max());
        // Unreadable: the writer cannot have replaced it with its own either.
        if (bytes) paths_.push_back({*path, std::move(*bytes)});
      }
      // Anything else (a folder, a link) is not ours: the writer fails on
      // it and it stays untouched.
    }
  }

  void restore() const {
    for (const auto& item : paths_) {
      std::error_code ec;
      auto status = fs::symlink_status(item.path, ec);
      const bool file_now = !ec && status.type() == fs::file_type::regular;
      if (!item.bytes) {
        if (file_now) fs::remove(item.path, ec);
        if (ec) LOG_ERROR(kTarget, "rewrite: a written note could not be taken back: {}: {}", item.path.string(),
                          ec.message());
        continue;
      }
      if (file_now) {
        auto now = platform::read_file_bytes(item.path, std::numeric_limits<std::uint64_t>::max());
        if (now && *now == *item.bytes) continue;
      }
      if (auto back = write_file_atomically(item.path, *item.bytes, true); !back)
        LOG_ERROR(kTarget, "rewrite: a replaced note could not be put back: {}: {}", item.path.string(),
                  back.error().message);
    }
  }

 private:
  struct Before {
    fs::path path;
    std::optional<std::string> bytes;
  };
  std::vector<Before> paths_;
};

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

Result<RewriteOutcome> rewrite_vault(FamilyTree& tree, std::optional<FamilyTree> incoming,
                                     const RewriteRequest& request, const RewriteProgress& progress) {
  const fs::path& vault = request.vault_root;
  auto report = [&](RewriteStage stage) {
    if (progress) progress(stage);
  };
  RewriteOutcome outcome;
  // Without its merge step the imported records would be silently lost.
  if (request.mode == RewriteMode::Merge && incoming && !request.import_merge)
    return fail(std::string("rewrite: no import merge step for the imported records"));

  bool history = false;
  if (auto repo = ensure_git_repo(vault)) {
    history = true;
  } else if (repo.error().kind != GitErrorKind::NotFound) {
    log_git_failure("rewrite: repo", repo.error());
  }
  if (request.mode != RewriteMode::Fresh && history) {
    report(RewriteStage::Snapshot);
    if (auto snap = git_commit_vault(vault, request.snapshot_message);
        !snap && snap.error().kind != GitErrorKind::NotFound)
      log_git_failure("rewrite: snapshot before", snap.error());
  }

  if (request.media_source) {
    auto media = run_media_step(incoming ? *incoming : tree, *request.media_source, vault, progress);
    if (!media) return fail(media.error().message);
    outcome.media = std::move(*media);
  }
  if (request.mode == RewriteMode::Merge && incoming)
    outcome.import_merge = request.import_merge(tree, std::move(*incoming));
  incoming.reset();
  RewritePlaceSteps* places = request.places ? request.place_steps.get() : nullptr;
  if (places) places->prepare(vault, tree, outcome, progress);
  // A step that fails leaves the vault as it was: the files of the media
  // step, the notes written so far and the notes set aside all go back.
  const fs::path entry = safety_net_entry_path(vault, "import");
  NotesSetAside aside;
  std::optional<NotesBeforeWriting> before_writing;
  auto take_back = [&](std::string text) -> Result<RewriteOutcome> {
    if (before_writing) before_writing->restore();
    aside.move_back();
    remove_empty_folders(entry);
    take_back_media_files(vault, outcome.media.written);
    return fail(std::move(text));
  };

  if (request.mode == RewriteMode::Replace) {
    outcome.research_kept = count_research_notes(vault);
    report(RewriteStage::Clearing);
    auto moved = set_notes_aside(vault, entry, std::nullopt, aside);
    if (!moved) return take_back(moved.error().message);
  } else if (request.mode == RewriteMode::Merge) {
    report(RewriteStage::Clearing);
    std::set<std::string> keep;
    for (const auto& [id, s] : tree.sources) keep.insert(source_note_rel_path(tree, id));
    for (const auto& [id, p] : tree.persons) keep.insert(person_note_rel_path(tree, id));
    for (const auto& [id, r] : tree.research_notes) keep.insert(research_note_rel_path(tree, id));
    // Notes the load could not read hold no record of the tree: they stay.
    for (const auto& problem : tree.unreadable_notes) keep.insert(problem.rel);
    auto moved = set_notes_aside(vault, entry, keep, aside);
    if (!moved) return take_back(moved.error().message);
  }

  report(RewriteStage::Writing);
  before_writing.emplace(tree, vault);
  if (auto written = write_all_notes(tree, vault); !written) return take_back(written.error().display());
  before_writing.reset();

  if (request.mode == RewriteMode::Replace) {
    unlink_research_notes(vault);
    drop_vault_people_settings(vault);
  }
  if (places) places->map(vault, tree, outcome, progress);

  report(RewriteStage::Committing);
  if (auto commit = git_commit_vault(vault, request.commit_message);
      !commit && commit.error().kind != GitErrorKind::NotFound)
    log_git_failure("rewrite: commit", commit.error());
  return outcome;
}

}  // namespace corvane
