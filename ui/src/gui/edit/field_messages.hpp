#pragma once
// The message constructors of the edit form's inputs. Each captures its
// input's context (row, union, fact and citation) when the form is drawn and
// adds the new value when the person acts, so a message always names what
// was on screen, even if the draft changed before it is handled. Text inputs
// send their whole text on every edit.
#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "gui/app/fact_ref.hpp"
#include "gui/app/message.hpp"

namespace corvane::ui {

using TextMessage = std::function<Message(std::string)>;
using FlagMessage = std::function<Message(bool)>;

// The row a fact's messages also carry: the event, attribute or couple-event
// row; 0 for the person, birth, death, wedding and union end.
inline Index fact_row(const FactRef& fact) {
  if (const auto* e = std::get_if<fact::Event>(&fact)) return e->v0;
  if (const auto* a = std::get_if<fact::Attribute>(&fact)) return a->v0;
  if (const auto* c = std::get_if<fact::CoupleEvent>(&fact)) return c->v1;
  return 0;
}

// A message of the text alone (EditGiven, EditBirthDate, …).
template <class M>
TextMessage text_message() {
  return [](std::string text) { return Message(M{std::move(text)}); };
}
// A message of a row and the text (EditTag, EditCustomKey, EditSpouseMarriageDate, …).
template <class M>
TextMessage row_text_message(Index row) {
  return [row](std::string text) { return Message(M{row, std::move(text)}); };
}
// A message of a flag alone (EditDeceased, EditResearch, EditNoDescendants).
template <class M>
FlagMessage flag_message() {
  return [](bool on) { return Message(M{on}); };
}
// A citation's field: the fact, its row, the citation's index and the text.
template <class M>
TextMessage citation_text_message(const FactRef& fact, Index citation) {
  return [fact, citation](std::string text) { return Message(M{fact, fact_row(fact), citation, std::move(text)}); };
}
// A fact's own field (EditFactGapNote): the fact, its row and the text.
template <class M>
TextMessage fact_text_message(const FactRef& fact) {
  return [fact](std::string text) { return Message(M{fact, fact_row(fact), std::move(text)}); };
}
// A fact's key stop: EditFactHighlight with the fact, its row and the flag.
FlagMessage fact_highlight_message(const FactRef& fact);

}  // namespace corvane::ui
