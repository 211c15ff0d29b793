#pragma once
// Reading back one note that changed on disk: the person, source or research
// record it holds, as the vault load would have given it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "model/records.hpp"
#include "notes/note_errors.hpp"

namespace corvane {

// A freshly parsed person, source or research note. Handed around by shared
// pointer, so that a record sent between threads stays small.
struct ChangedNote {
  std::variant<Person, Source, ResearchNote> record;
};
using ChangedNotePtr = std::shared_ptr<const ChangedNote>;

// The note at `path`; a null pointer when it is not a person, source or
// research note that this reading accepts (no front matter, no readable
// type, another kind, a source or research note that does not parse); an
// error when the file cannot be read as text or a person note's front matter
// is not a valid person record. Only reads the file.
std::expected<ChangedNotePtr, NoteReadError> read_changed_note(const std::filesystem::path& path);

// The facts of each numbered union that the person note at `path` lists
// under `marriages` and `remarriages`, as the vault load reads them (by
// union number); nothing when the file is no person note that reads.
std::optional<std::map<std::uint64_t, std::vector<Event>>> read_note_union_facts(const std::filesystem::path& path);

}  // namespace corvane
