#pragma once
// Writing every note of a loaded vault back to disk, and the stamps with
// which the program records its own writes.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "notes/note_errors.hpp"
#include "model/records.hpp"

namespace corvane {

class GitBlobStream;

// Sources, then persons, then research notes; each note is written only
// when its bytes change (atomically, without a flush). Stops at the first
// failure and returns it.
std::expected<void, NoteWriteError> write_all_notes(const FamilyTree& tree, const std::filesystem::path& vault);
// The same where the caller knows which notes do not exist yet (paths
// relative to the vault, sorted): those are written without reading what
// is there first, a look-up less in a large folder for each. With `blobs`,
// each of those notes' bytes also go into that stream as they are written.
std::expected<void, NoteWriteError> write_all_notes(const FamilyTree& tree, const std::filesystem::path& vault,
                                                    const std::vector<std::string>& known_new,
                                                    GitBlobStream* blobs = nullptr);

// Record "now" as the modification time of a note the program just wrote.
void touch_person_mtime(FamilyTree& tree, const std::string& id);
void touch_source_mtime(FamilyTree& tree, const std::string& id);
void touch_research_mtime(FamilyTree& tree, const std::string& id);

}  // namespace corvane
