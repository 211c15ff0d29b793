#pragma once
// Person name texts and the candidate titles of a person's note.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/name_display.hpp"
#include "model/records.hpp"

namespace corvane {

// The byte of the process-wide name-order setting as a display choice
// (1 is Maiden; every other value shows the surname as recorded).
NameDisplay name_display_from_byte(std::uint8_t value);

// The person's name text under a display choice; may be empty.
std::string format_person_name(const Person& person, NameDisplay display);
// File-safe base title of the person's note; "Unknown" when the name gives nothing.
std::string person_note_base_title(const Person& person);
// Base title first, then the variants with birth year, life span and birth
// place (the last is the most specific available); never empty.
std::vector<std::string> person_note_title_candidates(const Person& person);
// The same texts appended to `out` one after another; `ends[k]` is where
// the k-th ends in `out`. Gives how many there are (one to four).
using TitleCandidateEnds = std::array<std::size_t, 4>;
std::size_t append_person_note_title_candidates(const Person& person, std::string& out, TitleCandidateEnds& ends);

// A person note keeps the parts of a name, and its title (the first alias)
// the whole name it was written from ("Joseph Tag Torture" beside the given
// name "Joseph"). A loaded person whose parts joined would give another
// title takes that whole name again when the title is made of it and holds
// every word of the parts, so that the note is retitled only when its name
// changes. Any other person is left as it is.
void take_whole_name_from_title(Person& person);

}  // namespace corvane
