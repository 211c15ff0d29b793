#pragma once
// Person name texts and the candidate titles of a person's note.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// The same candidates one after another in one text (there are at most
// four), each with its hash (std::hash of the text): a load makes them for
// every person on the pool, and its title pass then hashes and allocates
// nothing per candidate.
struct PackedTitleCandidates {
  std::string texts;
  std::array<std::uint32_t, 4> ends{};
  std::array<std::size_t, 4> hashes{};
  std::uint8_t count = 0;

  std::size_t size() const { return count; }
  std::string_view operator[](std::size_t i) const {
    const std::uint32_t start = i == 0 ? 0 : ends[i - 1];
    return std::string_view(texts).substr(start, ends[i] - start);
  }
};
PackedTitleCandidates packed_title_candidates(const Person& person);

}  // namespace corvane
