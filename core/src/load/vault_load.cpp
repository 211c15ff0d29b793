#include "load/vault_load.hpp"
#include "load/prefetch.hpp"

#include "vault/journal.hpp"

#include <algorithm>
#include <deque>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <variant>

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_group.h>

#include "files.hpp"
#include "logging.hpp"
#include "load/counter_seed.hpp"
#include "load/family_build.hpp"
#include "load/id_numbers.hpp"
#include "notes/note_parsers.hpp"
#include "notes/note_paths.hpp"
#include "load/partner_kinds.hpp"
#include "note_stem.hpp"
#include "load/refs.hpp"
#include "load/text_order.hpp"
#include "notes/title.hpp"
#include "notes/walk.hpp"
#include "text.hpp"
#include "vault/counters.hpp"
#include "vault/git.hpp"
#include "vault/validation.hpp"
#include "platform/file_ops.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// Whether `rel` is "<persons folder>/<stem>.md".
bool lies_at_default_person_path(std::string_view rel, std::string_view stem) {
  const std::string_view folder = kPersonsFolder;
  return rel.size() == folder.size() + 1 + stem.size() + 3 && rel.starts_with(folder) && rel[folder.size()] == '/' &&
         rel.substr(folder.size() + 1, stem.size()) == stem && rel.ends_with(".md");
}

}  // namespace

// The plain rule is vault_relative_slash_text(root, path) ==
// "<persons folder>/<stem>.md"; this tells the usual case from the texts as
// they are: a root that the relative path is cut from as it stands (not
// empty, no separator at its end) and a stem of ASCII without separators,
// which makes every component of the rest plain. Anything else is false,
// and the caller takes the plain rule's way.
bool lies_at_plain_default_person_path(std::string_view root, std::string_view path, std::string_view stem) {
  auto plain = [](char c) { return c != '/' && c != '\\' && static_cast<unsigned char>(c) < 0x80; };
  if (root.empty() || root.back() == '/' || root.back() == '\\' || stem.empty() ||
      !std::all_of(stem.begin(), stem.end(), plain))
    return false;
  if (path.size() <= root.size() || !path.starts_with(root) || path[root.size()] != '/') return false;
  return lies_at_default_person_path(path.substr(root.size() + 1), stem);
}

