#pragma once
// The working copy of one note in the person edit form, and the graph
// records an edit in progress has displaced (the rules are gui/state/edit_states).
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edit/draft.hpp"
#include "edit/note_writes.hpp"
#include "model/records.hpp"
#include "tk/text_editor.hpp"

namespace corvane::ui {

// Records an edit in progress has displaced. An entry without a record
// removes its id when written back. Patches are ordered by `sequence`.
struct GraphPatch {
  std::vector<std::pair<std::string, std::optional<Family>>> families;
  std::vector<std::pair<std::string, std::optional<Person>>> persons;
  std::uint64_t sequence = 0;
  bool operator==(const GraphPatch&) const = default;
};

// The edit form's section codes: 0 identity … 7 meta.
inline constexpr std::uint8_t kEditSectionCount = 8;

struct EditState {
  PersonDraft draft;
  PersonDraft baseline;  // the draft as built; the diff compares against it
  std::optional<GraphPatch> graph_patch;
  std::set<std::uint8_t> sections;
  std::uint64_t counter = 0;
  tk::editor::Content notes_editor;
  bool flag = false;
  // What the person's note file was when the edit began (absent for a
  // person the program creates): a save never overwrites a later change.
  LoadedNoteState loaded = LoadedNoteState::absent();
  // Relatives' notes an earlier save of this edit meant to write and could
  // not: the next save writes them too.
  std::set<std::string> unwritten_relatives;
  // The draft of the person's note as the edit first read it (or as it
  // stood on disk when a refused save moved the form onto it); unlike
  // `baseline`, never rebuilt from the graph, which a save changes first.
  std::optional<PersonDraft> opened;
  // A refused save left the graph holding the form's own record until the
  // vault is read again: the form moves onto the note once it is.
  bool rebase_on_reload = false;
  // Note keys of the fields the last move onto the file found changed both
  // in the form and in the file.
  std::set<std::string> both_ways;

  EditState() = default;
  EditState(PersonDraft draft, std::optional<GraphPatch> patch, bool flag);
};

}  // namespace corvane::ui
