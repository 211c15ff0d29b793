/*
 * Carries out the research log's messages: moving between questions, editing a draft, and saving
 * or deleting the note in the vault. research_log_own_case is the way in; it offers a message to
 * edit_draft first, then tries its own cases, and returns nothing for a message that is not its
 * own. A draft holds the note as form text: ResearchDraft::from_note makes it and note_from_draft
 * turns it back on saving. The draft, its pristine copy and the file state read when the edit
 * began belong together: saving takes all three out of the log and puts them back if the write
 * fails.
 */
#include "gui/panels/research_log.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "dates/gedcom_value.hpp"
#include "edit/note_writes.hpp"
#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/app/today.hpp"
#include "gui/panels/research_log/research_editor.hpp"
#include "gui/panels/sources.hpp"
#include "gui/vault_ops/form_rebase.hpp"
#include "gui/vault_ops/save_results.hpp"
#include "i18n/locale.hpp"
#include "model/ids.hpp"
#include "model/membership.hpp"
#include "notes/note_paths.hpp"
#include "notes/writer.hpp"
#include "text.hpp"
#include "typed_number.hpp"
#include "vault/next_ids.hpp"
#include "wikilink.hpp"

namespace corvane::ui {

namespace {

std::string trimmed(std::string_view text) { return std::string(text::trim(text)); }

std::string year_text(const std::optional<std::int32_t>& year) { return year ? std::to_string(*year) : std::string(); }

// A negative outcome counts as empty because that is what a blank found field turns into. A date
// alone is enough to keep an attempt, including the one new_attempt_row fills in.
bool attempt_is_empty(const SearchAttempt& a) {
  return !a.date && a.portal.empty() && a.place.empty() && a.kinds.empty() && !a.year_from && !a.year_to &&
         std::holds_alternative<SearchAttemptNegative>(a.outcome) && !a.note && a.custom_fields.empty();
}

// A found text naming exactly one source by its title (plain or as a
// wikilink) becomes a link to that source's id; anything else stays text.
void resolve_found_titles(std::vector<SearchAttempt>& searches, const FamilyTree& tree) {
  // Built at the first found text that needs it, so a note whose finds are all links already costs
  // no index.
  std::optional<SourceTitleIndex> index;
  for (SearchAttempt& attempt : searches) {
    auto* found = std::get_if<SearchAttemptFound>(&attempt.outcome);
    if (!found) continue;
    // Null when the target is already an id, which is left alone.
    const std::string* free = target_free(found->target);
    if (!free) continue;
    if (!index) index = index_sources_by_title(tree.sources);
    const WikilinkView link = parse_wikilink(*free);
    const SourceTitleMatch match = resolve_source_by_title(*index, link.target);
    // The new id is complete before the assignment replaces the text `free` points to; `free` must
    // not be used after this line.
    if (const auto* one = std::get_if<SourceTitleOne>(&match)) found->target = SourceId{strip_xref_at_signs(one->id)};
  }
}

// Takes the draft by value so that its lists can be moved out; a caller that still needs the draft
// must copy it first. Optional texts that are blank after trimming become none.
ResearchNote note_from_draft(ResearchDraft draft, std::string id) {
  ResearchNote note;
  note.id = std::move(id);
  note.title = trimmed(draft.title);
  note.aliases = std::move(draft.aliases);
  note.question = trimmed(draft.question);
  note.status = draft.status;
  note.conclusion = trimmed_nonempty(std::move(draft.conclusion));
  note.notes = trimmed_nonempty(std::move(draft.notes));
  note.people = std::move(draft.people);
  // A log row counts by its text: one with just a date is left out.
  for (const LogRowDraft& row : draft.log)
    if (!text::is_blank(row.text)) note.log.push_back(log_entry_from_row(row));
  for (const AttemptRowDraft& row : draft.attempts) {
    // Judged after the conversion, so fields holding nothing but blanks do not keep an attempt
    // alive.
    SearchAttempt attempt = search_attempt_from_row(row);
    if (!attempt_is_empty(attempt)) note.searches.push_back(std::move(attempt));
  }
  note.custom_fields = std::move(draft.custom_fields);
  return note;
}

// The row at `index` of the draft's list, or nothing (no vault, no draft,
// or a position past the end: a stale message).
template <class Row>
Row* row_at(ResearchDraft* draft, std::vector<Row> ResearchDraft::* list, Index index) {
  if (!draft) return nullptr;
  auto& rows = draft->*list;
  return index < rows.size() ? &rows[index] : nullptr;
}

// A stale position does nothing. The rows after the removed one each move up by one position.
template <class Row>
void remove_row(ResearchDraft* draft, std::vector<Row> ResearchDraft::* list, Index index) {
  if (row_at(draft, list, index)) (draft->*list).erase((draft->*list).begin() + static_cast<std::ptrdiff_t>(index));
}

tk::Task save_research(App& app) {
  // The guard holds either the vault's root or a task to return at once.
  RootOrTask guard = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&guard)) return std::move(*task);
  if (!app.vault_open()) return {};
  // The draft stays, so the user can save again once the import is done.
  if (!check_no_import_running(app)) return {};
  return save_research_note(app, std::get<std::filesystem::path>(guard));
}

