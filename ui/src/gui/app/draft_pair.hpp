#pragma once
// A panel's editor: the draft being typed and its copy from when editing
// began, set and dropped together, so "changed" is always draft != pristine.
#include <optional>
#include <utility>

#include "edit/note_writes.hpp"

namespace corvane::ui {

template <class Draft>
struct DraftPair {
  std::optional<Draft> draft;
  std::optional<Draft> pristine_draft;
  // What the note's file was when the pristine copy was read: the save
  // guards against this, not against the graph, which a refresh restamps
  // while the form is open. Unchecked for a note not yet written.
  LoadedNoteState loaded;

  // Stores `next` as the draft with an equal pristine copy, replacing an earlier pair.
  void begin_editing(Draft next, LoadedNoteState stamp = LoadedNoteState::unchecked()) {
    pristine_draft = next;
    draft = std::move(next);
    loaded = stamp;
  }
  void end_editing() {
    draft.reset();
    pristine_draft.reset();
    loaded = LoadedNoteState::unchecked();
  }
};

}  // namespace corvane::ui
