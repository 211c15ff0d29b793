#include "wikilink.hpp"

#include "text.hpp"

namespace corvane {

WikilinkView parse_wikilink(std::string_view text) {
  std::string_view t = text::trim(text);
  WikilinkView link;
  if (t.size() >= 4 && t.substr(0, 2) == "[[" && t.substr(t.size() - 2) == "]]") {
    std::string_view rest = t.substr(2, t.size() - 4);
    if (auto bar = rest.find('|'); bar != std::string_view::npos) {
      link.alias = text::trim(rest.substr(bar + 1));
      rest = rest.substr(0, bar);
    }
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
      link.heading = text::trim(rest.substr(hash + 1));
      rest = rest.substr(0, hash);
    }
    link.target = text::trim(rest);
  } else {
    link.target = t;
  }
  return link;
}

Wikilink parse_wikilink_owned(std::string_view text) {
  auto v = parse_wikilink(text);
  Wikilink w;
  w.target = std::string(v.target);
  if (v.heading) w.heading = std::string(*v.heading);
  if (v.alias) w.alias = std::string(*v.alias);
  return w;
}

std::string format_wikilink(const Wikilink& link) {
  std::string out = "[[" + link.target;
  if (link.heading) out += "#" + *link.heading;
  if (link.alias) out += "|" + *link.alias;
  out += "]]";
  return out;
}

bool links_name_target(const std::vector<std::string>& texts, std::string_view target) {
  for (const auto& t : texts)
    if (parse_wikilink(t).target == target) return true;
  return false;
}

}  // namespace corvane
