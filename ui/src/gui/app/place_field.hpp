#pragma once
// A field of the person edit form that can receive a place: birth or death
// place, the place of an event row, the marriage or divorce place of a union,
// or the place of a union's event row.
#include <variant>

#include "gui/app/messages/define.hpp"
#include "gui/app/messages/types.hpp"

namespace corvane::ui {

namespace place_field {
CV_REC_U(BirthPlace)
CV_REC_U(DeathPlace)
CV_REC_P(EventPlace, Index)
CV_REC_P(MarriagePlace, Index)
CV_REC_P(DivorcePlace, Index)
CV_REC_P(CoupleEventPlace, Index, Index)
}  // namespace place_field

using PlaceField = std::variant<place_field::BirthPlace, place_field::DeathPlace, place_field::EventPlace,
                                place_field::MarriagePlace, place_field::DivorcePlace, place_field::CoupleEventPlace>;

}  // namespace corvane::ui
