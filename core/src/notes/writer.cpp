/*
 * Turns the records of a family tree into note files under a vault folder, and stamps records with
 * the current time. Source link names and person titles are worked out once, before the person
 * loop, and shared by the person and research notes. A failure returns at once and leaves the
 * notes written before it in place. The write pass takes the tree as const and sets no stamps, so
 * recording them is up to its caller.
 */
#include "notes/writer.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "files.hpp"

#include "notes/note_paths.hpp"
#include "notes/relations.hpp"
#include "notes/research_frontmatter.hpp"
#include "notes/source_frontmatter.hpp"
#include "notes/title.hpp"
#include "notes/titles.hpp"

namespace corvane {

namespace fs = std::filesystem;

std::expected<void, NoteWriteError> write_all_notes(const FamilyTree& tree, const fs::path& vault) {
  static const std::vector<std::string> kNoneKnownNew;
  return write_all_notes(tree, vault, kNoneKnownNew);
}

std::expected<void, NoteWriteError> write_all_notes(const FamilyTree& tree, const fs::path& vault,
                                                    const std::vector<std::string>& known_new,
                                                    const WrittenNoteSink& on_written,
                                                    const NewNoteWrite& write_new,
                                                    const TitleMap* given_titles) {
  std::error_code ec;
  fs::create_directories(vault / kPersonsFolder, ec);
  // Checked before the first note, so an unusable persons folder fails the pass with no note
  // written.
  if (ec || !fs::is_directory(vault / kPersonsFolder))
    return std::unexpected(NoteWriteError{NoteWriteError::Kind::Io,
                                          fmt::format("{}: {}", (vault / kPersonsFolder).string(),
                                                      ec ? ec.message() : std::string("not a folder"))});
  const NoteWriteTarget target{vault, true};

  // The known_new list is consulted for persons only; a source or research path in it still takes
  // the ordinary write.
  for (const auto& [id, source] : tree.sources) {
    NoteWriteResult r = write_source_note(target, source, source_note_rel_path(tree, id));
    if (!r.has_value()) return std::unexpected(r.error());
  }

  const SourceLinkNames links = source_link_names(tree);
  TitleMap made_titles;
  if (!given_titles) made_titles = assign_person_note_titles(tree.persons);
  // A reference, so titles given by the caller are not copied; made_titles is declared outside the
  // branch to outlive it.
  const TitleMap& titles = given_titles ? *given_titles : made_titles;
  static const std::string kNoTitle;
  // Looked up once per person: a hash probe instead of a search of the
  // sorted list.
  const std::unordered_set<std::string_view> new_paths(known_new.begin(), known_new.end());
  for (const auto& [id, person] : tree.persons) {
    auto t = titles.find(person.id);
    // A person missing from the titles gets an empty title instead of failing the pass.
    const std::string& title = t == titles.end() ? kNoTitle : t->second;
    NoteRelations relations = person_relations_for_note(person, tree.families, titles, links);
    const std::string rel = person_note_rel_path(tree, id);
    // new_paths holds views into known_new, so that list must stay unchanged until the loop ends,
    // also by the callbacks.
    if (!new_paths.empty() && new_paths.contains(rel)) {
      // Its folder was made above or by an earlier note of the same folder.
      auto text = render_person_note(person, title, relations, links);
      if (!text) return std::unexpected(text.error());
      const fs::path path = vault / fs::path(rel);
      if (path.parent_path() != vault / kPersonsFolder) fs::create_directories(path.parent_path(), ec);
      if (auto written = write_new ? write_new(path, *text)
                                   : write_file_atomically(path, *text, AtomicWriteMode::NewInJournaledPass);
          !written)
        return std::unexpected(NoteWriteError{NoteWriteError::Kind::Io, written.error().message});
      // Reached only after a successful write; persons written through write_person_note below are
      // not reported here.
      if (on_written) on_written(path, *text);
      continue;
    }
    NoteWriteResult r = write_person_note(person, title, relations, links, vault, true, rel);
    if (!r.has_value()) return std::unexpected(r.error());
  }

  for (const auto& [id, note] : tree.research_notes) {
    NoteWriteResult r = write_research_note(target, note, research_note_rel_path(tree, id), titles, links);
    if (!r.has_value()) return std::unexpected(r.error());
  }
  return {};
}

namespace {
FileTime now() { return FileTime::clock::now(); }
}  // namespace

// Replaces an earlier stamp or adds a first one. The time is that of the call, not read from the
// file, and the id is not checked against the tree's persons.
void touch_person_mtime(FamilyTree& tree, const std::string& id) { tree.person_mtimes.insert_or_assign(id, now()); }
void touch_source_mtime(FamilyTree& tree, const std::string& id) { tree.source_mtimes.insert_or_assign(id, now()); }
void touch_research_mtime(FamilyTree& tree, const std::string& id) {
  tree.research_mtimes.insert_or_assign(id, now());
}

}  // namespace corvane
