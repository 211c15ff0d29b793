/*
 * Turns export messages into native dialogs and then into background jobs that write a data file,
 * a static site or a PDF report. Each export takes two messages: the first opens a dialog, the
 * second carries the chosen path and starts the job; a last message brings the outcome to the
 * status line. Before a job starts, the target is checked against the open vault, and the graph,
 * the settings and the writer are put into a job value. Data and site exports may first cut the
 * graph down to a branch, while reports take the whole snapshot.
 */
#include "gui/vault_ops/exports.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app_identity.hpp"
#include "config/settings_file.hpp"
#include "exporter/exporters.hpp"
#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/status.hpp"
#include "gui/background/export_jobs.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "gui/vault_ops/save_results.hpp"
#include "gui/views/tree/site_cards.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/family_walks.hpp"
#include "model/privacy.hpp"
#include "reports/report_entry.hpp"
#include "reports/site_export.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

// --- Branch selection

using IdSet = std::unordered_set<std::string>;

IdSet descendant_set(const FamilyTree& tree, const std::string& person) {
  IdSet set;
  for (RelativeEntry& entry : reachable_relatives(tree, person, true, true)) set.insert(std::move(entry.id));
  return set;
}

// Walks upwards with a stack of its own, so a long line of ancestors does not deepen the call
// stack. The start person is part of the result, and an id without a person record is dropped, so
// the set names existing persons only.
IdSet ancestor_set(const FamilyTree& tree, const std::string& person) {
  IdSet set;
  std::vector<std::string> stack{person};
  while (!stack.empty()) {
    std::string id = std::move(stack.back());
    stack.pop_back();
    auto found = tree.persons.find(id);
    if (found == tree.persons.end()) continue;
    // A person met again (a cycle in the parent links) is not walked twice.
    if (!set.insert(id).second) continue;
    // Every family the person is a child of counts: someone recorded as a child in two families
    // brings in the partners of both.
    for (const std::string& family_id : found->second.families_as_child) {
      auto family = tree.families.find(family_id);
      if (family == tree.families.end()) continue;
      if (family->second.partner1) stack.push_back(*family->second.partner1);
      if (family->second.partner2) stack.push_back(*family->second.partner2);
    }
  }
  return set;
}

// Collects the ids of cited sources; a citation whose target gives no source id adds nothing.
void cite(IdSet& cited, const std::vector<SourceCitation>& citations) {
  for (const SourceCitation& citation : citations)
    if (const SourceId* id = target_id(citation.target)) cited.insert(id->value);
}

void cite_events(IdSet& cited, const std::vector<Event>& events) {
  for (const Event& event : events) cite(cited, event.sources);
}

// Must visit each place where a person record holds citations: a source cited only from a place
// left out here would be missing from the exported branch. Unions not tied to a family yet have no
// family record to be found through, so they are read here.
void cite_person(IdSet& cited, const Person& person) {
  cite(cited, person.sources);
  if (person.birth) cite(cited, person.birth->sources);
  if (person.death) cite(cited, person.death->sources);
  cite_events(cited, person.events);
  for (const Attribute& attribute : person.attributes) cite(cited, attribute.sources);
  for (const UnresolvedUnion& union_ : person.unresolved_links().marriages) {
    cite(cited, union_.sources);
    cite_events(cited, union_.events);
  }
}

