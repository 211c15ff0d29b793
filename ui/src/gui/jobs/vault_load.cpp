/*
 * Reads the whole vault again and delivers TreeReloaded with the caller's mark in every case. A
 * read error comes back as the job's value, an exception through the crash handler.
 */
#include "gui/jobs/vault_load.hpp"

#include <memory>
#include <utility>

#include "gui/app/messages/vault.hpp"
#include "gui/background/spawn.hpp"
#include "load/vault_load.hpp"

namespace corvane::ui {

ReloadResult vault_reload_job(QuietMark mark) {
  VaultReadAnswers answers;
  auto tree = read_family_tree(mark.vault, answers);
  if (!tree) return std::unexpected(ReloadFailure{std::move(mark), tree.error().display()});
  // `answers` is filled during the read, so the migration flag may be taken only after it.
  return ReloadRead{TakeOnce<ReloadedTree>(ReloadedTree{std::move(*tree), answers.needs_migration}), std::move(mark)};
}

tk::Task spawn_vault_reload_job(QuietMark mark) {
  // The crash message needs the mark too, and the job consumes its own copy.
  QuietMark kept = mark;
  return spawn_job([mark = std::move(mark)] { return vault_reload_job(mark); },
                   [](ReloadResult result) -> Message { return m::TreeReloaded{std::move(result)}; },
                   [kept = std::move(kept)](std::string why) -> Message {
                     return m::TreeReloaded{std::unexpected(ReloadFailure{kept, std::move(why)})};
                   });
}

}  // namespace corvane::ui
