#pragma once
// The person form's draft moved onto the person's note as it now stands
// on disk, after a save was refused because the note changed outside.
#include "edit/draft.hpp"
#include "edit/three_way.hpp"

namespace corvane {

struct PersonDraftRebase {
  PersonDraft draft;                       // the form's new copy
  std::vector<BothWaysChange> conflicts;   // fields changed both in the form and outside
};

// `form`: what the form holds; `opened`: the draft the form was opened
// with; `disk`: the draft of the note as it is on disk now. Every field of
// the draft is merged (ThreeWayMerge); the search boxes stay as typed.
PersonDraftRebase rebase_person_draft(const PersonDraft& form, const PersonDraft& opened, const PersonDraft& disk);

}  // namespace corvane
