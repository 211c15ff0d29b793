/*
 * Finds "[[...]]" spans from left to right and rebuilds a text with chosen links pointed at new
 * targets. The rebuild copies the bytes between spans unchanged, which works because the scan
 * gives spans in rising order without overlap.
 */
#include "notes/wikilink_scan.hpp"

#include "note_stem.hpp"

namespace corvane {

std::vector<ScannedWikilink> scan_wikilinks(std::string_view text) {
  std::vector<ScannedWikilink> out;
  std::size_t pos = 0;
  while (true) {
    std::size_t open = text.find("[[", pos);
    if (open == std::string_view::npos) break;
    // Searching from open + 2 makes "[[]]" a link with start 0 and end 4. A "[[" with no "]]"
    // after it ends the scan, as no later one could close either.
    std::size_t close = text.find("]]", open + 2);
    if (close == std::string_view::npos) break;
    std::size_t end = close + 2;
    out.push_back({open, end, parse_wikilink_owned(text.substr(open, end - open))});
    pos = end;
  }
  return out;
}

std::pair<std::string, std::size_t> retarget_wikilinks(std::string_view text,
                                                       const std::unordered_map<std::string, std::string>& ids) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0, count = 0;
  for (const auto& found : scan_wikilinks(text)) {
    out.append(text.substr(copied, found.start - copied));
    auto it = ids.empty() ? ids.end() : ids.find(found.link.target);
    // A link by the id's own stem resolves already: left as it is.
    if (it != ids.end() && note_stem_from_id(it->second) == found.link.target) it = ids.end();
    if (it != ids.end()) {
      Wikilink link;
      link.target = note_stem_from_id(it->second);
      link.heading = found.link.heading;
      // Without an alias the old wording becomes one: "[[Old#Birth]]" gets the alias "Old#Birth".
      if (found.link.alias)
        link.alias = found.link.alias;
      else if (found.link.heading)
        link.alias = found.link.target + "#" + *found.link.heading;
      else
        link.alias = found.link.target;
      out += format_wikilink(link);
      ++count;
    } else {
      out.append(text.substr(found.start, found.end - found.start));
    }
    copied = found.end;
  }
  // The tail after the last link, or the whole text when there was none.
  out.append(text.substr(copied));
  return {std::move(out), count};
}

}  // namespace corvane