// Builds a separate graph from the kept members. Families are trimmed on a copy, so the vault's
// own graph stays as it is. The order matters: families and persons first, then the memberships,
// then the sources, which are chosen by what the kept records cite.
FamilyTree branch_graph(const FamilyTree& tree, const IdSet& members) {
  FamilyTree branch = FamilyTree::new_empty();
  auto kept = [&](const std::optional<std::string>& id) { return id && members.contains(*id); };
  for (const auto& [id, family] : tree.families) {
    Family copy = family;
    if (!kept(copy.partner1)) copy.partner1.reset();
    if (!kept(copy.partner2)) copy.partner2.reset();
    std::erase_if(copy.children, [&](const std::string& child) { return !members.contains(child); });
    // Counts who is left after trimming. With one kept partner and one kept child of three the
    // count is 2 and the family stays; with a kept partner alone it is 1, and the family goes
    // because it links nobody.
    const std::size_t count = copy.children.size() + (copy.partner1 ? 1 : 0) + (copy.partner2 ? 1 : 0);
    if (count < 2) continue;
    branch.families.emplace(id, std::move(copy));
  }
  for (const std::string& id : members)
    if (auto found = tree.persons.find(id); found != tree.persons.end()) branch.persons.emplace(id, found->second);
  // The copied persons come with the family links of the whole graph, so this has to follow once
  // both maps are filled.
  branch.rebuild_family_memberships();

  IdSet cited;
  for (const auto& [id, person] : branch.persons) cite_person(cited, person);
  for (const auto& [id, family] : branch.families) {
    cite(cited, family.sources);
    cite_events(cited, family.events);
  }
  // A citation names "S1" where the sources are keyed "@S1@"; either form counts.
  for (const auto& [id, source] : tree.sources) {
    // At least three characters are needed for something to stand between the signs: "@S1@" gives
    // "S1", while "@@" is compared as it is.
    const std::string_view bare = id.size() >= 3 && id.front() == '@' && id.back() == '@'
                                      ? std::string_view(id).substr(1, id.size() - 2)
                                      : std::string_view(id);
    if (cited.contains(id) || cited.contains(std::string(bare))) branch.sources.emplace(id, source);
  }
  branch.place_coords = tree.place_coords;
  return branch;
}

// --- Shared steps

std::string export_failed_text(std::string_view why) {
  return lookup_text_with_args("status.export_failed", {{"err", std::string(why)}});
}

// The open vault an export to `target` may read; none without one, and
// none (with the refusal shown) when the target lies inside it.
VaultWorkspace* vault_to_export_to(App& app, const fs::path& target) {
  // A missing vault ends the export silently; only a target inside the vault puts an error on the
  // status line. Callers just stop on null.
  VaultWorkspace* ws = app.workspace();
  if (!ws) return nullptr;
  if (export_target_inside_vault(ws->vault_root, target)) {
    app.set_status(status_line_error(export_failed_text(lookup_text("status.export_inside_vault"))));
    return nullptr;
  }
  return ws;
}

void show_pick_person(App& app) { app.set_status(status_line_error(lookup_text("status.export_pick_person"))); }

// The reference year of the privacy view; the setting counts as on when absent.
std::optional<std::int32_t> export_reference_year() {
  // The settings are loaded anew for each export, so a changed setting counts from the next one
  // on.
  return privacy_reference_year(effective_anonymize_living_on_export(load_app_config()));
}

// The graph a data or site export writes: the shared snapshot for the whole
// vault, the branch in a handle of its own; none (after the error status)
// when the branch lacks its person.
SharedTree scoped_graph(App& app, const VaultWorkspace& ws) {
  ExportScopeSelection selection = export_scope_selection(app.export_scope, app.export_person, *ws.tree);
  if (std::holds_alternative<PersonNeeded>(selection)) {
    show_pick_person(app);
    return nullptr;
  }
  // The branch is moved out of the selection into a shared handle, which keeps it alive for the
  // job after this call has returned.
  if (auto* branch = std::get_if<BranchGraph>(&selection))
    return std::make_shared<const FamilyTree>(std::move(branch->tree));
  return app.vault_model_shared_snapshot();
}

// Shows the running notice before the task is handed back; the outcome message later puts its own
// line there.
tk::Task start_export_job(App& app, std::function<ExportOutcome()> job) {
  app.replace_status(StatusLine::ordinary(lookup_text("status.exporting")));
  return export_result_task(std::move(job));
}

// --- Arms

tk::Task export_data_to(App& app, BuiltinId exporter_id, const std::optional<fs::path>& target) {
  // No path means the dialog was cancelled, which leaves the status line alone.
  if (!target) return {};
  const ExporterEntry* row = find_exporter(app.profile->export_actions(), exporter_id);
  if (!row) return {};
  VaultWorkspace* ws = vault_to_export_to(app, *target);
  if (!ws) return {};
  SharedTree family = scoped_graph(app, *ws);
  if (!family) return {};
  DataExportJob job;
  job.target = *target;
  // The context is made from the graph while the local handle still holds it; moving the handle
  // into the job first would leave a null pointer to read here.
  job.context = vault_export_context(*family, ws->vault_root, ws->place_index.get());
  job.family = std::move(family);
  job.reference_year = export_reference_year();
  job.write = row->write;
  // The lambda is mutable because it moves the job out when it runs, so it is good for one run.
  return start_export_job(app, [job = std::move(job)]() mutable { return run_data_export(std::move(job)); });
}

