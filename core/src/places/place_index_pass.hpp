#pragma once
// The place index's notes brought into line as one journaled pass, for a
// change of the index alone (geocoding, an import or restore of
// coordinates): a kill half way is undone at the next open, or completed
// once every note is written; a failure here puts every note back.
#include "places/place_index_notes.hpp"

namespace corvane {

class PassLock;

// write_place_index_notes with `scope` inside a pass of its own. Any
// failure or conflict (a note changed on disk since it was read) leaves
// the notes as they were and is in the outcome; so is a pass that cannot
// begin (another one running), with nothing written. With `held`, the
// pass borrows the pass lock the caller took before it changed the index.
NoteWriteOutcome write_place_index_pass(VaultWriteSession& session, const Gazetteer& index,
                                        const PlaceIndexNotesScope& scope, const PassLock* held = nullptr);

}  // namespace corvane