namespace {

constexpr const char* kVaultLoadLog = "corvane_core::markdown::reader";

// A map's bucket of `key` and its first entry, asked for before the key is
// put in: an insert reads both to find whether the key is there, and with
// the keys in no order of the map's each lies apart in memory. Only reads.
// The entry's hash, which the search compares first, is kept after its
// key and value (by the standard library's layout; a wrong guess fetches
// in vain and changes nothing).
template <class Map>
void fetch_bucket_of(const Map& map, const typename Map::key_type& key) {
  const auto bucket = map.bucket(key);
  auto first = map.begin(bucket);
  if (first == map.end(bucket)) return;
  const auto* entry = &*first;
  prefetch(entry);
  prefetch(reinterpret_cast<const char*>(entry) + sizeof(*entry));
}

bool text_is_blank_id(std::string_view s) { return text::trim(s).empty(); }



template <class Record>
struct KindEntry {
  std::string stem;
  std::string rel;
  Record record;
  std::optional<FileTime> modified;
};

template <class Record, class Parse>
std::vector<KindEntry<Record>> read_kind_folder(const fs::path& vault, std::string_view folder, Parse&& parse) {
  std::vector<KindEntry<Record>> entries;
  for (const auto& path : list_markdown_files(vault / folder)) {
    auto file = read_note_file(path);
    if (!file || file->too_large) continue;
    std::optional<Record> record = parse(file->text);
    if (!record) continue;
    auto rel = vault_relative_slash_path(vault, path);
    if (!rel) continue;
    entries.push_back({note_file_stem(path), std::move(*rel), std::move(*record), file->modified});
  }
  return entries;
}

// Notes not named after their id first, so that a note named after its id
// wins a duplicated id (the last one registered wins).
template <class Entry, class IdOf>
void named_after_id_last(std::vector<Entry>& entries, IdOf&& id_of) {
  std::stable_partition(entries.begin(), entries.end(),
                        [&](const Entry& e) { return e.stem != note_stem_from_id(id_of(e)); });
}

// What the read may change on disk: the counters' seed and the removal of
// stale temporary files; a read-only command changes nothing.
enum class ReadWrites : bool { No, Yes };

std::expected<FamilyTree, NoteReadError> read_tree(const fs::path& vault, VaultReadAnswers* answers, ReadWrites writes);

using SourceEntries = std::vector<KindEntry<Source>>;
using ResearchEntries = std::vector<KindEntry<ResearchNote>>;

SourceEntries read_source_entries(const fs::path& vault) {
  return read_kind_folder<Source>(vault, kSourcesFolder, parse_source_note);
}

ResearchEntries read_research_entries(const fs::path& vault) {
  return read_kind_folder<ResearchNote>(vault, kResearchFolder, parse_research_note);
}

void register_source_notes(SourceEntries entries, LoadMaps& maps) {
  named_after_id_last(entries, [](const KindEntry<Source>& e) -> const std::string& { return e.record.id; });
  for (auto& e : entries) {
    if (text_is_blank_id(e.record.id)) e.record.id = fmt::format("@S_{}@", e.stem);
    const std::string id = e.record.id;
    maps.id_paths[id].push_back(e.rel);
    record_source_note_path(maps.note_paths, id, e.stem, e.rel);
    if (e.modified) maps.source_mtimes.insert_or_assign(id, *e.modified);
    maps.source_stems.insert_or_assign(id, e.stem);
    maps.source_stem_index.insert_or_assign(e.stem, id);
    maps.sources.insert_or_assign(id, std::move(e.record));
  }
}

void register_research_notes(ResearchEntries entries, LoadMaps& maps, const StemTable& person_stems) {
  for (auto& e : entries) {
    if (text_is_blank_id(e.record.id)) e.record.id = fmt::format("@Q_{}@", e.stem);
    if (text_is_blank_id(e.record.title)) e.record.title = e.stem;
  }
  named_after_id_last(entries, [](const KindEntry<ResearchNote>& e) -> const std::string& { return e.record.id; });
  for (auto& e : entries) {
    const std::string id = e.record.id;
    maps.id_paths[id].push_back(e.rel);
    record_research_note_path(maps.note_paths, id, e.stem, e.rel);
    maps.research_stems.insert_or_assign(id, e.stem);
    resolve_research_note_links(e.record, person_stems, maps.sources, maps.source_stem_index);
    if (e.modified) maps.research_mtimes.insert_or_assign(id, *e.modified);
    maps.research_notes.insert_or_assign(id, std::move(e.record));
  }
}

}  // namespace

void read_source_notes(const fs::path& vault, LoadMaps& maps) { register_source_notes(read_source_entries(vault), maps); }

void read_research_notes(const fs::path& vault, LoadMaps& maps, const StemTable& person_stems) {
  register_research_notes(read_research_entries(vault), maps, person_stems);
}

std::expected<FamilyTree, NoteReadError> read_family_tree(const fs::path& vault) {
  return read_tree(vault, nullptr, ReadWrites::Yes);
}

std::expected<FamilyTree, NoteReadError> read_family_tree(const fs::path& vault, VaultReadAnswers& answers) {
  return read_tree(vault, &answers, ReadWrites::Yes);
}

std::expected<FamilyTree, NoteReadError> read_family_tree_read_only(const fs::path& vault) {
  return read_tree(vault, nullptr, ReadWrites::No);
}

std::expected<FamilyTree, NoteReadError> read_family_tree_read_only(const fs::path& vault, VaultReadAnswers& answers) {
  return read_tree(vault, &answers, ReadWrites::No);
}

namespace {

// The migration question, asked of each note as the parse reads it. A note
// the parse does not hand over as text (too large, gone meanwhile) is read
// again on its own afterwards, so the answer covers every listed note.
class MigrationLook {
 public:
  explicit MigrationLook(const fs::path& vault) : vault_(vault) {}