tk::Task delete_research(App& app, const std::string& id) {
  RootOrTask guard = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&guard)) return std::move(*task);
  const std::filesystem::path root = std::get<std::filesystem::path>(std::move(guard));
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  if (!check_no_import_running(app)) return {};

  // The title is read before the note leaves the graph, as a failure message needs it; an unknown
  // note goes by its id.
  const auto found = ws->tree->research_notes.find(id);
  const std::string name = found != ws->tree->research_notes.end() ? found->second.title : id;
  // Read while the graph still has the note, so that the removal below can be given the state the
  // file was loaded in.
  const LoadedNoteState loaded = loaded_note_state(*ws->tree, NoteKind::Research, id);
  VaultWriteSession session = begin_vault_write(root);
  NoteWriteOutcome outcome;
  // Also for an id the graph does not know: its note file goes all the same.
  remove_vault_note_file(session, research_note_rel_path(*ws->tree, id), outcome, loaded);
  std::optional<StatusLine> failure = report_note_write_error(name, note_write_report_error(std::move(outcome)));
  end_vault_write(std::move(session));

  app.forget_note_in_graph(NoteKind::Research, id);
  app.refresh_open_tabs();
  // Set last, after the tabs have been refreshed.
  if (failure) app.set_status(std::move(*failure));
  return {};
}

// An edit of a stored question with nothing changed in it.
bool pristine_unchanged(const ResearchLogState& log) {
  return log.draft && log.pristine_draft && !text::is_blank(log.pristine_draft->id) && *log.draft == *log.pristine_draft;
}

// Goes back to the stored question that was being edited, or to none for a new one. The id is
// copied out before end_editing, which ends the draft it comes from.
void cancel_research_edit(ResearchLogState& log) {
  std::optional<std::string> back;
  if (log.draft && !text::is_blank(log.draft->id)) back = log.draft->id;
  log.end_editing();
  log.open_note = std::move(back);
}

