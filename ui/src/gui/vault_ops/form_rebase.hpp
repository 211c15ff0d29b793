#pragma once
// After a save was refused because the note changed on disk, the form
// takes the note as it now stands (the graph has read it back) and keeps
// only what the user changed: the next Save never writes the form's old
// copy over what another editor wrote.
#include <string>

namespace corvane::ui {

class App;

// Each gives true when the form was moved; a field changed both in the form
// and on disk is named on the status line, after the refusal's own text.
bool rebase_person_form(App& app, const std::string& person_id);
bool rebase_research_form(App& app, const std::string& research_id);
bool rebase_source_form(App& app, const std::string& source_id);

}  // namespace corvane::ui
