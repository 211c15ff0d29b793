#pragma once
// The complete static site of a family, composed in memory: stylesheet,
// searchable index, tree page and one page per person.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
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
// in person id order. Never fails. `threads`: how many compose the person
// pages (0: one per core this process may use, at most 4); the files are
// the same whatever the number. The provider must be safe to call from
// several threads at once.
std::vector<SiteFile> build_site_files(const FamilyTree& tree, const SiteOptions& options,
                                       const SiteTreeCards* tree_cards = nullptr, std::size_t threads = 0);
// The same files handed to `take` one by one, in that order, on the
// calling thread, so that a caller can write one while the next ones are
// composed; stops when `take` returns false. What composing throws is
// thrown here, after the files before it were handed out.
void build_site_files_each(const FamilyTree& tree, const SiteOptions& options, const SiteTreeCards* tree_cards,
                           const std::function<bool(SiteFile&&)>& take, std::size_t threads = 0);

// A person page as build_site_files_as_made hands it out: its number in
// the order of build_site_files (0 for the first person page), its path
// relative to the output folder ("persons/{stem}.html") and its bytes,
// valid during the call. False stops the export.
using SitePageTake = std::function<bool(std::size_t index, const std::string& path, std::string_view bytes)>;

// The same files for a caller that writes each as it comes: the first ones
// ("style.css", "index.html", "tree.html" when made) handed to `take` in
// order on the calling thread, then every person page to `take_page` on
// one of `threads` threads (the calling thread among them), several at
// once and in no set order. Stops soon after either returns false; what
// composing or `take_page` throws is thrown here once every thread stopped.
void build_site_files_as_made(const FamilyTree& tree, const SiteOptions& options, const SiteTreeCards* tree_cards,
                              const std::function<bool(SiteFile&&)>& take, const SitePageTake& take_page,
                              std::size_t threads = 0);

// One (sort key, markup) row of the index's people list per person with a
// page, in the order of `persons`.
std::vector<std::pair<std::string, std::string>> site_people_rows(const SiteContext& context,
                                                                  const std::vector<const Person*>& persons);

}  // namespace corvane
