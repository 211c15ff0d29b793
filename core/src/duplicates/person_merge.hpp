#pragma once
// Folding a confirmed duplicate person into the person that stays: the two
// records themselves, and the whole family graph around them.
#include <string>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// True when some relation of `list` equals `probe` in kind, target, note and
// custom fields.
bool relation_list_contains(const std::vector<Relation>& list, const Relation& probe);

// Whether two facts are one: equal in every field once their texts are
// trimmed (a blank text is none), their places linked to one place note or
// written alike.
bool same_fact(const Event& a, const Event& b);
bool same_fact(const Attribute& a, const Attribute& b);

// The record a fact stands in: a kind that record has no GEDCOM tag for
// goes out of it as EVEN, typed with the kind's label.
enum class FactRecord { Person, Family };

// Whether the fact `have` (the kept record's) holds all that `file` says:
// the same fact but for custom fields, citation fields and participants
// that `file` lacks and a GEDCOM file cannot carry; its numbers and truth
// values may come back as their texts. A kind of the file's own typed with
// the label of `have`'s kind, where `record` has no tag for that kind, is
// of that kind (its own type is not written then).
bool fact_held(const Event& have, const Event& file, FactRecord record = FactRecord::Person);
// A person's residence event goes out as RESI and comes back a residence
// fact: held by the residence event `have` as the same event would be,
// its type as the event's type.
bool fact_held(const Event& have, const Attribute& file);

// Moves what `dropped` adds into `kept`: missing name parts, sex, birth,
// death and restriction (with a birth or death on both, the kept one stays
// and gains the citations it lacks); list entries the kept record lacks
// (exact equality, so near-repeats both stay; a fact is lacked unless one
// holds all it says, as fact_held, a residence fact also unless a
// residence event does); joined notes; the flags; new
// custom-field keys; new unresolved parent and union entries. Single values of `kept` win. Ids,
// family lists, aliases and parent unions of `dropped` are discarded; no
// other record is touched.
void merge_duplicate_persons(Person& kept, Person dropped);

// Merges the person `drop` into the person `keep` throughout the tree:
// family partners and children, couples that became one, the two records,
// relations, unresolved parents, event participants, family memberships,
// the persons of research notes and the links in every note's body (their
// shown words kept).
// Nothing changes, and false is returned, when the ids are equal or either
// is no person of the tree. Writing the notes is the caller's.
bool merge_duplicate_pair(FamilyTree& tree, const std::string& keep, const std::string& drop);

}  // namespace corvane
