#include "wikilink.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text.hpp"

namespace corvane {

namespace {

// text::trim with its common case, printable ASCII at both ends, made in
// place: a link's parts are trimmed three times per link of every note.
[[gnu::always_inline]] inline std::string_view trimmed(std::string_view s) {
  if (s.empty()) return s;
  const auto first = static_cast<unsigned char>(s.front()), last = static_cast<unsigned char>(s.back());
  if (first > 0x20 && first < 0x80 && last > 0x20 && last < 0x80) return s;
  return text::trim_end(text::trim_start(s));
}

}  // namespace

WikilinkView parse_wikilink(std::string_view text) {
  const std::string_view t = trimmed(text);
  WikilinkView link;
  const std::size_t n = t.size();
  if (n < 4 || t[0] != '[' || t[1] != '[' || t[n - 2] != ']' || t[n - 1] != ']') {
    link.target = t;
    return link;
  }
  // One pass over the inside: its first '|' ends the target and heading,
  // and the first '#' before that bar starts the heading.
  const std::string_view rest = t.substr(2, n - 4);
  std::size_t bar = std::string_view::npos, hash = std::string_view::npos;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step up to the first mark of either kind.
  for (; i + 16 <= rest.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest.data() + i));
    const auto marks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('|')), _mm_cmpeq_epi8(v, _mm_set1_epi8('#')))));
    if (marks != 0) {
      i += static_cast<std::size_t>(__builtin_ctz(marks));
      break;
    }
  }
#endif
  for (; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '|') {
      bar = i;
      break;
    }
    if (c == '#' && hash == std::string_view::npos) hash = i;
  }
  std::string_view head = rest;
  if (bar != std::string_view::npos) {
    link.alias = trimmed(rest.substr(bar + 1));
    head = rest.substr(0, bar);
  }
  if (hash != std::string_view::npos) {
    link.heading = trimmed(head.substr(hash + 1));
    head = head.substr(0, hash);
  }
  link.target = trimmed(head);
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
