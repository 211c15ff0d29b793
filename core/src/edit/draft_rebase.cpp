/*
 * Builds a new form draft by a three-way merge of what the form holds, the draft it was opened
 * with and the draft now on disk. Members are registered one after another on a single merge
 * object, under the key a user would look for in the note. Two members may share a key, so the
 * merge's conflicts are then reduced to one per key before they are returned with the merged
 * draft.
 */
#include "edit/draft_rebase.hpp"

#include <type_traits>
#include <utility>

namespace corvane {

PersonDraftRebase rebase_person_draft(const PersonDraft& form, const PersonDraft& opened, const PersonDraft& disk) {
  using D = PersonDraft;
  ThreeWayMerge<D> m(form, opened, disk);
  // Named by the note's own keys, as the user finds them in the file.
  m.own(&D::id)
      .field(&D::given, "given")
      .field(&D::surname, "married_name")
      .field(&D::maiden, "maiden_name")
      .field(&D::nickname, "nickname")
      .field(&D::birth_date, "born")
      .field(&D::birth_note, "born_note")
      .field(&D::birth_place, "birthplace")
      .field(&D::birth_place_link, "birthplace")
      .field(&D::death_date, "died")
      .field(&D::death_place, "deathplace")
      .field(&D::death_place_link, "deathplace")
      .field(&D::death_note, "died_note")
      .field(&D::death_cause, "died_cause")
      .field(&D::birth_citations, "born_sources")
      .field(&D::death_citations, "died_sources")
      .field(&D::citations, "sources")
      .field(&D::loaded_citations, "sources")
      .field(&D::loaded_media, "media")
      .field(&D::loaded_relations, "relations")
      .field(&D::notes, "the note's text")
      .field(&D::event_rows, "events")
      .field(&D::attribute_rows, "facts")
      .field(&D::tags, "tags")
      .field(&D::parent_couples, "parents")
      .field(&D::unions, "marriages")
      .own(&D::partner_search)
      .field(&D::children, "children")
      .own(&D::child_search)
      .field(&D::relation_rows, "relations")
      .field(&D::custom_rows, "properties")
      .field(&D::media, "media")
      .field(&D::birth_no_evidence, "born_no_evidence")
      .field(&D::death_no_evidence, "died_no_evidence")
      .field(&D::child_kinds, "parents")
      .field(&D::loaded_custom_fields, "properties")
      .field(&D::deceased, "deceased")
      .field(&D::birth_highlight, "born_highlight")
      .field(&D::death_highlight, "died_highlight")
      .field(&D::research, "research")
      .field(&D::no_descendants, "no_descendants")
      .field(&D::sex, "sex");
  // Only the merged draft is moved out here; the conflict list stays in the merge object and is
  // read by the loop below.
  PersonDraftRebase out{std::move(m.merged), {}};
  // One name once: a field that spans two members (a place and its link).
  for (BothWaysChange& c : m.conflicts) {
    // The first conflict under a key is kept and later ones dropped, in the merge's order. If a
    // birth place and its link both conflict, both carry "birthplace" and one entry comes back.
    bool seen = false;
    for (const BothWaysChange& o : out.conflicts) seen = seen || o.field == c.field;
    if (!seen) out.conflicts.push_back(std::move(c));
  }
  return out;
}

}  // namespace corvane
