#pragma once
// The one definition of the wikilink syntax: [[target#heading|alias]].
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Parts of one link, as views into the text that was parsed.
struct WikilinkView {
  std::string_view target;
  std::optional<std::string_view> heading;
  std::optional<std::string_view> alias;
};

// Parts of one link, owned.
struct Wikilink {
  std::string target;
  std::optional<std::string> heading;
  std::optional<std::string> alias;
  bool operator==(const Wikilink&) const = default;
};

// Trims the text; "[[...]]" (at least four bytes) is split at the first "|"
// (alias) and then at the first "#" (heading), each part trimmed. Any other
// text is a bare target. Allocates nothing.
WikilinkView parse_wikilink(std::string_view text);
Wikilink parse_wikilink_owned(std::string_view text);
// "[[target#heading|alias]]", parts written as given.
std::string format_wikilink(const Wikilink& link);
// Whether any of the texts parses to a link with exactly this target.
bool links_name_target(const std::vector<std::string>& texts, std::string_view target);

}  // namespace corvane
