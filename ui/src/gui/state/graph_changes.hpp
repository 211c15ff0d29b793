#pragma once
// Graph changes that name the records they touch, so that the derived lists
// built after them are patched for those records instead of built whole.
//
// A change made through tree_mut_changing keeps, once per record until the
// next rebuild, a copy of the record as it was (or that there was none). The
// rebuild compares each copy with the record now in the graph, table by
// table, through what that table reads of a record: a table whose inputs are
// equal for every named record is kept as it is; the others are built again.
// A plain App::tree_mut() in between (which names nothing), a new graph or
// a rebuild asked for outright builds every table, so the result is always
// what a full build of the graph gives.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/app/revision.hpp"
#include "model/records.hpp"
#include "notes/title.hpp"

namespace corvane::ui {

struct App;
class PeopleRowsMemo;

// The ids of the records a change is about to change, add or remove.
struct GraphChange {
  std::vector<std::string> persons;
  std::vector<std::string> families;
  std::vector<std::string> sources;
};

class GraphChangeLog {
 public:
  // Whether the copies cover every change since the lists were built at
  // revision `base`, the last one drawing revision `upto`.
  bool valid = false;
  Revision base = 0;
  Revision upto = 0;
  // The records as they were at `base` (as the graph's map entries, so
  // that they compare with the graph's without a copy); none for a record
  // made since.
  using PersonEntry = decltype(FamilyTree::persons)::value_type;
  using FamilyEntry = decltype(FamilyTree::families)::value_type;
  using SourceEntry = decltype(FamilyTree::sources)::value_type;
  std::unordered_map<std::string, std::optional<PersonEntry>> persons;
  std::unordered_map<std::string, std::optional<FamilyEntry>> families;
  std::unordered_map<std::string, std::optional<SourceEntry>> sources;
  // The tree's own place texts of the last build, before the place index's
  // texts join them (the term index holds the joined list).
  std::vector<std::string> tree_place_texts;
  // Where each logged person's and family's map entry was (null: none), and
  // whether a change copied the whole graph: with neither moved, the id
  // order of the last build still holds.
  std::unordered_map<std::string, const void*> person_nodes;
  std::unordered_map<std::string, const void*> family_nodes;
  bool graph_copied = false;

  void clear() {
    valid = false;
    persons.clear();
    families.clear();
    sources.clear();
    person_nodes.clear();
    family_nodes.clear();
    graph_copied = false;
  }
};

// The log kept beside the people rows' memo (created with it when null).
GraphChangeLog& graph_change_log(std::shared_ptr<PeopleRowsMemo>& memo);

// Whether the two records give the same people row.
bool person_rows_alike(const Person& a, const Person& b);
// Whether `rows` are the list the memo last made, under the settings of now
// (name order, language): then rows of unchanged persons need no check.
bool people_rows_still_current(const std::shared_ptr<PeopleRowsMemo>& memo, const std::vector<PersonListRow>& rows);
// The positions in `rows` of the persons `ids` that have a row there, through
// the memo's id order; none when `rows` are not the memo's current list.
std::optional<std::vector<std::uint32_t>> people_row_positions(const std::shared_ptr<PeopleRowsMemo>& memo,
                                                               const std::vector<PersonListRow>& rows,
                                                               std::span<const std::string> ids);

// App::tree_mut() for a change of exactly the records `change` names: what
// else the caller changes in the graph must leave the derived lists as they
// are (note paths, titles, times). Call it before changing them.
FamilyTree& tree_mut_changing(App& app, const GraphChange& change);

// Whether note times changed that no change named since the recent persons
// were chosen (App::tree_locations_mut sets it): the next build then
// chooses them from every row.
bool& recent_people_times_unknown(std::shared_ptr<PeopleRowsMemo>& memo);

// The notes of exactly the persons `ids` were just written: their file
// times become now (through App::tree_locations_mut), and the recent
// persons of the lists follow at once.
void touch_written_person_notes(App& app, std::span<const std::string> ids);

// The log no longer covers the changes made since the last build (a caller
// changed records it had not named): the next build is a full one.
void forget_graph_changes(App& app);

// The persons' note titles, kept with the graph for the saves
// (notes/title.hpp): current at `revision`, or not built.
struct KeptNoteTitles {
  std::shared_ptr<NoteTitleIndex> index;
  Revision revision = 0;
  bool built_once = false;  // the first build of the lists builds it too
};
KeptNoteTitles& kept_note_titles(std::shared_ptr<PeopleRowsMemo>& memo);
// The index of the graph as it is now: kept, patched for the logged
// changes, or else built whole.
NoteTitleIndex& current_note_titles(App& app);
// The index after the lists' build at which `log` ends: patched when the
// build is (`patched`), else built at the first build and dropped later.
// Returns the whole build to run, if one is due (it may run beside the
// other tables).
std::function<void()> note_titles_at_rebuild(App& app, const GraphChangeLog& log, bool patched);

// Whether every logged person and family still sits in the map entry it had
// when first logged (none added or removed) and no change copied the graph.
bool logged_records_unmoved(const GraphChangeLog& log, const FamilyTree& tree);

// Which of the derived tables may differ after the logged changes: those a
// named record differs in for what the table reads of it.
struct DerivedTablesTouched {
  bool rows = false;               // the people rows (and the names they give)
  bool terms = false;              // the term index but its place texts
  bool place_texts = false;        // the tree's place texts
  bool cited_by = false;
  bool shared_events = false;
  bool relation_backrefs = false;
  bool anniversaries = false;
  bool year_span = false;
  bool counts = false;             // the person and family counts
};
DerivedTablesTouched derived_tables_touched(const GraphChangeLog& log, const FamilyTree& tree);

}  // namespace corvane::ui
