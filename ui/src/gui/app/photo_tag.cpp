/*
 * Walks the vault's and the photo's paths in step, then joins the photo's remaining components.
 */
#include "gui/app/photo_tag.hpp"

#include <algorithm>

#include "text.hpp"

namespace corvane::ui {

std::string photo_rel_text(const std::filesystem::path& vault, const std::filesystem::path& photo) {
  auto p = photo.begin();
  for (auto v = vault.begin(); v != vault.end(); ++v, ++p) {
    if (v->empty()) continue;  // a trailing separator
    // Whole components are compared, so a photo in /a/bc does not count as inside /a/b.
    if (p == photo.end() || *p != *v) return {};
  }
  std::string rel;
  for (; p != photo.end(); ++p) {
    if (p->empty()) continue;
    if (!rel.empty()) rel += '/';
    rel += text::decode_utf8_lossy(p->string());
  }
  std::ranges::replace(rel, '\\', '/');
  return rel;
}

}  // namespace corvane::ui
