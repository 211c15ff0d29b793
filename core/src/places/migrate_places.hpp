#pragma once
// The note migration pass with its place steps: place notes without an id
// get one, the place texts of facts are linked to the notes they name, and
// every place note is written under its id in the place writer's form.
#include <filesystem>

#include "load/migrate_notes.hpp"

namespace corvane {

MigrationReport migrate_vault_notes_and_places(const std::filesystem::path& vault);

}  // namespace corvane
