#pragma once
// The place steps of the whole-vault rewrite: before the notes are written,
// the places the records name but the vault does not know yet are made and
// linked; afterwards coordinates are filled in and the place notes written.
#include <memory>

#include "vault/rewrite.hpp"

namespace corvane {

// The steps for one pass (RewriteRequest::place_steps).
std::shared_ptr<RewritePlaceSteps> make_rewrite_place_steps();

}  // namespace corvane
