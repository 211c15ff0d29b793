#pragma once
// The folded name keys that duplicate detection and the import merge match
// persons by.
#include <optional>
#include <string>
#include <string_view>

#include "model/records.hpp"

namespace corvane {

struct NameKeys {
  std::string given;    // folded given name, may be empty
  std::string surname;  // folded surname (or maiden name), may be empty
  bool operator==(const NameKeys&) const = default;
};

// The person's folded (given, surname) keys; none when the person has no
// usable name at all. A name written only in `full` is split at its last
// space: "Jan Maria Kowalski" gives ("jan maria", "kowalski").
std::optional<NameKeys> person_name_keys(const Person& person);

// The text up to its first white-space character (empty when it starts with one).
std::string_view first_word(std::string_view text);

}  // namespace corvane