  NotePathTextVisitor visitor() {
    return [this](std::string_view path, std::string_view text) {
      if (found_.load(std::memory_order_relaxed)) return;
      if (!note_text_awaits_migration(vault_, path, text)) return;
      // A person note renamed outside is told from an old-format one by the
      // links of the whole vault, asked of it once at the end.
      if (awaiting_note_may_be_renamed_person(text))
        misnamed_person_.store(true, std::memory_order_relaxed);
      else
        found_.store(true, std::memory_order_relaxed);
    };
  }

  bool answer(const WalkedNotes& notes) {
    if (found_.load()) return true;
    if (misnamed_person_.load()) return vault_needs_migration(vault_);
    for (std::size_t i = 0; i < notes.paths.size(); ++i) {
      if (notes.shown[i]) continue;
      const fs::path path = notes.paths.path(i);
      auto bytes = platform::read_file_bytes(path);
      if (!bytes || !note_awaits_migration(vault_, path, *bytes)) continue;
      return !awaiting_note_may_be_renamed_person(*bytes) || vault_needs_migration(vault_);
    }
    return false;
  }

 private:
  const fs::path& vault_;
  std::atomic<bool> found_{false};
  std::atomic<bool> misnamed_person_{false};
};

// The files' times of VaultReadAnswers::take_file_times, from a walk that
// looked at them: the files it did not read by their times, the folders it
// did not enter by a look of their own (the backup copies' left out).
VaultFileTimes walked_file_times(const WalkLeftovers& leftovers) {
  VaultFileTimes times;
  times.listed = leftovers.times_looked;
  times.any_file = leftovers.any_other_file;
  if (leftovers.newest_other) take_file_time(times, *leftovers.newest_other);
  for (const fs::path& folder : leftovers.skipped_folders) {
    if (!times.listed) break;
    if (folder.filename() == vault_backup_folder_name()) continue;
    const VaultFileTimes part = vault_file_times(folder);
    if (!part.listed) return VaultFileTimes{};
    times.any_file = times.any_file || part.any_file;
    if (part.newest) take_file_time(times, static_cast<std::int64_t>(*part.newest));
  }
  if (!times.listed) return VaultFileTimes{};
  return times;
}

// The notes with the times their reads found, into `answers`, and their
// times into the files' times. A link is left out, as the look at the
// files' times passes over links.
void take_note_times(const WalkLeftovers& leftovers, const WalkedNotes& walked, VaultFileTimes times,
                     VaultReadAnswers& answers) {
  std::unordered_set<std::string_view> links(leftovers.note_links.begin(), leftovers.note_links.end());
  NoteTimeList& notes = answers.note_times;
  notes = NoteTimeList{};
  notes.paths.reserve(walked.paths.size(), walked.paths.text_bytes());
  notes.modified.reserve(walked.paths.size());
  for (std::size_t i = 0; i < walked.paths.size() && i < walked.modified.size(); ++i) {
    const std::optional<FileTime>& modified = walked.modified[i];
    if (!modified) continue;
    const std::string_view path = walked.paths.text(i);
    if (!links.empty() && links.contains(path)) continue;
    notes.paths.push_back(path);
    notes.modified.push_back(*modified);
    if (!times.listed) continue;
    times.any_file = true;
    take_file_time(times, std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(*modified))
                              .time_since_epoch()
                              .count());
  }
  answers.file_times = times;
}

