/*
 * Rebuilds one record from its note file in steps: read the file, split off the front matter,
 * parse the YAML, take the type hint and branch on the kind. The two readers share these steps but
 * report differently: read_changed_note tells a file that is no such note (null pointer) from one
 * that cannot be read (error), while read_note_union_facts gives nullopt for both. Person notes
 * are built from the document already parsed; source and research notes go as whole text to their
 * own parsers.
 */
#include "notes/changed_note.hpp"

#include <fmt/format.h>

#include "notes/note_parsers.hpp"
#include "notes/parallel_parse.hpp"
#include "notes/person_build.hpp"
#include "notes/person_frontmatter.hpp"
#include "notes/person_links.hpp"
#include "notes/reader.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

std::expected<ChangedNotePtr, NoteReadError> read_changed_note(const fs::path& path) {
  auto file = read_note_file(path);
  if (!file) return std::unexpected(std::move(file.error()));
  // The load lists such a note as unreadable; here it is a note that cannot be read.
  if (file->too_large)
    return std::unexpected(NoteReadError{
        NoteReadError::Kind::Io, fmt::format("{}: the note is larger than {} MiB ({} bytes)", path.string(),
                                             kMaxNoteBytes >> 20, file->size)});
  const std::string& note = file->text;
  auto block = split_front_matter(note);
  if (!block) return ChangedNotePtr{};
  // Broken YAML or a block without a readable type is no note of ours: passed over.
  auto document = yaml::parse_document(front_matter_yaml_of_block(note, *block));
  if (!document) return ChangedNotePtr{};
  auto hint = read_type_hint_document(*document);
  if (!hint) return ChangedNotePtr{};

  // Notes without an id get the ones the vault load gives them, so a note
  // read back here keeps the id it had in the loaded vault.
  switch (note_kind_from_type(hint->type)) {
    case NoteKind::Person: {
      auto fm = read_person_front_matter(*document);
      // From here the note counts as a person note, so a failure is an error and not a null
      // pointer, as it is for the two kinds below.
      if (!fm) return std::unexpected(NoteReadError{NoteReadError::Kind::Yaml, fm.error().message});
      auto built = person_from_front_matter(std::move(*fm), note_body_after_block(note, *block));
      return std::make_shared<const ChangedNote>(ChangedNote{std::move(built.first)});
    }
    case NoteKind::Source: {
      auto source = parse_source_note(note);
      if (!source) return ChangedNotePtr{};
      // The stem "census" gives the id "@S_census@"; an id that is not blank is kept.
      if (text::is_blank(source->id)) source->id = fmt::format("@S_{}@", note_file_stem(path));
      return std::make_shared<const ChangedNote>(ChangedNote{std::move(*source)});
    }
    case NoteKind::Research: {
      auto research = parse_research_note(note);
      if (!research) return ChangedNotePtr{};
      const std::string stem = note_file_stem(path);
      // The stem may serve twice: a note "wills" with neither id nor title becomes "@Q_wills@",
      // titled "wills".
      if (text::is_blank(research->id)) research->id = fmt::format("@Q_{}@", stem);
      if (text::is_blank(research->title)) research->title = stem;
      return std::make_shared<const ChangedNote>(ChangedNote{std::move(*research)});
    }
    default:
      return ChangedNotePtr{};
  }
}

std::optional<std::map<std::uint64_t, std::vector<Event>>> read_note_union_facts(const fs::path& path) {
  auto file = read_note_file(path);
  if (!file || file->too_large) return std::nullopt;
  const std::string& note = file->text;
  auto block = split_front_matter(note);
  if (!block) return std::nullopt;
  auto document = yaml::parse_document(front_matter_yaml_of_block(note, *block));
  if (!document) return std::nullopt;
  auto hint = read_type_hint_document(*document);
  if (!hint || note_kind_from_type(hint->type) != NoteKind::Person) return std::nullopt;
  auto fm = read_person_front_matter(*document);
  if (!fm) return std::nullopt;
  Person person;
  RelationEntries entries;
  person_from_front_matter(std::move(*fm), note_body_after_block(note, *block), person, entries);
  std::map<std::uint64_t, std::vector<Event>> facts;
  // With nothing converted the result is an empty map, not nullopt: the note did read. try_emplace
  // keeps the first entry of a union number, so a later one with the same number adds nothing.
  if (const RelationEntries::Converted* converted = entries.converted())
    for (const WrittenUnion& entry : converted->marriages)
      if (entry.details.union_id) facts.try_emplace(entry.details.union_id->value, entry.details.events);
  return facts;
}

}  // namespace corvane
