#pragma once
// The person edit form's handler: starting, resuming and leaving an edit,
// the form's sections, every change of the draft, and the hand-over of
// Save (gui/handlers/editing). Nothing here writes a note.
#include <string>

#include "edit/draft_checks.hpp"
#include "gui/app/app.hpp"
#include "gui/app/handler.hpp"
#include "gui/app/message.hpp"

namespace corvane::ui {

// Entry 6 of the handler chain.
HandlerOutcome handle_edit_form_message(App& app, Message message);

// The form's event-row edit as the core's draft operation reads it; none
// for a kind text that names no kind.
std::optional<corvane::EventFieldEdit> core_event_edit(const EventFieldEdit& edit);

// The citation list of a fact of the draft; none for a fact without one
// (wedding and union end keep their citations on the family).
std::vector<SourceCitation>* draft_citations_of(PersonDraft& draft, const FactRef& fact);

// The index a fact reference carries for its own list; a message whose
// separate index disagrees with it names no fact.
std::optional<std::size_t> fact_index(const FactRef& fact);
bool fact_agrees(const FactRef& fact, std::size_t index);

// A new person made from the form (a parent, spouse or child typed by
// name): put into the graph with the edited state's patch growing by it,
// so cancelling the edit takes it out again. The new id; none for a blank
// name.
std::optional<std::string> create_relative_person(App& app, const std::string& name, Sex sex);

}  // namespace corvane::ui
