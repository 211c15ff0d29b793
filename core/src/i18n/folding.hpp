#pragma once
// The folded comparison form of a text: lower case, diacritics removed,
// letters without a decomposition written out (ł -> l, ß -> ss), white-space
// runs made single spaces. Meant for comparing only; never shown or stored.
#include <string>
#include <string_view>

namespace corvane {

// Appends the folded form of one character. `after_space` is set when the
// last thing written is a space or nothing has been written yet; a run of
// white space writes one space.
void push_folded_char(bool& after_space, char32_t c, std::string& out);

// Clears `out` and writes the folded form of `text` into it (for loops that
// reuse one buffer).
void strip_combining_marks(std::string_view text, std::string& out);

// The folded form of `text`.
std::string strip_diacritics(std::string_view text);

}  // namespace corvane
