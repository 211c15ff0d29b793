#pragma once
// Putting a person re-read from its note back into a loaded family graph.
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/records.hpp"

namespace corvane {

// The fresh person in the form the tree keeps for persons: family lists and
// unresolved links carried over when the note alone gives none, the note
// body kept when the re-read gave none, aliases equal to its title dropped,
// citations and person names resolved, shared events held by an earlier
// participant dropped. The tree is not changed.
Person prepare_refreshed_person(Person person, const FamilyTree& tree);

// True when a participant whose id sorts before `person_id` holds an event
// equal to this one in every field but the participants, naming `person_id`.
bool shared_event_held_earlier(const Event& event, std::string_view person_id,
                               const std::unordered_map<std::string, Person>& persons);

}  // namespace corvane