// The cases that change the draft; each does nothing without one.
bool edit_draft(ResearchDraft* draft, const Message& message, const Clock& today) {
  if (const auto* m = message.get_if<m::ResearchField>()) {
    if (draft) research_draft_text(*draft, m->v0) = m->v1;
  } else if (message.get_if<m::ResearchAddLog>()) {
    if (draft) draft->log.emplace_back();
  } else if (const auto* m = message.get_if<m::ResearchRemoveLog>()) {
    remove_row(draft, &ResearchDraft::log, m->v0);
  } else if (const auto* m = message.get_if<m::ResearchLogDate>()) {
    if (auto* row = row_at(draft, &ResearchDraft::log, m->v0)) row->date = m->v1;
  } else if (const auto* m = message.get_if<m::ResearchLogText>()) {
    if (auto* row = row_at(draft, &ResearchDraft::log, m->v0)) row->text = m->v1;
  } else if (const auto* m = message.get_if<m::ResearchPeopleSearch>()) {
    if (draft) draft->people_search = m->v0;
  } else if (const auto* m = message.get_if<m::ResearchAddPerson>()) {
    if (draft) {
      // A person already listed is not added twice, but the search text is cleared either way.
      if (std::find(draft->people.begin(), draft->people.end(), m->v0) == draft->people.end())
        draft->people.push_back(m->v0);
      draft->people_search.clear();
    }
  } else if (const auto* m = message.get_if<m::ResearchRemovePerson>()) {
    remove_row(draft, &ResearchDraft::people, m->v0);
  } else if (message.get_if<m::ResearchAddAttempt>()) {
    if (draft) draft->attempts.push_back(new_attempt_row(today));
  } else if (const auto* m = message.get_if<m::ResearchRemoveAttempt>()) {
    remove_row(draft, &ResearchDraft::attempts, m->v0);
  } else if (const auto* m = message.get_if<m::ResearchAttemptField>()) {
    if (auto* row = row_at(draft, &ResearchDraft::attempts, m->v0)) research_attempt_text(*row, m->v1) = m->v2;
  } else if (const auto* m = message.get_if<m::ResearchAttemptKind>()) {
    if (auto* row = row_at(draft, &ResearchDraft::attempts, m->v0)) {
      // Works as a switch: choosing a kind the row already has takes it out, otherwise it is added
      // at the end.
      auto at = std::find(row->kinds.begin(), row->kinds.end(), m->v1);
      if (at != row->kinds.end()) {
        row->kinds.erase(at);
      } else {
        row->kinds.push_back(m->v1);
      }
    }
  } else if (const auto* m = message.get_if<m::ResearchSetStatus>()) {
    if (draft) draft->status = m->v0;
  } else {
    return false;
  }
  return true;
}

// Where the keyboard focus goes after an edit that adds a row: the row's
// first field, so that the user types on where they were (the button they
// pressed may have moved, and a lost focus starts again at the rail); after
// a person is picked, the search that adds the next one.
tk::Task focus_after_edit(const ResearchDraft* draft, const Message& message) {
  // Must run after edit_draft: the added row is then the last one, at size() - 1.
  if (!draft) return {};
  if (message.get_if<m::ResearchAddAttempt>() && !draft->attempts.empty())
    return tk::Task::focus(research_attempt_field_id(draft->attempts.size() - 1, AttemptField::Date));
  if (message.get_if<m::ResearchAddLog>() && !draft->log.empty())
    return tk::Task::focus(research_log_date_id(draft->log.size() - 1));
  if (message.get_if<m::ResearchAddPerson>()) return tk::Task::focus(kResearchPersonSearchId);
  return {};
}

}  // namespace

// Fills the form from a stored note, with missing values as empty text. Custom fields and aliases
// are carried along, because the saved note is built from the draft alone and would lose them
// otherwise.
ResearchDraft ResearchDraft::from_note(const ResearchNote& note,
                                       const std::unordered_map<std::string, Source>& sources) {
  ResearchDraft draft;
  draft.id = note.id;
  draft.aliases = note.aliases;
  draft.title = note.title;
  draft.question = note.question;
  draft.conclusion = note.conclusion.value_or(std::string());
  draft.notes = note.notes.value_or(std::string());
  for (const LogEntry& entry : note.log)
    draft.log.push_back(LogRowDraft{entry.date.value_or(std::string()), entry.text, entry.custom_fields});
  draft.people = note.people;
  for (const SearchAttempt& attempt : note.searches) {
    AttemptRowDraft row;
    row.date = attempt.date.value_or(std::string());
    row.portal = attempt.portal;
    row.place = attempt.place;
    row.kinds = attempt.kinds;
    row.year_from = year_text(attempt.year_from);
    row.year_to = year_text(attempt.year_to);
    if (const auto* found = std::get_if<SearchAttemptFound>(&attempt.outcome)) {
      const SourceId* id = target_id(found->target);
      // Relies on a target being either an id or free text: without an id, target_free is not
      // null.
      row.found = id ? id->value : *target_free(found->target);
      // The stored text as it is names a source: show its title.
      if (auto source = sources.find(row.found); source != sources.end()) row.found = source->second.title;
    }
    row.note = attempt.note.value_or(std::string());
    row.custom_fields = attempt.custom_fields;
    draft.attempts.push_back(std::move(row));
  }
  draft.custom_fields = note.custom_fields;
  draft.status = note.status;
  return draft;
}

