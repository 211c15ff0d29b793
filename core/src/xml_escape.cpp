#include "xml_escape.hpp"

namespace corvane {

void append_xml_escaped(std::string& out, std::string_view text, bool quotes) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"':
        if (!quotes) continue;
        entity = "&quot;";
        break;
      case '\'':
        if (!quotes) continue;
        entity = "&#39;";
        break;
      default: continue;
    }
    out.append(text.substr(start, i - start));
    out.append(entity);
    start = i + 1;
  }
  out.append(text.substr(start));
}

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_xml_escaped(out, text);
  return out;
}

}  // namespace corvane
