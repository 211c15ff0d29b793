#pragma once
// The one definition of the wikilink syntax: [[target#heading|alias]].
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The parts of one link, borrowed from the text that was parsed.
struct WikilinkView {
  std::string_view target;
  std::optional<std::string_view> heading;
  std::optional<std::string_view> alias;
};

struct Wikilink {
  std::string target;
  std::optional<std::string> heading;
  std::optional<std::string> alias;
  bool operator==(const Wikilink&) const = default;
};

// Allocation-free: runs for every link of every note at load.
WikilinkView parse_wikilink(std::string_view text);
Wikilink parse_wikilink_owned(std::string_view text);
std::string format_wikilink(const Wikilink& link);
// True when any text parses to a link with exactly this target.
bool links_name_target(const std::vector<std::string>& texts, std::string_view target);

}  // namespace corvane
