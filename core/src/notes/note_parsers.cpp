/*
 * Turns the text of one note into a record, or into nothing when any step fails. Each parser takes
 * the same path: front_matter_of_kind finds the block and checks its type, a reader for that kind
 * decodes it, and the fields are then moved into the record with blank or redundant values
 * dropped. Because fields are moved out one by one, anything that still needs the title or name
 * has to run before that move or read it from the record. The source, research and place parsers
 * also take the note's body from the full text, not from the block.
 */
#include "notes/note_parsers.hpp"

#include <algorithm>

#include "notes/person_build.hpp"
#include "notes/reader.hpp"
#include "notes/research_frontmatter.hpp"
#include "notes/source_frontmatter.hpp"
#include "wikilink.hpp"
#include "model/ids.hpp"
#include "text.hpp"

namespace corvane {

namespace {

std::vector<std::string> aliases_without_title(std::vector<std::string> aliases, std::string_view title) {
  std::string_view t = text::trim(title);
  // Only the title is trimmed; an alias is compared as written. With the title " Census " the
  // alias "Census" goes, while "Census " with its trailing space stays.
  std::erase_if(aliases, [&](const std::string& a) { return a == t; });
  return aliases;
}

// The writers put "# <title>" where a note has no text of its own; reading
// that line back as the note's text would make every write change the record.
std::optional<std::string> body_unless_placeholder(std::string_view note, std::string_view title) {
  // Both sides are trimmed, so line ends around the heading do not matter. Only a body that is
  // nothing but the heading counts as absent: "# Census" gives nothing, "# Census\n\nSeen in 1900"
  // is kept whole, heading included.
  auto body = note_body_after_front_matter(note);
  if (body && text::trim(*body) == text::trim("# " + std::string(title))) return std::nullopt;
  return body;
}

}  // namespace

// The result is a view, not a copy, so the text behind `note` has to outlive it. The type is read
// on its own first, which lets a note of another kind drop out before its full front matter is
// decoded.
std::optional<std::string_view> front_matter_of_kind(std::string_view note, NoteKind kind) {
  auto block = front_matter_yaml(note);
  if (!block) return std::nullopt;
  auto hint = read_type_hint_block(*block);
  if (!hint || note_kind_from_type(hint->type) != kind) return std::nullopt;
  return block;
}

std::optional<std::string> note_record_fault(const yaml::Document& document, NoteKind kind) {
  // Generic because the three readers return different result types; the decoded record is thrown
  // away and only the error's message is kept.
  auto fault = [](const auto& record) -> std::optional<std::string> {
    if (record) return std::nullopt;
    return record.error().message;
  };
  switch (kind) {
    case NoteKind::Source: return fault(read_source_front_matter(document));
    case NoteKind::Research: return fault(deserialize_research_frontmatter(document));
    case NoteKind::Place: return fault(read_place_front_matter(document));
    default: return std::nullopt;
  }
}

std::optional<std::string> parse_person_note(std::string_view note) {
  auto block = front_matter_of_kind(note, NoteKind::Person);
  if (!block) return std::nullopt;
  auto fm = read_person_front_matter(*block);
  if (!fm) return std::nullopt;
  // The whole person is built just to take its id, so the id given here is the one the person
  // builder settles on.
  return person_from_front_matter(std::move(*fm), std::nullopt).first.id;
}

std::optional<Source> parse_source_note(std::string_view note) {
  auto block = front_matter_of_kind(note, NoteKind::Source);
  if (!block) return std::nullopt;
  auto fm = read_source_front_matter(*block);
  if (!fm) return std::nullopt;
  // A blank gedcom_id does not fail the note: the id then stays empty instead of becoming "@@".
  Source s;
  // An id written as a block scalar ends in a line end: the id is the same.
  if (const std::string_view id = text::trim(fm->gedcom_id); !id.empty())
    s.id = "@" + strip_xref_at_signs(id) + "@";
  // Has to come before the title is moved on the next line, since the title is what the aliases
  // are compared with.
  s.aliases = aliases_without_title(yaml_string_list(fm->aliases), fm->title);
  s.title = std::move(fm->title);
  s.media = std::move(fm->media);
  s.author = std::move(fm->author);
  s.publication = std::move(fm->publication);
  s.abbreviation = std::move(fm->abbreviation);
  s.category = std::move(fm->category);
  s.repository = std::move(fm->repository);
  s.call_number = std::move(fm->call_number);
  s.url = std::move(fm->url);
  s.text = std::move(fm->text);
  s.notes = body_unless_placeholder(note, s.title);
  s.custom_fields = std::move(fm->custom_fields);
  // The note's kind is already settled by the parser chosen, so `type` must not come back as a
  // custom field of the record.
  s.custom_fields.erase("type");
  return s;
}

std::optional<ResearchNote> parse_research_note(std::string_view note) {
  auto block = front_matter_of_kind(note, NoteKind::Research);
  if (!block) return std::nullopt;
  auto fm = deserialize_research_frontmatter(*block);
  if (!fm) return std::nullopt;
  ResearchNote r;
  r.id = std::string(text::trim(fm->gedcom_id));
  r.aliases = aliases_without_title(yaml_string_list(fm->aliases), fm->title);
  r.title = std::move(fm->title);
  r.question = std::move(fm->question);
  std::string_view status = text::trim(fm->status);
  // The match is exact after trimming: " solved " is Solved, but "Solved" with a capital, an empty
  // status or an unknown word is Open.
  r.status = status == "solved"      ? ResearchStatus::Solved
             : status == "abandoned" ? ResearchStatus::Abandoned
                                     : ResearchStatus::Open;
  for (auto& entry : fm->log) {
    // An entry without text is dropped together with its date and custom fields. A blank date only
    // leaves the entry undated.
    if (text::is_blank(entry.text)) continue;
    LogEntry e;
    if (entry.date && !text::is_blank(*entry.date)) e.date = std::move(entry.date);
    e.text = std::move(entry.text);
    e.custom_fields = std::move(entry.custom_fields);
    r.log.push_back(std::move(e));
  }
  // People are kept as link targets; an item that yields no target is left out.
  for (const auto& person : fm->people) {
    std::string_view target = parse_wikilink(person).target;
    if (!target.empty()) r.people.emplace_back(target);
  }
  r.searches = search_attempts_from_front_matter(std::move(fm->searches));
  if (fm->conclusion && !text::is_blank(*fm->conclusion)) r.conclusion = std::move(fm->conclusion);
  r.notes = body_unless_placeholder(note, r.title);
  r.custom_fields = std::move(fm->custom_fields);
  r.custom_fields.erase("type");
  return r;
}

std::optional<PlaceNote> parse_place_note(std::string_view note) {
  auto block = front_matter_of_kind(note, NoteKind::Place);
  if (!block) return std::nullopt;
  auto fm = read_place_front_matter(*block);
  if (!fm) return std::nullopt;
  PlaceNote p;
  p.lat = fm->lat;
  p.lon = fm->lon;
  p.id = std::move(fm->id);
  // `name` is a view into fm->name, so the alias loop has to finish before that string is moved
  // into the record. Here both sides are trimmed for the comparison, and a kept alias keeps its
  // own spacing.
  std::string_view name = text::trim(fm->name);
  for (auto& alias : fm->aliases)
    if (text::trim(alias) != name) p.aliases.push_back(std::move(alias));
  p.name = std::move(fm->name);
  p.historical_names = std::move(fm->historical_names);
  p.display_name = std::move(fm->display_name);
  p.region = std::move(fm->region);
  p.country = std::move(fm->country);
  p.county = std::move(fm->county);
  p.parish = std::move(fm->parish);
  // An unknown source word does not fail the note; it counts as Manual.
  p.source = coord_source_from_word(fm->source).value_or(CoordSource::Manual);
  p.notes = note_body_after_front_matter(note);
  p.custom_fields = std::move(fm->custom_fields);
  p.custom_fields.erase("type");
  return p;
}

}  // namespace corvane
