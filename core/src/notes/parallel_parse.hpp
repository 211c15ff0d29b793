#pragma once
// Reading and parsing every note of a vault on the data-parallel pool,
// keeping the person notes.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "notes/note_file.hpp"
#include "notes/person_links.hpp"
#include "yaml/yaml.hpp"
#include "model/records.hpp"

namespace corvane {

// Notes above this size are reported as unreadable instead of being read.
inline constexpr std::uint64_t kMaxNoteBytes = 8u * 1024u * 1024u;

struct ParsedPersonNote {
  std::string stem;
  Person person;
  RelationEntries links;
  std::optional<FileTime> modified;
};

struct NotAPersonNote {
  bool operator==(const NotAPersonNote&) const = default;
};

// Broken (a NoteProblem), parsed, or not a person note. A note that cannot
// be read at all is an error of the whole parse instead.
using PersonNoteOutcome = std::variant<NoteProblem, std::unique_ptr<ParsedPersonNote>, NotAPersonNote>;

// The outcome of one file, or its read error.
std::expected<PersonNoteOutcome, NoteReadError> parse_person_note_file(const std::filesystem::path& path);

// The outcome of one note text already in memory (`path` names it in
// reports and gives the stem).
PersonNoteOutcome parse_person_note_text(const std::filesystem::path& path, std::string_view text,
                                         std::optional<FileTime> modified = std::nullopt);

// One outcome per path, in list order whatever the number of workers; or
// the first read error met, in which case no outcome is kept.
std::expected<std::vector<PersonNoteOutcome>, NoteReadError> parse_person_notes_parallel(
    const std::vector<std::filesystem::path>& paths);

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
