#pragma once
// Which fact of the edited person a citation, a gap mark or a medium
// belongs to: the person as a whole, birth, death, or an entry of one of the
// person's lists by its index (a couple event by its union and event index).
#include <variant>

#include "gui/app/messages/define.hpp"
#include "gui/app/messages/types.hpp"

namespace corvane::ui {

namespace fact {
CV_REC_U(Person)
CV_REC_U(Birth)
CV_REC_U(Death)
CV_REC_P(Event, Index)
CV_REC_P(Attribute, Index)
CV_REC_P(Wedding, Index)
CV_REC_P(UnionEnd, Index)
CV_REC_P(CoupleEvent, Index, Index)
}  // namespace fact

using FactRef = std::variant<fact::Person, fact::Birth, fact::Death, fact::Event, fact::Attribute, fact::Wedding,
                             fact::UnionEnd, fact::CoupleEvent>;

}  // namespace corvane::ui
