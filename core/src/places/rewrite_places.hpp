#pragma once
// The place steps of the whole-vault rewrite: before the notes are written,
// the places the records name but the vault does not know yet are made and
// linked; afterwards coordinates are filled in and the place notes written.
#include <memory>

#include "vault/rewrite.hpp"

namespace corvane {

// The steps for one pass (RewriteRequest::place_steps).
std::shared_ptr<RewritePlaceSteps> make_rewrite_place_steps();

// Has steps made above read the built-in tables of the offline geocoding
// from now on, on a thread of their own, for a pass whose places will
// likely be looked up there (a guess: the answers are the same either
// way). Called before their prepare(), from any one thread; else they
// guess themselves once they have made the pass's places.
void read_place_tables_ahead(RewritePlaceSteps& steps);

}  // namespace corvane
