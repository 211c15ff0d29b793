/*
 * Captures a copy of the fact, so the callback outlives its argument.
 */
#include "gui/edit/field_messages.hpp"

namespace corvane::ui {

FlagMessage fact_highlight_message(const FactRef& fact) {
  return [fact](bool on) { return Message(m::EditFactHighlight{fact, fact_row(fact), on}); };
}

}  // namespace corvane::ui
