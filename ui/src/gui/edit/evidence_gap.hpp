#pragma once
// The evidence-gap editor of one fact: why no proof of it exists (a reason
// and an optional note). The note input shows only while the fact has a
// reason in the draft it is given.
#include <optional>

#include "gui/app/fact_ref.hpp"
#include "tk/element.hpp"

namespace corvane {
struct NoEvidence;
}

namespace corvane::ui {

tk::Element evidence_gap_editor(const FactRef& fact, const std::optional<NoEvidence>& gap);

}  // namespace corvane::ui
