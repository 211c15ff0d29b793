#pragma once
// The complete static site of a family, composed in memory: stylesheet,
// searchable index, tree page and one page per person.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/records.hpp"
#include "reports/site_kit.hpp"

namespace corvane {

struct SiteFile {
  std::filesystem::path path;  // relative to the output folder
  std::string contents;
  bool operator==(const SiteFile&) const = default;
};

// More persons than this get no tree page (the person pages are made anyway).
inline constexpr std::size_t kSiteTreePageMaxPersons = 3000;

// "style.css", "index.html", "tree.html" when made, then persons/{stem}.html
// in person id order. Never fails.
std::vector<SiteFile> build_site_files(const FamilyTree& tree, const SiteOptions& options,
                                       const SiteTreeCards* tree_cards = nullptr);
// The same files handed to `take` one by one as each is composed, in that
// order, so that a caller can write one while the next is composed; stops
// when `take` returns false.
void build_site_files_each(const FamilyTree& tree, const SiteOptions& options, const SiteTreeCards* tree_cards,
                           const std::function<bool(SiteFile&&)>& take);

// One (sort key, markup) row of the index's people list per person with a
// page, in the order of `persons`.
std::vector<std::pair<std::string, std::string>> site_people_rows(const SiteContext& context,
                                                                  const std::vector<const Person*>& persons);

}  // namespace corvane
