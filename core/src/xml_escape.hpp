#pragma once
// The escape of text placed in XML or HTML element content.
#include <string>
#include <string_view>

namespace corvane {

// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;"; quotes stay as they are.
std::string xml_escape(std::string_view text);

// The same, appended to `out` (for pages built in one growing text); with
// `quotes`, also '"' -> "&quot;" and "'" -> "&#39;" (attribute values).
void append_xml_escaped(std::string& out, std::string_view text, bool quotes = false);

}  // namespace corvane