// Only the date is filled in, padded with zeros: 7 March 2024 gives "2024-03-07".
AttemptRowDraft new_attempt_row(const Clock& clock) {
  AttemptRowDraft row;
  const CivilDate today = local_today(clock);
  row.date = fmt::format("{:04}-{:02}-{:02}", today.year, today.month, today.day);
  return row;
}

// A blank date becomes none rather than an empty text.
LogEntry log_entry_from_row(const LogRowDraft& row) {
  return LogEntry{trimmed_nonempty(row.date), trimmed(row.text), row.custom_fields};
}

// The reverse of the attempt part of ResearchDraft::from_note, except that a source's title stays
// text here until resolve_found_titles has run.
SearchAttempt search_attempt_from_row(const AttemptRowDraft& row) {
  SearchAttempt attempt;
  attempt.date = trimmed_nonempty(row.date);
  attempt.portal = trimmed(row.portal);
  attempt.place = trimmed(row.place);
  attempt.kinds = row.kinds;
  attempt.year_from = parse_typed_int32(row.year_from);
  attempt.year_to = parse_typed_int32(row.year_to);
  // A blank found field means a negative search, just as from_note leaves the field empty for one.
  if (auto found = trimmed_nonempty(row.found)) {
    attempt.outcome = SearchAttemptFound{parse_citation_target(std::move(*found))};
  } else {
    attempt.outcome = SearchAttemptNegative{};
  }
  attempt.note = trimmed_nonempty(row.note);
  attempt.custom_fields = row.custom_fields;
  return attempt;
}

// Works in a fixed order: take the edit out of the log, put the note into the graph, write it from
// there, and bring the edit back if that failed.
tk::Task save_research_note(App& app, const std::filesystem::path& vault_root) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  ResearchLogState& log = ws->research_log;
  // Without a draft there is nothing to save, and a pristine copy left behind is dropped.
  if (!log.draft) {
    log.pristine_draft.reset();
    return {};
  }
  if (pristine_unchanged(log)) {
    // Nothing typed: nothing to write, also when the file changed meanwhile.
    cancel_research_edit(log);
    app.set_status(StatusLine::ordinary(lookup_text("msg.nothing_to_save")));
    return {};
  }
  // Moving the value out leaves the optional still set, so the reset below is what actually ends
  // the draft.
  ResearchDraft draft = std::move(*log.draft);
  std::optional<ResearchDraft> pristine = std::exchange(log.pristine_draft, std::nullopt);
  // Taken out together with the draft, so that a later edit does not start with this file state.
  const LoadedNoteState opened = std::exchange(log.loaded, LoadedNoteState::unchecked());
  log.draft.reset();

  FamilyTree& tree = app.tree_mut();
  // A typed id is kept as typed; only a blank one draws a new number.
  std::string id = text::is_blank(draft.id) ? next_research_xref(tree) : draft.id;
  log.open_note = id;
  // What comes back into the editor when the note is not written, under the
  // id it drew, so saving again writes the same note.
  draft.id = id;
  // Copied before note_from_draft empties the draft.
  ResearchDraft kept = draft;
  ResearchNote note = note_from_draft(std::move(draft), id);
  // Done before the note goes into the graph, so both the graph and the file get the links.
  resolve_found_titles(note.searches, tree);
  // Copied now because the note is moved into the graph before a failure could need its title.
  const std::string title = trimmed(note.title);

  // What the file was when the edit began; a note the edit did not read
  // (a new one) goes by what the graph knew, before the save restamps it.
  const LoadedNoteState loaded =
      opened.kind != LoadedNoteState::Kind::Unchecked ? opened : loaded_note_state(tree, NoteKind::Research, id);
  // Replaces a stored note or adds a new one. This has to come before the write, which gets only
  // the graph and the id.
  tree.research_notes.insert_or_assign(id, std::move(note));
  touch_research_mtime(tree, id);
  app.refresh_open_tabs();

  VaultWriteSession session = begin_vault_write(vault_root);
  NoteWriteOutcome outcome = write_note_batch_research(session, tree, id, loaded);
  end_vault_write(std::move(session));

  if (auto failure = report_note_write_error(title, note_write_report_error(std::move(outcome)))) {
    app.set_status(std::move(*failure));
    // Nothing typed is lost: the editor comes back with the draft, and the
    // graph reads the note as the file is (a second Save writes over it).
    if (VaultWorkspace* now = app.workspace()) {
      now->research_log.draft = std::move(kept);
      now->research_log.pristine_draft = std::move(pristine);
      // Puts back what the edit began with, not `loaded`, which for a new note was worked out
      // during this save.
      now->research_log.loaded = opened;
    }
    // The order matters: the graph takes the note from the file first, and the form is then
    // rebased on what was read.
    tk::Task reread = reread_unwritten_note(app, NoteKind::Research, id);
    rebase_research_form(app, id);
    return reread;
  }
  show_saved_status(app, lookup_text("msg.saved"), {});
  return {};
}

