#pragma once
// The format migration of a whole vault as a background job: a git
// snapshot and a copy of every note first, the rewrite only behind at least
// one of them, and a commit after a clean rewrite.
#include <filesystem>
#include <string>

#include "gui/app/message.hpp"
#include "tk/task.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

// Runs on a worker; writes the vault's files directly. Never throws for a
// failure of git, of the copy or of the rewrite: they are in the answer.
m::MigrationFinished run_vault_migration(const std::filesystem::path& vault);

// The answer of a migration job that did not complete: nothing migrated as
// far as the window knows, so it keeps asking for the migration.
m::MigrationFinished migration_crashed(std::string why);

// Starts the migration of `session`'s vault. The session moves into the job
// and ends when the job does, so saves, imports and a second migration are
// refused meanwhile (status.write_busy). Ends in MigrationFinished.
tk::Task start_vault_migration_job(VaultWriteSession session);

}  // namespace corvane::ui
