#pragma once
// Wikilinks inside a longer text: finding them with their byte positions,
// and pointing them at id-named notes.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "wikilink.hpp"

namespace corvane {

struct ScannedWikilink {
  std::size_t start = 0;  // offset of the first "["
  std::size_t end = 0;    // offset just past the last "]"
  Wikilink link;
  bool operator==(const ScannedWikilink&) const = default;
};

std::vector<ScannedWikilink> scan_wikilinks(std::string_view text);

// Every link whose target is a key of `ids` now targets the id's note stem
// and still shows the words it showed (one that names that stem already
// stays as it is, uncounted); returns the text and the count.
std::pair<std::string, std::size_t> retarget_wikilinks(std::string_view text,
                                                       const std::unordered_map<std::string, std::string>& ids);

}  // namespace corvane
