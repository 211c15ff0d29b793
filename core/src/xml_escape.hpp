#pragma once
// The escape of text placed in XML or HTML element content.
#include <string>
#include <string_view>

namespace corvane {

// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;"; quotes stay as they are.
// A character XML 1.0 forbids (controls other than tab, line feed and
// carriage return; U+FFFE, U+FFFF) and every byte that is not UTF-8
// becomes U+FFFD, so the document always parses.
std::string xml_escape(std::string_view text);

// The same, appended to `out` (for pages built in one growing text); with
// `quotes`, also '"' -> "&quot;" and "'" -> "&#39;" (attribute values).
void append_xml_escaped(std::string& out, std::string_view text, bool quotes = false);

}  // namespace corvane
