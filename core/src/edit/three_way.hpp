#pragma once
// Moving a form's draft onto a note that changed on disk while the form
// was open: three copies of one record (what the form holds, what it was
// opened with, what the disk now says), merged field by field.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace corvane {

// One field that the form and the disk both changed, each its own way.
struct BothWaysChange {
  std::string field;
  std::string on_disk;  // the disk's value as text, when the field is text; else empty
  bool operator==(const BothWaysChange&) const = default;
};

// Starts from the form's copy. Each field the form left as it was opened
// takes the disk's value, so the outside change is kept; a field changed
// only in the form keeps the form's value; a field changed both ways to
// different values keeps the form's value and is named in `conflicts`, for
// the user to decide.
template <class Record>
struct ThreeWayMerge {
  Record merged;
  const Record& opened;
  const Record& disk;
  std::vector<BothWaysChange> conflicts;

  ThreeWayMerge(const Record& form, const Record& opened_with, const Record& on_disk)
      : merged(form), opened(opened_with), disk(on_disk) {}

  template <class Field>
  ThreeWayMerge& field(Field Record::*member, std::string_view name) {
    Field& mine = merged.*member;
    const Field& base = opened.*member;
    const Field& theirs = disk.*member;
    if (mine == base) {
      mine = theirs;
    } else if (theirs != base && theirs != mine) {
      BothWaysChange c{std::string(name), {}};
      if constexpr (std::is_convertible_v<const Field&, std::string_view>) c.on_disk = std::string(theirs);
      conflicts.push_back(std::move(c));
    }
    return *this;
  }
  // A field the form keeps as it holds it (its own working state).
  template <class Field>
  ThreeWayMerge& own(Field Record::*) {
    return *this;
  }
};

}  // namespace corvane
