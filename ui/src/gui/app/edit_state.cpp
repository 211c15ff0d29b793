#include "gui/app/edit_state.hpp"

#include <utility>

namespace corvane::ui {

EditState::EditState(PersonDraft d, std::optional<GraphPatch> patch, bool f)
    : draft(std::move(d)), baseline(draft), graph_patch(std::move(patch)), notes_editor(draft.notes), flag(f) {
  // An edit that displaced graph records opens on its family section.
  for (std::uint8_t c = graph_patch ? 2 : 0; c < kEditSectionCount; ++c) sections.insert(c);
}

}  // namespace corvane::ui
