#include "importer/import_file.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "duplicates/import_merge.hpp"
#include "i18n/text_args.hpp"
#include "importer/gedcom/gedcom_convert.hpp"
#include "importer/gedcom/gedcom_prescan.hpp"
#include "importer/gedcom/import_text.hpp"
#include "importer/person_table.hpp"
#include "load/counter_seed.hpp"
#include "load/vault_load.hpp"
#include "model/csv_text.hpp"
#include "notes/note_paths.hpp"
#include "places/gazetteer.hpp"
#include "places/rewrite_places.hpp"
#include "text.hpp"

namespace corvane {

namespace {

constexpr std::array<std::string_view, 2> gedcom_extensions = {"ged", "gedz"};
constexpr std::array<std::string_view, 1> csv_extensions = {"csv"};

const std::array<ImporterEntry, 2> importer_rows = {{
    {"gedcom", gedcom_extensions, "action.import_gedcom", decode_import_text, convert_gedcom_text},
    {"csv", csv_extensions, "action.import_csv", decode_csv_text, import_person_table},
}};

}  // namespace

std::span<const ImporterEntry> importer_entries() { return importer_rows; }

const ImporterEntry* importer_by_id(std::string_view id) {
  for (const ImporterEntry& row : importer_rows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

const ImporterEntry* importer_for_path(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (extension.size() < 2) return nullptr;
  // Extensions are ASCII: lower-casing cannot change their length.
  extension = text::to_lower(std::string_view(extension).substr(1));
  for (const ImporterEntry& row : importer_rows) {
    if (std::ranges::find(row.extensions, extension) != row.extensions.end()) return &row;
  }
  return nullptr;
}

Result<ImportedFile> import_file(const std::filesystem::path& path, const ImporterEntry& row,
                                 const RewriteProgress& progress,
                                 const std::function<void(std::string_view text)>& beside_converting) {
  auto read = [&row, &path](std::string_view bytes) -> std::expected<std::string, std::string> {
    auto text = row.read(bytes);
    if (!text) return std::unexpected(fmt::format("{}: {}", path.string(), text.error().message));
    return std::move(*text);
  };
  auto convert = [&](const std::string& text) -> std::expected<ImportOutcome, std::string> {
    std::jthread beside;
    if (beside_converting) beside = std::jthread([&] { beside_converting(text); });
    auto outcome = row.convert(text);
    if (beside.joinable()) beside.join();
    if (!outcome) return std::unexpected(std::move(outcome.error().message));
    return std::move(*outcome);
  };
  auto stage = [&progress](int step) {
    if (progress) progress(step == 0 ? RewriteStage::Reading : RewriteStage::Parsing);
  };
  auto unpacked = unpack_gedz_bundle<ImportOutcome>(path, read, convert, stage);
  if (!unpacked) return fail(std::move(unpacked.error()));
  return ImportedFile{std::move(unpacked->first), std::move(unpacked->second)};
}

std::uint64_t vault_person_count(const FamilyTree& vault) {
  std::uint64_t count = vault.persons.size();
  for (const NoteProblem& note : vault.unreadable_notes) {
    std::string_view rel = note.rel;
    const std::string_view folder = rel.substr(0, rel.find('/'));
    if (folder.size() < rel.size() && (folder == kPlacesFolder || folder == kResearchFolder)) continue;
    ++count;
  }
  return count;
}

std::optional<ReplaceLoss> replace_import_loss(std::uint64_t vault_persons, const FamilyTree& imported) {
  const std::uint64_t file_persons = imported.persons.size();
  if (vault_persons <= file_persons) return std::nullopt;
  return ReplaceLoss{vault_persons, file_persons};
}

std::string replace_loss_text(const ReplaceLoss& loss) {
  return lookup_text_with_args("status.import_replace_refused",
                               {{"vault", format_count(loss.vault_persons)},
                                {"file", format_count(loss.file_persons)}});
}

namespace {

// Every place reference of a graph's persons and families.
template <class Fn>
void for_each_place_ref(FamilyTree& tree, Fn&& fn) {
  auto event = [&](Event& e) {
    if (e.place) fn(*e.place);
  };
  for (auto& [id, p] : tree.persons) {
    if (p.birth) event(*p.birth);
    if (p.death) event(*p.death);
    for (auto& e : p.events) event(e);
    for (auto& a : p.attributes)
      if (a.place) fn(*a.place);
    for (auto& u : p.unresolved_marriages())
      for (auto& e : u.events) event(e);
  }
  for (auto& [id, f] : tree.families)
    for (auto& e : f.events) event(e);
}

// An imported place text that resolves to one place note of the vault is
// linked to it, showing the words the vault's own links show (the smallest
// in byte order when they differ), else its own. A text that names several
// places of the vault (namesakes, or a text with fewer levels than they
// have) is linked to the one place the vault's own links of those very
// words name: a file merged again then brings its facts at the places the
// vault already holds them, not as new facts.
void link_imported_places(const Gazetteer& places, FamilyTree& vault, FamilyTree& imported) {
  std::unordered_map<std::string, std::string> shown;
  // Link words -> the place they name in the vault; empty when several.
  std::unordered_map<std::string, std::string> linked_words;
  for_each_place_ref(vault, [&](PlaceRef& ref) {
    if (!ref.id) return;
    auto [it, fresh] = shown.try_emplace(ref.id->value, ref.text);
    if (!fresh && ref.text < it->second) it->second = ref.text;
    auto [words, first] = linked_words.try_emplace(ref.text, ref.id->value);
    if (!first && words->second != ref.id->value) words->second.clear();
  });
  std::unordered_map<std::string, std::optional<PlaceRef>> resolved;
  for_each_place_ref(imported, [&](PlaceRef& ref) {
    if (ref.id) return;
    auto [it, fresh] = resolved.try_emplace(ref.text);
    if (fresh) {
      PlaceResolution found = places.resolve_text(ref.text);
      if (found.kind == PlaceResolution::Kind::One && is_place_note_id(found.ids.front())) {
        const std::string& id = found.ids.front();
        auto text = shown.find(id);
        it->second = PlaceRef{PlaceId{id}, text == shown.end() ? ref.text : text->second};
      } else if (auto words = linked_words.find(ref.text);
                 found.kind == PlaceResolution::Kind::Many && words != linked_words.end() && !words->second.empty()) {
        it->second = PlaceRef{PlaceId{words->second}, shown.at(words->second)};
      }
    }
    if (it->second) ref = *it->second;
  });
}

}  // namespace

RewriteImportMerge import_merge_step(const std::filesystem::path& vault) {
  return [vault](FamilyTree& tree, FamilyTree imported) {
    link_imported_places(load_place_index(vault), tree, imported);
    return merge_imported_tree(tree, std::move(imported));
  };
}

namespace {

// What a fresh import finds in its folder before it writes, so that a
// failure takes away only what the import made.
class FreshFolderMark {
 public:
  explicit FreshFolderMark(std::filesystem::path vault) : vault_(std::move(vault)) {
    std::error_code error;
    made_folder_ = !std::filesystem::exists(std::filesystem::symlink_status(vault_, error));
    for (const char* name : kMade)
      if (!std::filesystem::exists(std::filesystem::symlink_status(vault_ / name, error))) absent_.push_back(name);
  }

  void take_back() const {
    std::error_code error;
    if (made_folder_) {
      std::filesystem::remove_all(vault_, error);
      return;
    }
    for (const char* name : absent_) std::filesystem::remove_all(vault_ / name, error);
  }

 private:
  static constexpr const char* kMade[] = {".git", ".gitignore", "Media", "Persons"};
  std::filesystem::path vault_;
  bool made_folder_ = false;
  std::vector<const char*> absent_;
};

// Fewer coordinates in a GEDCOM text than place texts (a MAP structure
// under a third of its PLAC lines): its places will mostly be looked up in
// the built-in tables. Real files mostly give none.
bool gedcom_text_lacks_coordinates(std::string_view text) {
  auto count_tag = [text](std::string_view tag) {
    std::size_t count = 0;
    for (std::size_t at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + tag.size())) {
      const std::size_t end = at + tag.size();
      if (end == text.size() || text[end] == ' ' || text[end] == '\r' || text[end] == '\n') ++count;
    }
    return count;
  };
  return count_tag(" MAP") * 3 < count_tag(" PLAC");
}

// The person and source notes a GEDCOM text's records will get, by their
// ids as the file gives them.
std::vector<std::string> note_paths_named_in(std::string_view text) {
  std::vector<std::string> rels;
  for (const auto& [kind, tag] : {std::pair{NoteKind::Person, "INDI"}, std::pair{NoteKind::Source, "SOUR"}})
    for (std::string_view id : level0_record_ids(text, tag))
      rels.push_back(default_note_rel_path(kind, fmt::format("@{}@", id)));
  return rels;
}

// A folder that already holds a vault, or any note: a plain import is for
// a new folder, and writing its notes over another file's would marry one
// file's persons to the other's.
bool folder_holds_notes(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return false;
  if (std::filesystem::exists(folder / "counters.toml", error)) return true;
  std::filesystem::recursive_directory_iterator it(
      folder, std::filesystem::directory_options::skip_permission_denied, error);
  for (const std::filesystem::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& at = it->path();
    if (it->is_directory(error) && at.filename().string().starts_with('.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (text::to_lower(at.extension().string()) == ".md" && it->is_regular_file(error)) return true;
  }
  return false;
}

}  // namespace

Result<ImportReport> replace_import(const std::filesystem::path& path, const std::filesystem::path& vault,
                                    ImportMode mode, const RewriteProgress& progress, bool forced,
                                    bool left_to_exit, std::chrono::milliseconds wait_for_pass) {
  const ImporterEntry* row = importer_for_path(path);
  if (row == nullptr) return fail(fmt::format("no importer reads files like {}", path.filename().string()));
  if (mode == ImportMode::Fresh && folder_holds_notes(vault))
    return fail(fmt::format("{} already holds notes: a plain import writes only into a new folder; "
                            "--merge merges the file into the vault, --replace replaces its records",
                            vault.string()));

  RewriteRequest request;
  request.vault_root = vault;
  request.places = true;
  request.place_steps = make_rewrite_place_steps();
  if (mode == ImportMode::Merge) {
    request.mode = RewriteMode::Merge;
    request.import_merge = import_merge_step(vault);
  } else {
    request.mode = mode == ImportMode::Replace ? RewriteMode::Replace : RewriteMode::Fresh;
  }
  // The first text looked up reads the program's texts: a new vault's are
  // looked up beside the conversion, before its pass is opened.
  auto name_commits = [&] {
    if (mode == ImportMode::Merge) {
      request.commit_message = lookup_text_with_args("history.commit_import_merge", {});
      request.snapshot_message = lookup_text_with_args("history.commit_before", {{"label", request.commit_message}});
    } else {
      request.commit_message = lookup_text_with_args("history.commit_import", {});
      request.snapshot_message = lookup_text_with_args("history.commit_before_reimport", {});
    }
  };
  if (mode != ImportMode::Fresh) name_commits();

  // A new vault's folder is made and its pass opened while the file is
  // converted (the converting keeps one core busy and needs nothing of
  // them): its history starts with the import, and each person note's name
  // is looked up while the persons' folder is still empty.
  std::optional<FreshFolderMark> fresh;
  std::optional<std::string> folder_error;
  std::optional<Result<RewriteOpening>> opening;
  std::function<void(std::string_view)> open_beside;
  if (mode == ImportMode::Fresh)
    open_beside = [&](std::string_view text) {
      // The geocoding's tables are read beside the conversion and the rest.
      if (row->id == "gedcom" && gedcom_text_lacks_coordinates(text)) read_place_tables_ahead(*request.place_steps);
      name_commits();
      fresh.emplace(vault);
      std::error_code error;
      std::filesystem::create_directories(vault, error);
      if (error) {
        folder_error = fmt::format("cannot create {}: {}", vault.string(), error.message());
        return;
      }
      opening.emplace(open_rewrite(request, {}));
      if (*opening && row->id == "gedcom") (*opening)->expect_new_notes(note_paths_named_in(text));
      // The identity's git runs wait for the notes to be written: a git
      // child started while they are written could outlive a cut import
      // and keep the pass's lock from the next open's undo.
    };
  // A fresh import that fails takes away what it made.
  auto give_up = [&](Error error) -> Result<ImportReport> {
    opening.reset();
    if (fresh) fresh->take_back();
    return std::unexpected(std::move(error));
  };
  auto imported = import_file(path, *row, progress, open_beside);
  if (request.commit_message.empty()) name_commits();  // the file was not read: nothing was beside
  if (!imported) return give_up(std::move(imported.error()));
  if (folder_error) return give_up(Error{std::move(*folder_error)});
  if (opening && !*opening) return give_up(std::move(opening->error()));
  FamilyTree& tree = imported->outcome.tree;

  ImportReport report;
  report.persons = tree.persons.size();
  report.families = tree.families.size();
  report.sources = tree.sources.size();
  report.place_coordinates = tree.place_coords.size();
  report.nobody = std::ranges::all_of(tree.persons, [](const auto& item) { return item.second.research; });
  report.warnings = std::move(imported->outcome.warnings);
  report.not_kept = imported->outcome.not_kept;
  report.not_kept_tags = std::move(imported->outcome.not_kept_tags);
  report.rows_not_read = imported->outcome.rows_not_read;
  // Held from before the vault is read to the end of the pass: a vault
  // read while another pass writes it is half that pass's.
  std::optional<PassLock> held;
  if (mode != ImportMode::Fresh) {
    auto taken = PassLock::take(vault, wait_for_pass);
    if (!taken) return std::unexpected(std::move(taken.error()));
    held.emplace(std::move(*taken));
    request.pass_lock = &*held;
  }
  if (mode == ImportMode::Replace && !forced) {
    auto loaded = read_family_tree(vault);
    if (!loaded) return fail(loaded.error().display());
    if ((report.refused = replace_import_loss(vault_person_count(*loaded), tree))) return report;
  }

  request.media_source = std::make_shared<const MediaSource>(std::move(imported->media_source));
  std::optional<FamilyTree> base;
  if (mode == ImportMode::Merge) {
    auto loaded = read_family_tree(vault);
    if (!loaded) return fail(loaded.error().display());
    base = std::move(*loaded);
    // The merge brings persons, families and sources; the coordinates of
    // the file's places join the vault's so that the place steps see them.
    for (const auto& [place, coords] : tree.place_coords) base->place_coords.try_emplace(place, coords);
  }

  // The counters' numbers of the written tree are counted while its notes
  // are written.
  request.left_to_exit = left_to_exit;
  IdNumberMaxima numbers;
  request.beside_writing = [&numbers](const FamilyTree& written) { numbers = id_number_maxima(written); };
  // The counters at the numbers the written notes use, so that a vault
  // only ever read afterwards still has them right; set before the commit,
  // which holds them.
  request.before_commit = [&numbers, &vault, mode](const FamilyTree& written) {
    seed_vault_counters(vault, written, highest_place_note_number(vault), numbers);
    // A new vault holds only notes of the current format.
    if (mode == ImportMode::Fresh) stamp_counters_format_version(vault);
  };
  RewriteOpening* opened = opening ? &**opening : nullptr;
  auto rewritten = base ? rewrite_vault(*base, std::move(tree), request, progress, opened)
                        : rewrite_vault(tree, std::nullopt, request, progress, opened);
  if (!rewritten) return give_up(std::move(rewritten.error()));
  report.rewrite = std::move(*rewritten);
  if (left_to_exit) {
    // Moved out to be dropped: a moved graph is left with nothing to free.
    new FamilyTree(std::move(tree));
    if (base) new FamilyTree(std::move(*base));
  }
  return report;
}

}  // namespace corvane
