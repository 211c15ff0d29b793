#pragma once
// A panel's editor: the draft being typed and its copy from when editing
// began, set and dropped together, so "changed" is always draft != pristine.
#include <optional>
#include <utility>

namespace corvane::ui {

template <class Draft>
struct DraftPair {
  std::optional<Draft> draft;
  std::optional<Draft> pristine_draft;

  // Stores `next` as the draft with an equal pristine copy, replacing an earlier pair.
  void begin_editing(Draft next) {
    pristine_draft = next;
    draft = std::move(next);
  }
  void end_editing() {
    draft.reset();
    pristine_draft.reset();
  }
};

}  // namespace corvane::ui