tk::Task export_site_to(App& app, const std::optional<fs::path>& folder) {
  if (!folder || !app.vault_open()) return {};
  std::optional<SiteExportRequest> request = site_export_request(app, *folder);
  if (!request) return {};
  return start_export_job(app, [site = std::move(*request)]() mutable { return run_site_export(std::move(site)); });
}

tk::Task export_report(App& app, const std::string& person_id, BuiltinId report_id) {
  // The overlay is closed before the report is looked up, so it goes away even when the id matches
  // no report.
  if (VaultWorkspace* ws = app.workspace()) ws->overlay.reset();
  const ReportKindEntry* row = find_report_kind(app.profile->report_actions(), report_id);
  if (!row) return {};
  return open_report_save_dialog(person_id, row->id, row->default_file_name);
}

tk::Task export_report_to(App& app, const std::string& person_id, BuiltinId report_id,
                          const std::optional<fs::path>& target) {
  if (!target) return {};
  // The message carries the id alone across the dialog, so the row is looked up again for its
  // render step.
  const ReportKindEntry* row = find_report_kind(app.profile->report_actions(), report_id);
  if (!row) return {};
  VaultWorkspace* ws = vault_to_export_to(app, *target);
  if (!ws) return {};
  // Reports always see the whole vault: the branch setting is for data and sites.
  ReportExportJob job;
  job.target = *target;
  job.person_id = person_id;
  job.family = app.vault_model_shared_snapshot();
  job.reference_year = export_reference_year();
  job.render = row->render;
  return start_export_job(app, [job = std::move(job)]() mutable { return run_report_export(std::move(job)); });
}

void show_export_outcome(App& app, const ExportOutcome& outcome) {
  if (outcome.result)
    app.set_status(StatusLine::ordinary(lookup_text_with_args("status.export_done", {{"path", *outcome.result}})));
  else
    app.set_status(status_line_error(export_failed_text(outcome.result.error())));
}

// The root's final name ("/a/b/" is "b"); empty for a root.
std::string final_name(const fs::path& root) {
  // "/a/b/" has no filename, so its parent "/a/b" is taken and gives "b". The parent of "/" is "/"
  // itself, so a root is left alone and ends up empty.
  fs::path normal = root.lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal.parent_path() != normal)
    normal = normal.parent_path();
  if (!normal.has_filename() || normal.filename() == "." || normal.filename() == "..") return {};
  return text::decode_utf8_lossy(normal.filename().native());
}

}  // namespace

// A person who is set but no longer in the graph counts the same as none, so a stale choice asks
// for a new person instead of giving an empty branch.
ExportScopeSelection export_scope_selection(ExportScope scope, const std::optional<std::string>& person,
                                            const FamilyTree& tree) {
  if (scope == ExportScope::All) return WholeVault{};
  if (!person || !tree.persons.contains(*person)) return PersonNeeded{};
  const IdSet members = scope == ExportScope::Descendants ? descendant_set(tree, *person) : ancestor_set(tree, *person);
  return BranchGraph{branch_graph(tree, members)};
}

// For the extension "ged" the filter is named "GED" and the proposed name ends in "-export.ged".
tk::Task open_export_data_dialog(BuiltinId exporter_id, std::string_view extension) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::SaveFile;
  request.filters.push_back(tk::FileFilter{text::to_upper(extension), {std::string(extension)}});
  request.file_name = app_identity().short_name + "-export." + std::string(extension);
  // The exporter's id is captured because the dialog's answer brings back nothing but a path.
  return file_dialog_task(std::move(request), [exporter_id](std::optional<fs::path> path) -> Message {
    return m::ExportDataTo{exporter_id, std::move(path)};
  });
}