// An empty task means the message was handled with nothing more to do; nullopt means it belongs
// elsewhere. Without an open workspace, `log` and `draft` are null and the messages known here are
// still taken, without effect.
std::optional<tk::Task> research_log_own_case(App& app, Message& message) {
  VaultWorkspace* ws = app.workspace();
  ResearchLogState* log = ws ? &ws->research_log : nullptr;
  ResearchDraft* draft = log && log->draft ? &*log->draft : nullptr;

  if (edit_draft(draft, message, *app.clock)) return focus_after_edit(draft, message);
  if (const auto* m = message.get_if<m::ResearchSearch>()) {
    if (log) log->search = m->v0;
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::ResearchScope>()) {
    if (log) log->scope = m->v0;
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::ResearchStatusFilter>()) {
    if (log) log->status_filter = m->v0;
    return tk::Task{};
  }
  if (message.get_if<m::NewResearch>()) {
    if (log) {
      // No question is open while a new one is being written; the blank id marks the draft as new.
      log->open_note.reset();
      log->begin_editing(ResearchDraft{});
    }
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::OpenResearchNote>()) {
    // An unknown id is ignored, and an edit under way then stays open.
    if (log && ws->tree->research_notes.contains(m->v0)) {
      log->end_editing();
      log->open_note = m->v0;
    }
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::EditResearchNote>()) {
    if (!log) return tk::Task{};
    if (auto found = ws->tree->research_notes.find(m->v0); found != ws->tree->research_notes.end()) {
      // The file state is taken at the same moment as the draft, so that the save can tell what
      // the text was based on.
      log->begin_editing(ResearchDraft::from_note(found->second, ws->tree->sources),
                         loaded_note_state(*ws->tree, NoteKind::Research, m->v0));
      log->open_note.reset();
    }
    return tk::Task{};
  }
  if (message.get_if<m::CancelResearchEdit>()) {
    if (log) cancel_research_edit(*log);
    return tk::Task{};
  }
  if (message.get_if<m::SaveResearch>()) return save_research(app);
  // Only asks; the note is removed when DeleteResearchConfirmed comes back with the same id. An id
  // the graph does not know can still be deleted and is shown as untitled.
  if (const auto* m = message.get_if<m::DeleteResearch>()) {
    if (!ws) return tk::Task{};
    auto found = ws->tree->research_notes.find(m->v0);
    std::string name = found != ws->tree->research_notes.end() ? found->second.title : std::string();
    if (name.empty()) name = lookup_text("research_log.untitled");
    return app.confirm_delete_named(lookup_text("research_log.delete"), "msg.delete_confirm_research",
                                    std::move(name), m::DeleteResearchConfirmed{m->v0});
  }
  if (const auto* m = message.get_if<m::DeleteResearchConfirmed>()) return delete_research(app, m->v0);
  return std::nullopt;
}

}  // namespace corvane::ui
