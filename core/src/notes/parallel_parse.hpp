#pragma once
// Reading and parsing every note of a vault on the data-parallel pool,
// keeping the person notes.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "notes/note_file.hpp"
#include "notes/person_links.hpp"
#include "notes/walk.hpp"
#include "yaml/yaml.hpp"
#include "model/records.hpp"

namespace corvane {

// Notes above this size are reported as unreadable instead of being read.
inline constexpr std::uint64_t kMaxNoteBytes = 8u * 1024u * 1024u;

// The person is made inside a node of the persons map, so that the load
// hands the node to the map as it is (setting its key) instead of moving a
// large record into a second allocation.
struct ParsedPersonNote {
  using PersonNode = decltype(FamilyTree::persons)::node_type;

  ParsedPersonNote();
  ParsedPersonNote(const ParsedPersonNote&) = delete;
  ParsedPersonNote& operator=(const ParsedPersonNote&) = delete;

  std::string stem;
  PersonNode node;  // keyed "" until the load keys it by the person's id
  Person& person;   // node.mapped(): stays valid wherever the node goes
  RelationEntries links;
  std::optional<FileTime> modified;
};

// A note that is not a person note: the kind its `type` names (Other when
// it has no front matter or no known `type`) and why it is not read as a
// note of that kind (for Other: of any kind), when something is known
// against it. Source, research and place notes are checked against their
// records here, so that the load can tell which notes of its kind folders
// no reader takes.
struct NotAPersonNote {
  NoteKind kind = NoteKind::Other;
  std::optional<NoteProblem> problem;
  bool operator==(const NotAPersonNote&) const = default;
};

// Broken (a NoteProblem), parsed, or not a person note. A file that cannot
// be read for a fault of its own (a link to nothing, not UTF-8 text) is a
// broken note; any other failure to read it is an error of the whole parse.
// Each is held apart: a load makes an outcome for every note, nearly all
// of them person notes, and a report or record held in place made each
// outcome six times its size.
using PersonNoteOutcome =
    std::variant<std::unique_ptr<NoteProblem>, std::unique_ptr<ParsedPersonNote>, std::unique_ptr<NotAPersonNote>>;

// A broken note's report, and a note's that is not a person note; null
// for any other outcome.
inline NoteProblem* broken_note(PersonNoteOutcome& outcome) {
  auto* p = std::get_if<std::unique_ptr<NoteProblem>>(&outcome);
  return p ? p->get() : nullptr;
}
inline const NoteProblem* broken_note(const PersonNoteOutcome& outcome) {
  auto* p = std::get_if<std::unique_ptr<NoteProblem>>(&outcome);
  return p ? p->get() : nullptr;
}
inline const NotAPersonNote* not_a_person_note(const PersonNoteOutcome& outcome) {
  auto* p = std::get_if<std::unique_ptr<NotAPersonNote>>(&outcome);
  return p ? p->get() : nullptr;
}

// The outcome of one file, or its read error.
std::expected<PersonNoteOutcome, NoteReadError> parse_person_note_file(const std::filesystem::path& path);

// The outcome of one note text already in memory (`path` names it in
// reports and gives the stem).
PersonNoteOutcome parse_person_note_text(const std::filesystem::path& path, std::string_view text,
                                         std::optional<FileTime> modified = std::nullopt);

// The report of a note under a kind folder of the vault ("Persons",
// "Sources", "Research", "Places", by the first component of `rel`) that is
// not read as a note of that kind; nothing for a note read as that kind and
// for notes elsewhere.
std::optional<NoteProblem> kind_folder_problem(std::string_view rel, const NotAPersonNote& note);

// One outcome per path, in list order whatever the number of workers; or
// the first read error met (not a fault of one note's own), in which case
// no outcome is kept.
std::expected<std::vector<PersonNoteOutcome>, NoteReadError> parse_person_notes_parallel(
    const std::vector<std::filesystem::path>& paths);

// Called with a note's list index and whole text, on the worker that read
// it, before the note is parsed: a pass that needs every note's text takes
// it here instead of reading the vault again. Called for every note read
// as text (not for one too large or that cannot be read); must be safe to
// call from several workers at once.
using NoteTextVisitor = std::function<void(std::size_t index, std::string_view text)>;
std::expected<std::vector<PersonNoteOutcome>, NoteReadError> parse_person_notes_parallel(
    const std::vector<std::filesystem::path>& paths, const NoteTextVisitor& visit);
// The same over a load's text list of paths.
std::expected<std::vector<PersonNoteOutcome>, NoteReadError> parse_person_notes_parallel(const NotePathList& paths,
                                                                                       const NoteTextVisitor& visit);

// Called with a note's path text and whole text, as NoteTextVisitor is.
using NotePathTextVisitor = std::function<void(std::string_view path, std::string_view text)>;

// The notes of a walk and their outcomes, both in path order.
struct WalkedNotes {
  NotePathList paths;
  std::vector<PersonNoteOutcome> outcomes;
  // With a visitor: whether it was given the note's text (one per path).
  std::vector<char> shown;
  // How many of the notes were read while the walk went on.
  std::size_t read_ahead = 0;
  // With WalkLeftovers::times: each note's modification time as its read
  // found it (one per path; none when the file could not be looked at).
  std::vector<std::optional<FileTime>> modified;
};

// Why a walk and parse failed: the walk's error (as NoteReadError Io, and
// `in_walk` set) wins over the parse's first read error.
struct WalkParseFailure {
  NoteReadError error;
  bool in_walk = false;
};

// list_note_paths_checked and parse_person_notes_parallel over its list in
// one: the same paths, special entries, leftovers and outcomes. `beside`
// runs on the pool while the walk lists the notes; then that worker reads
// the notes listed so far, so that it does not wait for the walk's end.
std::expected<WalkedNotes, WalkParseFailure> walk_and_parse_person_notes(const std::filesystem::path& folder,
                                                                      std::vector<std::filesystem::path>& special,
                                                                      WalkLeftovers* leftovers,
                                                                      const NotePathTextVisitor& visit,
                                                                      const std::function<void()>& beside = {});

// The report of a broken note: line in the note file (the opening "---"
// counted), the path with "/" separators, and the reader's text.
NoteProblem yaml_error_report(const std::filesystem::path& path, std::string_view block, const yaml::Error& error);
// The same for an error known only by its display text.
NoteProblem yaml_error_report(const std::filesystem::path& path, std::string_view block, std::string_view message);

// The file name without its extension; empty when that is not valid text.
std::string note_file_stem(const std::filesystem::path& path);

// The whole file as text: at most `kMaxNoteBytes`, valid UTF-8, a regular
// file. A file that is too large gives `too_large` instead of an error.
struct NoteFileText {
  std::string text;
  bool too_large = false;
  std::uint64_t size = 0;
  // The last-write time, as std::filesystem::last_write_time gives it.
  std::optional<FileTime> modified;
};
std::expected<NoteFileText, NoteReadError> read_note_file(const std::filesystem::path& path);

}  // namespace corvane
