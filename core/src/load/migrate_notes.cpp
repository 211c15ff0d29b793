#include "load/migrate_notes.hpp"

#include "vault/journal.hpp"
#include "vault/safety_net.hpp"

#include <algorithm>
#include <set>
#include <system_error>
#include <unordered_map>

#include "i18n/locale.hpp"
#include "notes/note_parsers.hpp"
#include "notes/note_paths.hpp"
#include "note_stem.hpp"
#include "notes/parallel_parse.hpp"
#include "notes/reader.hpp"
#include "notes/titles.hpp"
#include "load/vault_load.hpp"
#include "notes/walk.hpp"
#include "notes/wikilink_scan.hpp"
#include "notes/writer.hpp"
#include "text.hpp"
#include "files.hpp"

namespace fs = std::filesystem;

namespace corvane {

namespace {

std::string rel_text(const fs::path& file, const fs::path& vault) {
  fs::path rel = file.lexically_relative(vault);
  if (rel.empty() || *rel.begin() == "..") rel = file;
  std::string out = text::decode_utf8_lossy(rel.generic_string());
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string first_component(const std::string& rel) { return rel.substr(0, rel.find('/')); }

std::string file_stem(const std::string& rel) {
  return text::decode_utf8_lossy(fs::path(rel).stem().generic_string());
}

std::string folder_path(std::string_view folder, std::string_view id) {
  return std::string(folder) + "/" + note_stem_from_id(id) + ".md";
}

using NameTable = LinkNameTable;

// The names a link may give a note by: the names the notes go by in the
// vault (a later kind wins a clash), then the records' own titles where no
// note goes by them yet.
NameTable link_name_table(const FamilyTree& tree, const MigrationPlaceSteps* places) {
  NameTable names;
  for (const auto* recorded : {&tree.note_titles, &tree.source_stems, &tree.research_stems})
    for (const auto& [id, name] : *recorded) names.insert_or_assign(std::string(text::trim(name)), id);
  for (const auto& [id, title] : assign_person_note_titles(tree.persons))
    names.try_emplace(std::string(text::trim(title)), id);
  for (const auto& [id, source] : tree.sources) names.try_emplace(std::string(text::trim(source.title)), id);
  for (const auto& [id, note] : tree.research_notes) names.try_emplace(std::string(text::trim(note.title)), id);
  if (places)
    for (const auto& [name, id] : places->link_names()) names.try_emplace(std::string(text::trim(name)), id);
  names.erase(std::string());
  return names;
}

// Points the links by name in every note body at the id-named notes; the
// number of links that matched a name.
std::uint64_t retarget_body_links(FamilyTree& tree, const NameTable& names) {
  std::uint64_t count = 0;
  auto retarget = [&](auto& body) {
    if (!body) return;
    auto [text, matched] = retarget_wikilinks(*body, names);
    count += matched;
    if (matched) body = std::move(text);
  };
  for (auto& [id, person] : tree.persons) retarget(person.notes);
  for (auto& [id, source] : tree.sources) retarget(source.notes);
  for (auto& [id, note] : tree.research_notes) retarget(note.notes);
  return count;
}

}  // namespace

MigrationReport migrate_vault_notes(const fs::path& vault, MigrationPlaceSteps* places) {
  MigrationReport report;
  auto loaded = read_family_tree(vault);
  if (!loaded) {
    report.errors.emplace_back(text::decode_utf8_lossy(vault.native()), lookup_text("migration.unreadable"));
    return report;
  }
  FamilyTree tree = std::move(*loaded);
  // The migration names every person note after its id: a note filed under
  // another name is written to its id's file, wherever the read found it.
  std::erase_if(tree.note_paths, [&](const auto& entry) {
    return tree.persons.contains(entry.first) && file_stem(entry.second) != note_stem_from_id(entry.first);
  });
  // Every note is kept (as a hard link, at no cost) before the first one
  // changes, under the pass journal: a migration cut off half way is undone
  // at the next open. The user's copy is the job's own safety-net entry.
  PassJournal plan;
  plan.pass = "migration";
  plan.entry = rel_text(safety_net_entry_path(vault, "migration-undo"), vault);
  auto pass = JournaledPass::begin(vault, std::move(plan));
  if (pass) {
    if (auto kept = pass->keep_folder("."); !kept) {
      pass->roll_back();
      report.errors.emplace_back(text::decode_utf8_lossy(vault.native()), kept.error().message);
      return report;
    }
  } else {
    report.errors.emplace_back(text::decode_utf8_lossy(vault.native()), pass.error().message);
    return report;
  }
  if (places) places->prepare(vault, tree, report);

  // A note named by its title is written to its id-named file below and the
  // old file removed: the links that named it follow it.
  NameTable names = link_name_table(tree, places);
  report.links_rewritten = retarget_body_links(tree, names);
  if (places) report.links_rewritten += places->retarget_links(names);

  std::set<std::string> expected;
  for (const auto& [id, p] : tree.persons) expected.insert(person_note_rel_path(tree, id));
  for (const auto& [id, s] : tree.sources) expected.insert(source_note_rel_path(tree, id));
  for (const auto& [id, r] : tree.research_notes) expected.insert(research_note_rel_path(tree, id));
  if (places)
    for (auto& rel : places->expected_files()) expected.insert(std::move(rel));

  std::vector<std::pair<std::string, std::string>> superseded;
  for (const auto& file : list_markdown_files(vault)) {
    std::string rel = rel_text(file, vault);
    if (expected.contains(rel)) continue;
    auto read = read_note_file(file);
    if (!read || read->too_large) continue;
    const std::string& note = read->text;
    auto block = front_matter_block_lenient(note);
    if (!block) continue;
    auto type = front_matter_line_value(*block, "type");
    if (!type || text::trim(*type).empty()) continue;
    std::optional<std::string> target;
    switch (read_type_hint(note)) {
      case NoteKind::Person:
        if (auto id = parse_person_note(note); id && tree.persons.contains(*id))
          target = folder_path(kPersonsFolder, *id);
        break;
      case NoteKind::Source:
        if (first_component(rel) != kSourcesFolder) break;
        if (auto source = parse_source_note(note)) {
          std::string id = text::trim(source->id).empty() ? "@S_" + file_stem(rel) + "@" : source->id;
          if (tree.sources.contains(id)) target = folder_path(kSourcesFolder, id);
        }
        break;
      case NoteKind::Research:
        if (first_component(rel) != kResearchFolder) break;
        if (auto research = parse_research_note(note)) {
          std::string id = text::trim(research->id).empty() ? "@Q_" + file_stem(rel) + "@" : research->id;
          if (tree.research_notes.contains(id)) target = folder_path(kResearchFolder, id);
        }
        break;
      case NoteKind::Place:
        if (places && first_component(rel) == kPlacesFolder) target = places->superseding_file(rel, note);
        break;
      default:
        break;
    }
    if (target && *target != rel) {
      superseded.emplace_back(rel, *target);
    } else {
      report.skipped.push_back(rel);
    }
  }
  std::sort(superseded.begin(), superseded.end());
  std::sort(report.skipped.begin(), report.skipped.end());

  if (auto written = write_all_notes(tree, vault); !written) {
    pass->roll_back();
    report.errors.emplace_back("Persons", written.error().display());
    return report;
  }
  pass_step_boundary();
  if (places) places->write(vault, report);
  pass_step_boundary();
  report.records = tree.persons.size() + tree.sources.size() + tree.research_notes.size();
  if (!report.errors.empty()) {
    pass->close(false);
    return report;
  }

  for (const auto& [old_rel, new_rel] : superseded) {
    std::error_code ec;
    auto new_path = join_vault_relative_path(vault, new_rel);
    auto old_path = join_vault_relative_path(vault, old_rel);
    if (!new_path || !old_path || !fs::exists(*new_path, ec) || ec) {
      report.skipped.push_back(old_rel);
      continue;
    }
    if (fs::remove(*old_path, ec)) {
      pass_step_boundary();
      report.removed.push_back(old_rel);
    } else if (ec && ec != std::errc::no_such_file_or_directory) {
      report.errors.emplace_back(old_rel, ec.message());
    }
  }
  std::sort(report.skipped.begin(), report.skipped.end());
  report.skipped.erase(std::unique(report.skipped.begin(), report.skipped.end()), report.skipped.end());
  pass->close(false);
  return report;
}

}  // namespace corvane
