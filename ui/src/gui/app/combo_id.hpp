#pragma once
// The combo fields of the window, of which at most one is open (the App's
// open_combo). A field of a list row is bound to its row: the id carries the
// row, the union, or the fact and the citation it edits, so that opening the
// source field of one citation never opens another's.
#include <optional>

#include "gui/app/fact_ref.hpp"
#include "gui/app/messages/define.hpp"
#include "gui/app/messages/types.hpp"

namespace corvane::ui {

// The kinds of combo field, in their fixed order.
CV_ENUM(ComboTag, EventKind, AttrKind, RelationKind, RelationTarget, EventParticipant, SpouseAdd, ParentAdd, ChildAdd,
        BirthPlace, DeathPlace, EventPlace, MarriagePlace, DivorcePlace, CoupleEventKind, CoupleEventPlace,
        CoupleEventParticipant, CitationSource, CitationCategory, PlaceCountry, PlaceRegion, PlaceName, SourceCategory,
        TreeSurname, TreeTag, MapLocate, MapSurname, MapTag)

// A kind and what it is bound to; unused parts stay 0 (none for the fact).
// Two ids are the same field when every part is equal.
#define CV_COMBO_ID_NAMES                  \
  static const ComboId TreeSurname;        \
  static const ComboId TreeTag;
CV_STRUCT_N(ComboId, CV_COMBO_ID_NAMES, (ComboTag, tag), (Index, row), (Index, union_index),
            (std::optional<FactRef>, fact), (Index, citation))
#undef CV_COMBO_ID_NAMES

inline constexpr ComboId ComboId::TreeSurname{ComboTag::TreeSurname};
inline constexpr ComboId ComboId::TreeTag{ComboTag::TreeTag};

// The field of `tag` bound to nothing, or to one row (and union).
constexpr ComboId combo_id(ComboTag tag, Index row = 0, Index union_index = 0) {
  return ComboId{tag, row, union_index, std::nullopt, 0};
}
// A citation's field: the fact it cites and its place in the fact's list.
constexpr ComboId citation_combo_id(ComboTag tag, const FactRef& fact, Index citation) {
  return ComboId{tag, 0, 0, fact, citation};
}

}  // namespace corvane::ui
