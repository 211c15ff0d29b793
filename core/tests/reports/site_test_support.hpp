#pragma once
// Shared by the site tests: a stand-in tree-card provider and the site
// fixture vault (the report fixture with photos and hostile media entries).
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/site_kit.hpp"
#include "test_support.hpp"
#include "xml_escape.hpp"

namespace corvane::testing {

// Lays out the focus, then its parents, partners and children (one step,
// whatever the generations), each once; renders one rect per card, linked
// cards inside <a href>, the focus rect of class "focus".
// A fake layout: its focus and its cards' ids, which the layout's ids view.
struct FakeSiteTree {
  std::string focus;
  std::vector<std::string> ids;
};

inline SiteTreeCards fake_tree_cards() {
  SiteTreeCards cards;
  cards.lay_out = [](const FamilyTree& tree, const std::string& focus, std::int32_t) {
    auto fake = std::make_shared<FakeSiteTree>();
    fake->focus = focus;
    std::vector<std::string>& ids = fake->ids;
    auto add = [&ids](const std::optional<std::string>& id) {
      if (id && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    };
    add(focus);
    if (auto it = tree.persons.find(focus); it != tree.persons.end()) {
      for (const std::string& f : it->second.families_as_child)
        if (auto fam = tree.families.find(f); fam != tree.families.end()) {
          add(fam->second.partner1);
          add(fam->second.partner2);
        }
      for (const std::string& f : it->second.families_as_spouse)
        if (auto fam = tree.families.find(f); fam != tree.families.end()) {
          add(fam->second.partner1);
          add(fam->second.partner2);
          for (const std::string& child : fam->second.children) add(child);
        }
    }
    SiteTreeLayout layout;
    layout.card_person_ids = SiteTreeCardIds(fake->ids);
    layout.detail = std::move(fake);
    return layout;
  };
  cards.render = [](const SiteTreeLayout& layout, const std::unordered_map<std::string, std::string>& links) {
    const std::string& focus = std::static_pointer_cast<const FakeSiteTree>(layout.detail)->focus;
    std::string svg = "<svg>";
    for (const std::string_view card : layout.card_person_ids) {
      const std::string id(card);
      std::string rect = "<rect" + std::string(id == focus ? " class=\"focus\"" : "") + " data-id=\"" + id + "\"/>";
      if (auto link = links.find(id); link != links.end())
        svg += "<a href=\"" + xml_escape(link->second) + "\">" + rect + "</a>";
      else
        svg += rect;
    }
    return svg + "</svg>";
  };
  return cards;
}

inline std::filesystem::path site_fixture_dir() { return source_dir() / "core/tests/fixtures/site"; }

// The report fixture vault with the site's media and notes laid over it,
// copied into `folder`.
inline void copy_site_vault(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
  fs::copy(source_dir() / "core/tests/fixtures/report_vault", folder, options);
  fs::copy(site_fixture_dir() / "vault", folder, options);
}

}  // namespace corvane::testing
