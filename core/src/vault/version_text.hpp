#pragma once
// The version text of history snapshots: three dotted numbers.
#include <string>
#include <string_view>

namespace corvane {

// The next version after `current`: the middle number raised (and the last
// reset) when `raise_minor`, else the last number raised. Never fails:
// unreadable parts read as 0, a major of 0 or none as 1.
std::string bump_version_text(std::string_view current, bool raise_minor);

}  // namespace corvane
