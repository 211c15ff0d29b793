#pragma once
// Writing every note of a loaded vault back to disk, and the stamps with
// which the program records its own writes.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/note_errors.hpp"
#include "notes/titles.hpp"
#include "model/records.hpp"
#include "result.hpp"

namespace corvane {

// Sources, then persons, then research notes; each note is written only
// when its bytes change (atomically, without a flush). Stops at the first
// failure and returns it.
std::expected<void, NoteWriteError> write_all_notes(const FamilyTree& tree, const std::filesystem::path& vault);
// The same where the caller knows which notes do not exist yet (paths
// relative to the vault, sorted) and its pass journal lists them among the
// files it creates: those are written without reading what is there first,
// a look-up less in a large folder for each, each created in place
// (AtomicWriteMode::NewInJournaledPass), or by `write_new` when given.
// Each of those notes, once written, is handed with its bytes to
// `on_written` if given. `titles`, when given, are the persons' titles as
// assign_person_note_titles gives them for `tree.persons` (worked out
// beforehand by a caller with time to spare), else they are worked out here.
using WrittenNoteSink = std::function<void(const std::filesystem::path&, std::string_view)>;
using NewNoteWrite = std::function<Status(const std::filesystem::path&, std::string_view)>;
std::expected<void, NoteWriteError> write_all_notes(const FamilyTree& tree, const std::filesystem::path& vault,
                                                    const std::vector<std::string>& known_new,
                                                    const WrittenNoteSink& on_written = {},
                                                    const NewNoteWrite& write_new = {},
                                                    const TitleMap* titles = nullptr);

// Record "now" as the modification time of a note the program just wrote.
void touch_person_mtime(FamilyTree& tree, const std::string& id);
void touch_source_mtime(FamilyTree& tree, const std::string& id);
void touch_research_mtime(FamilyTree& tree, const std::string& id);

}  // namespace corvane
