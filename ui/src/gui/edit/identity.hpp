#pragma once
// The body of the Personal details section: given name, the two surnames
// (birth surname first when the profile's flag_a says so), nickname, sex and
// the two flags set by hand.
#include <string_view>
#include <vector>

#include "tk/element.hpp"

namespace corvane {
struct PersonDraft;
}

namespace corvane::ui {

struct PersonFieldDiff;

// The given-name input, the form's first field: where the keyboard goes
// when a form for a new person opens.
inline constexpr std::string_view kEditGivenNameId = "edit-given-name";

std::vector<tk::Element> identity_section_body(const PersonDraft& draft, const PersonFieldDiff& diff,
                                               bool birth_surname_first);

}  // namespace corvane::ui