tk::Task open_site_folder_dialog() {
  return file_dialog_task({FileDialogRequest::Kind::Folder, {}},
                          [](std::optional<fs::path> folder) -> Message { return m::ExportSiteTo{std::move(folder)}; });
}

tk::Task open_report_save_dialog(std::string person_id, BuiltinId report_id, std::string_view default_file_name) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::SaveFile;
  request.filters.push_back(tk::FileFilter{"PDF", {"pdf"}});
  request.file_name = std::string(default_file_name);
  return file_dialog_task(std::move(request),
                          [person_id = std::move(person_id), report_id](std::optional<fs::path> path) -> Message {
                            return m::ExportReportTo{person_id, report_id, std::move(path)};
                          });
}

// Unset gives 2, a setting of 5 gives 3, and 0 stays 0.
std::uint32_t site_tree_generations(std::optional<std::uint32_t> setting) {
  return setting ? std::min<std::uint32_t>(*setting, 3) : 2;
}

// The folder is checked before the graph is chosen, so a refused folder costs no branch copy and
// shows its own error instead of the one about the person.
std::optional<SiteExportRequest> site_export_request(App& app, const fs::path& folder) {
  VaultWorkspace* ws = vault_to_export_to(app, folder);
  if (!ws) return std::nullopt;
  SharedTree family = scoped_graph(app, *ws);
  if (!family) return std::nullopt;
  const AppConfig config = load_app_config();
  SiteExportRequest request;
  request.output_folder = folder;
  request.vault_folder = ws->vault_root;
  request.reference_year = privacy_reference_year(effective_anonymize_living_on_export(config));
  request.options.site_title = final_name(ws->vault_root);
  // A vault at the root of a drive has no folder name, so the product's display name becomes the
  // title.
  if (request.options.site_title.empty()) request.options.site_title = app.profile->app_identity().display_name;
  // The founder comes from the whole vault, also for a branch site.
  const FamilyTree& whole = *ws->tree;
  request.options.root_person = vault_founder_person(
      config.archives, ws->vault_root, [&](std::string_view id) { return whole.persons.contains(std::string(id)); });
  request.options.mini_tree_generations = site_tree_generations(config.site_tree_gens);
  request.family = std::move(family);
  request.tree_cards = site_tree_cards();
  return request;
}

// An empty task means the message was handled with nothing left to run; nullopt means it belongs
// to another handler. An unknown exporter id therefore still counts as handled.
std::optional<tk::Task> export_arm(App& app, Message& message) {
  if (auto* m = message.get_if<m::ExportData>()) {
    const ExporterEntry* row = find_exporter(app.profile->export_actions(), m->v0);
    if (!row) return tk::Task{};
    return open_export_data_dialog(row->id, row->extension);
  }
  if (auto* m = message.get_if<m::ExportDataTo>()) return export_data_to(app, m->v0, m->v1);
  if (message.get_if<m::ExportSite>()) return open_site_folder_dialog();
  if (auto* m = message.get_if<m::ExportSiteTo>()) return export_site_to(app, m->v0);
  if (auto* m = message.get_if<m::ExportReport>()) return export_report(app, m->person_id, m->report_id);
  if (auto* m = message.get_if<m::ExportReportTo>()) return export_report_to(app, m->person_id, m->report_id, m->path);
  if (auto* m = message.get_if<m::ExportWritten>()) {
    // The outcome travels behind a pointer, and a message without one changes nothing on the
    // status line.
    if (m->v0) show_export_outcome(app, *m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::NoteWriteErrors>()) {
    report_note_write_failures(app, m->v0);
    return tk::Task{};
  }
  return std::nullopt;
}

std::optional<tk::Task> open_reports_arm(App& app, Message& message) {
  auto* m = message.get_if<m::OpenReports>();
  if (!m) return std::nullopt;
  // A new card replaces whatever the overlay slot held. Without an open vault nothing is shown,
  // yet the message still counts as taken.
  if (VaultWorkspace* ws = app.workspace())
    ws->overlay = ReportsChooserOverlay{std::make_shared<ReportsChooserState>(ReportsChooserState{m->person_id})};
  return tk::Task{};
}

}  // namespace corvane::ui
