/*
 * Deletes a person in stages: a question, a change to the tree in memory, then a worker job for
 * the notes on disk. The arm routes the three messages that link these stages, and the person's id
 * travels in each of them. Memory changes before the disk does, so a failed job is answered with a
 * full reload of the vault.
 */
#include "gui/vault_ops/deletion.hpp"

#include <memory>
#include <utility>
#include <variant>

#include "edit/deletion_edits.hpp"
#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/background/spawn.hpp"
#include "gui/background/deletion_job.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "notes/note_paths.hpp"
#include "notes/title.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

tk::Task ask_delete_person(App& app, const std::string& id) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  std::string name;
  if (const auto found = ws->tree->persons.find(id); found != ws->tree->persons.end())
    name = format_person_name_global(found->second);
  // Covers a person without a name as well as an id the tree does not hold.
  if (text::is_blank(name)) name = id;
  return app.confirm_delete_named(lookup_text("action.delete_person"), "msg.delete_confirm", std::move(name),
                                  m::DeletePersonConfirmed{id});
}

tk::Task delete_person_confirmed(App& app, const std::string& id) {
  RootOrTask guard = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&guard)) return std::move(*task);
  std::filesystem::path root = std::get<std::filesystem::path>(std::move(guard));
  const VaultWorkspace* ws = app.workspace();
  // The person may have gone while the question was open; then nothing is left to do.
  if (!ws || !ws->tree->persons.contains(id)) return {};
  // An import rewrites the relatives' notes too; a write in flight may hold them.
  if (!check_vault_idle(app)) return {};

  // Everything that needs the person still in the tree is gathered before the plan is applied: the
  // plan itself, the link names, the old notes and the note's path.
  const FamilyTree& before = *ws->tree;
  const DeletionPlan plan = plan_deletion_edits(before, id);
  SourceLinkNames links = source_link_names(before);
  DeletionRendering before_notes = render_deletion_notes(plan, before, links);
  std::string note_path = person_note_rel_path(before, id);

  app.forget_note_in_graph(NoteKind::Person, id);
  apply_deletion_plan(app.tree_mut(), id, plan);
  // Rendered from the changed tree but with the link names taken before, so the old and new notes
  // differ by the deletion and not by how links are spelled.
  DeletionRendering after_notes = render_deletion_notes(plan, *app.workspace()->tree, links);

  // Braced initialisers run from left to right, so begin_vault_write reads root before the next
  // one moves it away.
  PersonDeletionInput input{begin_vault_write(root), std::move(root), std::move(after_notes), std::move(before_notes),
                            std::move(links), std::move(note_path), id};
  app.refresh_open_tabs();
  return delete_result_task(std::move(input));
}

tk::Task delete_done(App& app, const m::DeleteDone& done) {
  const std::string& id = done.id;
  const Done& result = done.result;
  if (result) {
    // The person is gone from the disk too; only the history missed it.
    if (done.history_error)
      app.set_status(status_line_error(lookup_text_with_args("status.history_failed", {{"err", *done.history_error}})));
    else
      app.set_status(StatusLine::ordinary(lookup_text("msg.deleted")));
    return {};
  }
  show_error(app, lookup_text("msg.delete_failed") + ": " + result.error());
  // The graph already lost the person; the disk still has them.
  app.focus_after_full_reload = id;
  // Set together with the focus before the reload is started, so that the person is selected again
  // once the tree is back. If no reload starts now, an empty task is returned and the flag stays
  // set.
  app.full_reload_pending = true;
  return app.start_full_vault_reload().value_or(tk::Task{});
}

}  // namespace

tk::Task delete_result_task(PersonDeletionInput input) {
  // Copied before the input is moved, since both callbacks need the id.
  std::string id = input.person_id;
  // Sharing the input keeps the closure copyable without copying the notes. The job moves the
  // content out, so it can run only once.
  auto held = std::make_shared<PersonDeletionInput>(std::move(input));
  return spawn_job([held]() mutable { return person_deletion_job(std::move(*held)); },
                   [id](Res<DeletionLanded> result) {
                     if (!result) return m::DeleteDone{id, std::unexpected(std::move(result.error())), std::nullopt};
                     // A history error travels beside a successful result, so a deletion that
                     // reached the disk is not reported as failed.
                     return m::DeleteDone{id, {}, std::move(result->history_error)};
                   },
                   [id](std::string why) { return m::DeleteDone{id, std::unexpected(std::move(why)), std::nullopt}; });
}

std::optional<tk::Task> deletion_arm(App& app, Message& message) {
  if (const auto* ask = message.get_if<m::DeletePerson>()) return ask_delete_person(app, ask->v0);
  if (const auto* confirmed = message.get_if<m::DeletePersonConfirmed>())
    return delete_person_confirmed(app, confirmed->v0);
  if (const auto* done = message.get_if<m::DeleteDone>()) return delete_done(app, *done);
  return std::nullopt;
}

}  // namespace corvane::ui