std::expected<FamilyTree, NoteReadError> read_tree(const fs::path& vault, VaultReadAnswers* answers,
                                                   ReadWrites writes) {
  // A pass cut off half way is completed or undone first, even for a
  // command that only reads: the vault read is then either the old one or
  // the new one, never the mix.
  auto recovered = recover_unfinished_pass(vault);
  if (answers) answers->recovered = std::move(recovered);
  // 1. Walk and 2. parse. The temporary files left by killed writes go too:
  // the walk lists those in the folders it reads, and only the folders it
  // does not enter are listed again for them.
  std::vector<fs::path> special;  // never opened: listed as unreadable
  WalkLeftovers leftovers;
  const bool take_times = answers && answers->take_file_times && writes == ReadWrites::Yes;
  leftovers.times = take_times;
  VaultFileTimes file_times;
  bool looked_told = false;
  auto tell_looked = [&] {
    if (looked_told || !answers->files_looked_at) return;
    looked_told = true;
    answers->files_looked_at();
  };
  if (take_times)
    leftovers.walked = [&] {
      file_times = walked_file_times(leftovers);
      tell_looked();
    };
  std::optional<MigrationLook> migration;
  if (answers) migration.emplace(vault);
  // The walk lists one folder at a time on one thread: the notes of the
  // other kinds, and the place notes' numbers for the counters, are read
  // beside it.
  SourceEntries source_entries;
  ResearchEntries research_entries;
  std::uint64_t place_note_number = 0;  // for the counters
  auto walked = walk_and_parse_person_notes(
      vault, special, writes == ReadWrites::Yes ? &leftovers : nullptr,
      migration ? migration->visitor() : NotePathTextVisitor(), [&] {
        source_entries = read_source_entries(vault);
        research_entries = read_research_entries(vault);
        if (writes == ReadWrites::Yes) place_note_number = highest_place_note_number(vault);
      });
  if (take_times) tell_looked();  // a walk that failed: nothing more is looked at
  const bool listed = walked || !walked.error().in_walk;
  if (writes == ReadWrites::Yes) {
    if (!listed) {
      remove_stale_temp_files(vault);
    } else {
      for (const fs::path& file : leftovers.temp_files) remove_temp_file_if_stale(file);
      for (const fs::path& folder : leftovers.skipped_folders) remove_stale_temp_files(folder);
    }
  }
  if (!walked) return std::unexpected(std::move(walked.error().error));
  if (take_times) take_note_times(leftovers, *walked, file_times, *answers);
  NotePathList& paths = walked->paths;
  if (migration) answers->needs_migration = migration->answer(*walked);
  std::vector<PersonNoteOutcome>& outcomes = walked->outcomes;

  FamilyTree tree = FamilyTree::new_empty();

  // 3. Unreadable notes; 4. person note entries.
  struct PersonEntry {
    // None for a note at its default path (at_default): most notes, whose
    // path is made again from the stem where it is needed. One pointer in
    // the entry while none.
    OptionalText rel;
    std::unique_ptr<ParsedPersonNote> note;
    // The person's own id, where its map node keeps it: the node's person
    // stays put wherever the node goes, and a note that lost its id keeps
    // its node to the end of the load.
    const std::string* id = nullptr;
    // Taken from the note before its person moves out of it.
    std::string stem;
    std::optional<FileTime> modified;
    bool named_apart = false;  // the stem is not the id's stem
    // Named after its id, in the persons' folder: its path is never
    // recorded. As `!named_apart && lies_at_default_person_path(rel, stem)`.
    bool at_default = false;
  };
  auto rel_of = [](const PersonEntry& e) {
    return e.at_default ? fmt::format("{}/{}.md", kPersonsFolder, e.stem) : *e.rel;
  };
  // The person notes' places among the outcomes; the others are few.
  std::vector<std::uint32_t> person_outcomes;
  person_outcomes.reserve(outcomes.size());
  for (std::size_t i = 0; i < outcomes.size(); ++i)
    if (std::holds_alternative<std::unique_ptr<ParsedPersonNote>>(outcomes[i]))
      person_outcomes.push_back(static_cast<std::uint32_t>(i));
  // Each person note's entry is its own: made on the pool, in note order.
  // A note without a relative path is left out (its entry keeps no note).
  std::vector<PersonEntry> entries(person_outcomes.size());
  std::atomic<bool> any_left_out{false};
  oneapi::tbb::parallel_for(std::size_t{0}, person_outcomes.size(), [&](std::size_t k) {
    const std::size_t i = person_outcomes[k];
    auto& note = std::get<std::unique_ptr<ParsedPersonNote>>(outcomes[i]);
    // The id's stem is made again where the note paths need it: kept here,
    // it would be one more text per person through the families.
    const bool named_apart = !is_stem_of_id(note->stem, note->person.id);
    const bool at_default =
        !named_apart && lies_at_plain_default_person_path(vault.native(), paths.text(i), note->stem);
    std::optional<std::string> rel;
    if (!at_default) {
      rel = vault_relative_slash_text(vault, paths.text(i));
      if (!rel) {
        any_left_out.store(true, std::memory_order_relaxed);
        return;
      }
    }
    PersonEntry& e = entries[k];
    e.at_default = at_default || (!named_apart && lies_at_default_person_path(*rel, note->stem));
    if (!e.at_default) e.rel = std::move(*rel);
    e.note = std::move(note);
    e.id = &e.note->person.id;
    e.stem = std::move(e.note->stem);
    e.modified = e.note->modified;
    e.named_apart = named_apart;
  });
  if (any_left_out.load()) std::erase_if(entries, [](const PersonEntry& e) { return !e.note; });
  std::vector<std::uint32_t>().swap(person_outcomes);
  // Mostly every note is named after its id and nothing moves.
  auto named_apart = [](const PersonEntry& e) { return e.named_apart; };
  if (!std::is_partitioned(entries.begin(), entries.end(), named_apart))
    std::stable_partition(entries.begin(), entries.end(), named_apart);

  // 5. Register.
  LoadMaps maps;
  const std::size_t count = entries.size();
  // The id stems of the notes named apart from their ids, for the table
  // below (which may keep views into them).
  std::deque<std::string> apart_id_stems;
  std::optional<StemTable> stems_made;  // views into the entries, for the links, participants and research notes
  std::vector<std::uint32_t> by_id;  // entries by id, then in note order
  std::vector<char> repeats;         // by_id[k]'s id is by_id[k - 1]'s
  // 7. Links, with the persons' map nodes keyed: their records, one per
  // winning note (usually one per note; made again below when some id has
  // several).
  using PersonNode = decltype(tree.persons)::node_type;
  std::vector<PersonNode> nodes;
  std::vector<Person*> persons_by_id;
  // Their parents point at the persons' ids (through the stem table).
  std::vector<FamilyLinks> resolved;
  // Each person's title candidates are made while placing too, while the
  // person is at hand: a pass of its own would fetch every person from
  // memory again.
  std::optional<PackedTitleCandidates> titles_made;
  auto make_person_records = [&](std::size_t persons) {
    nodes.resize(persons);
    persons_by_id.resize(persons);
    resolved.resize(persons);
    titles_made.emplace(persons);
  };
  // What the links need now: the stem table and the order by id, each made
  // by its own task, and the records the links go into (tens of megabytes
  // touched for the first time: set up beside the other two rather than
  // after them), all beside the listing of the other notes' problems. The
  // other tables of the notes, the stem index among them, are made beside
  // the families (below), where the pool has time to spare.
  oneapi::tbb::task_group first;
  first.run([&] {
    stems_made.emplace(count);
    for (const auto& e : entries) stems_made->insert_or_assign(e.stem, *e.id);
    // A note renamed outside is still found by its id, as a note named
    // after it is, unless another note's file name holds that stem.
    for (const auto& e : entries) {
      if (!e.named_apart) break;  // they come first
      std::string id_stem = note_stem_from_id(*e.id);
      if (id_stem.empty() || stems_made->find(id_stem)) continue;
      stems_made->insert_or_assign(apart_id_stems.emplace_back(std::move(id_stem)), *e.id);
    }
  });
  first.run([&] {
    std::vector<const std::string*> ids(count);
    for (std::size_t i = 0; i < count; ++i) ids[i] = entries[i].id;
    by_id = text_order(ids, repeats);
  });
  first.run([&] { make_person_records(count); });
  // Meanwhile the other notes' problems, on this thread: they read only the
  // parse's outcomes and paths, which the tasks do not.
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (NoteProblem* problem = broken_note(outcomes[i])) {
      if (auto rel = vault_relative_slash_text(vault, paths.text(i))) problem->rel = std::move(*rel);
      tree.unreadable_notes.push_back(std::move(*problem));
    } else if (const NotAPersonNote* other = not_a_person_note(outcomes[i])) {
      // A note of a kind folder that no reader takes is listed, not lost.
      if (auto rel = vault_relative_slash_text(vault, paths.text(i)))
        if (auto problem = kind_folder_problem(*rel, *other)) tree.unreadable_notes.push_back(std::move(*problem));
    }
  }
  migration.reset();
  paths.clear();  // what follows needs only the relative paths
  // Emptied with their room: a cleared vector would hold it to the end.
  std::vector<PersonNoteOutcome>().swap(outcomes);
  for (const fs::path& path : special) {
    NoteProblem problem;
    problem.rel = vault_relative_slash_path(vault, path).value_or(path_component_text(path.filename()));
    problem.reason = special_file_reason(path);
    tree.unreadable_notes.push_back(std::move(problem));
  }
  std::stable_sort(tree.unreadable_notes.begin(), tree.unreadable_notes.end(),
                   [](const NoteProblem& a, const NoteProblem& b) { return a.rel < b.rel; });
  first.wait();
  const StemTable& stem_table = *stems_made;
  // The last note of an id wins it; the winners in id order. The first note
  // of an id gives the id its place in the order the persons enter the map.
  std::vector<std::uint32_t> winners;
  winners.reserve(count);
  std::vector<std::uint32_t> winner_at_first(count, UINT32_MAX);  // note index -> winner rank
  // The notes of ids that more than one note holds, and which winners'
  // ids those are: only these ids need their paths listed for the
  // duplicates (beside the ids sources and research notes share).
  std::vector<std::uint32_t> repeated;
  std::vector<bool> winner_repeated;
  for (std::size_t k = 0, run = 0; k < count; ++k) {
    if (k + 1 < count && repeats[k + 1]) continue;
    if (k > run) {
      winner_repeated.resize(winners.size() + 1);
      winner_repeated[winners.size()] = true;
      for (std::size_t j = run; j <= k; ++j) repeated.push_back(by_id[j]);
    }
    winner_at_first[by_id[run]] = static_cast<std::uint32_t>(winners.size());
    winners.push_back(by_id[k]);
    run = k + 1;
  }
  std::vector<std::uint32_t>().swap(by_id);
  std::vector<char>().swap(repeats);

  if (winners.size() != count) make_person_records(winners.size());
  PackedTitleCandidates& titles = *titles_made;
  // Each person's links resolve on their own: on the pool. The nodes then
  // enter tree.persons in the order of their ids' first notes, the order
  // the map had them before.
  auto place = [&](std::size_t r) {
    PersonEntry& e = entries[winners[r]];
    // The parse made the person inside its map node: keyed here, not moved.
    nodes[r] = std::move(e.note->node);
    nodes[r].key() = *e.id;
    Person& person = nodes[r].mapped();
    LoadPersonLinks links = resolve_family_links_through_table(std::move(e.note->links), stem_table);
    // Families need only the resolved part. Most persons have no other:
    // an empty one is handed over only to take the place of one there.
    if (!links.unresolved.empty() || person.unresolved_links_if_any())
      person.set_unresolved_links(std::move(links.unresolved));
    // Its relations and events name persons by stem: the ids are found now,
    // while the person is at hand (nothing before the shared events reads them).
    resolve_person_event_participants(person, stem_table);
    resolved[r] = std::move(links.family);
    persons_by_id[r] = &person;
    e.note.reset();  // done with (its node has gone to the map)
  };
  using Range = oneapi::tbb::blocked_range<std::size_t>;
  oneapi::tbb::parallel_for(Range(0, winners.size()), [&](const Range& range) {
    PackedTitleCandidates::RangeFill fill(titles, range.begin());
    for (std::size_t r = range.begin(); r != range.end(); ++r) {
      place(r);
      fill.add(r, *persons_by_id[r]);
    }
  });

  // 6. Aliases equal to titles; the note titles and times; 10. the note
  // paths and the sources; 8. families, their events' participants and their
  // citations; the persons' map. The title pass reads only names, births and
  // deaths and writes only aliases, which the families never touch; the
  // tables stand apart. The families reach the persons through their
  // pointers only, so the persons enter their map meanwhile: the map's links
  // are no part of a person. The families' pass is the longest: the others
  // are tasks of their own, so that a thread done with one takes the next or
  // a share of the families' parallel steps. The families need the sources
  // (each family's citations are tied to them as it is made, while its
  // records are at hand): those are registered on this thread first, while
  // the tasks start.
  oneapi::tbb::task_group beside;
  beside.run([&] {
    drop_aliases_equal_to_titles(persons_by_id, titles);
    titles.release();  // freed here, beside the families
  });
  beside.run([&] {
    // Both tables in one visit: each id is fetched from its person once.
    tree.note_titles.reserve(count);
    tree.person_mtimes.reserve(count);
    // The ids sixteen notes ahead are fetched, then the buckets of those
    // eight ahead (the tables' buckets are apart from one another too).
    for (std::size_t i = 0; i < count; ++i) {
      if (i + 16 < count) prefetch(entries[i + 16].id);
      if (i + 8 < count) {
        fetch_bucket_of(tree.note_titles, *entries[i + 8].id);
        fetch_bucket_of(tree.person_mtimes, *entries[i + 8].id);
      }
      const PersonEntry& e = entries[i];
      tree.note_titles.insert_or_assign(*e.id, e.stem);
      if (e.modified) tree.person_mtimes.insert_or_assign(*e.id, *e.modified);
    }
  });
  // The winners are in id order: where each lands in the map gives the
  // persons' id order, for a caller that would otherwise sort them again.
  std::vector<const std::pair<const std::string, Person>*> placed_in_id_order;
  if (answers) placed_in_id_order.assign(nodes.size(), nullptr);
  beside.run([&] {
    tree.persons.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      // As the tables' visit: keys sixteen ahead, buckets eight ahead.
      if (k + 16 < count && winner_at_first[k + 16] != UINT32_MAX) prefetch(&nodes[winner_at_first[k + 16]].key());
      if (k + 8 < count && winner_at_first[k + 8] != UINT32_MAX)
        fetch_bucket_of(tree.persons, nodes[winner_at_first[k + 8]].key());
      if (const std::uint32_t r = winner_at_first[k]; r != UINT32_MAX) {
        auto placed = tree.persons.insert(std::move(nodes[r]));
        if (!placed_in_id_order.empty()) placed_in_id_order[r] = &*placed.position;
      }
    }
    std::vector<PersonNode>().swap(nodes);
    std::vector<std::uint32_t>().swap(winner_at_first);
  });
  // Which notes' paths are recorded is a question of each note's own: on
  // the pool first, so that only the recorded ones touch the table.
  std::vector<char> recorded(count);
  oneapi::tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) {
    const PersonEntry& e = entries[i];
    // The usual note, named after its id in the persons' folder, lies at
    // its default path, which is never recorded.
    if (e.at_default) return;
    recorded[i] = is_recorded_person_note_path(*e.id, *e.rel);
  });
  // As record_person_note_path for each note in turn: a note not recorded
  // takes out what an earlier note of its id put in.
  for (std::size_t i = 0; i < count; ++i) {
    if (recorded[i])
      maps.note_paths.insert_or_assign(*entries[i].id, *entries[i].rel);
    else if (!maps.note_paths.empty())
      maps.note_paths.erase(*entries[i].id);
  }
  for (std::uint32_t i : repeated) maps.id_paths[*entries[i].id].push_back(rel_of(entries[i]));
  register_source_notes(std::move(source_entries), maps);
  // 11. Citations, the families' part: with each family as it is made;
  // their numbers for the counters are counted in the same visit.
  IdNumberMaxima record_numbers;
  {
    FamilyFinisher finisher(maps.sources, maps.source_stem_index, stem_table, writes == ReadWrites::Yes);
    PersonLinksById links(persons_by_id.size());
    for (std::size_t r = 0; r < persons_by_id.size(); ++r) links[r] = {&persons_by_id[r]->id, &resolved[r]};
    tree.families = build_families_from_links(links, persons_by_id, nullptr, [&](Family& f) { finisher.finish(f); });
    record_numbers = finisher.maxima();
  }
  beside.wait();
  take_parent_kinds(persons_by_id, tree.families, stem_table);
  if (answers) {
    const bool whole = placed_in_id_order.size() == tree.persons.size() &&
                       std::find(placed_in_id_order.begin(), placed_in_id_order.end(), nullptr) == placed_in_id_order.end();
    answers->persons_in_id_order = whole ? std::move(placed_in_id_order) : decltype(placed_in_id_order){};
  }
  // 9. Shared events, through the persons' map.
  drop_shared_event_copies(persons_by_id, tree.persons);

  // 11. Citations, the persons' part; 12. research notes.
  // The research notes change only their own tables: read beside the
  // citations, which change only the persons.
  // The persons are as the load leaves them once their citations are
  // resolved: their numbers for the counters are counted in the same visit.
  oneapi::tbb::parallel_invoke(
      [&] {
        const std::span<Family* const> done;  // the families' citations are resolved
        if (writes == ReadWrites::Yes)
          join_id_maxima(record_numbers, resolve_all_citation_targets_counting(persons_by_id, done, maps.sources,
                                                                               maps.source_stem_index));
        else
          resolve_all_citation_targets(persons_by_id, done, maps.sources, maps.source_stem_index);
      },
      [&] { register_research_notes(std::move(research_entries), maps, stem_table); });

  // 13. Assemble.
  tree.sources = std::move(maps.sources);
  tree.source_mtimes = std::move(maps.source_mtimes);
  tree.research_notes = std::move(maps.research_notes);
  tree.research_mtimes = std::move(maps.research_mtimes);
  tree.source_stems = std::move(maps.source_stems);
  tree.research_stems = std::move(maps.research_stems);
  tree.note_paths = std::move(maps.note_paths);
  // An id a source or research note shares with a person held by one note
  // alone: that note's path too.
  for (auto& [id, list] : maps.id_paths) {
    auto at = std::lower_bound(winners.begin(), winners.end(), id,
                               [&](std::uint32_t w, const std::string& text) { return *entries[w].id < text; });
    if (at == winners.end() || *entries[*at].id != id) continue;
    const auto rank = static_cast<std::size_t>(at - winners.begin());
    if (rank >= winner_repeated.size() || !winner_repeated[rank]) list.push_back(rel_of(entries[*at]));
  }
  for (auto& [id, list] : maps.id_paths) {
    if (list.size() < 2) continue;
    std::sort(list.begin(), list.end());
    tree.duplicate_notes.emplace(id, std::move(list));
  }

  // 14. Counters, beside the freeing of the parsed notes that lost their id
  // to a later note and of the resolved links. Those go last: freed any
  // earlier, they would slow the allocations of the passes above (and the
  // links, freed beside the families, would hold the families up).
  if (answers && answers->before_writes) answers->before_writes();
  oneapi::tbb::parallel_invoke(
      [&] {
        oneapi::tbb::parallel_for(std::size_t{0}, entries.size(), [&](std::size_t i) {
          entries[i].note.reset();
          if (i < resolved.size()) resolved[i] = {};
        });
        entries.clear();
        resolved.clear();
      },
      [&] {
        if (writes == ReadWrites::Yes) seed_vault_counters(vault, tree, place_note_number, record_numbers);
      });
  // 15. The vault the counters belong to.
  tree.counters_vault = vault;
  return tree;
}

}  // namespace

}  // namespace corvane
