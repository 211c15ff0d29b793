/*
 * Draws the reason picker for one fact and, once the draft holds a gap, a note input below it that
 * sends each edit as a message for that fact.
 */
#include "gui/edit/evidence_gap.hpp"

#include <utility>
#include <vector>

#include "gui/app/ui_msg.hpp"
#include "gui/edit/field_messages.hpp"
#include "gui/edit/fields.hpp"
#include "gui/edit/pick_lists.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::Element evidence_gap_editor(const FactRef& fact, const std::optional<NoEvidence>& gap) {
  // Stays empty without a gap; the picker is drawn anyway, so that a first reason can be chosen.
  std::optional<SearchOutcome> reason;
  if (gap) reason = gap->reason;
  std::vector<tk::Element> parts;
  parts.push_back(tk::element(tk::column({tk::element(sized_text(lookup_text("evidence_gap.label"), 13)),
                                          gap_pick_list(fact, reason)})
                                  .spacing(2)));
  if (gap) {
    // A missing note shows as empty text; the sender holds the fact, since typing happens after
    // this call returns.
    parts.push_back(tk::element(
        padded_text_input(lookup_text("evidence_gap.note_placeholder"), gap->note.value_or(""))
            .style([](const tk::Theme& theme, tk::Status status) {
              return field_look_style(theme, status, FieldLook::Plain);
            })
            .on_input([send = fact_text_message<m::EditFactGapNote>(fact)](std::string text) {
              return msg(send(std::move(text)));
            })));
  }
  return tk::element(tk::column(std::move(parts)).spacing(4));
}

}  // namespace corvane::ui
