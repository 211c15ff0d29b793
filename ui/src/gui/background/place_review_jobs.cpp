/*
 * Runs the place review's analysis and the web place search on a worker through spawn_job, and
 * turns a value or a crash into a message for the window.
 */
#include "gui/background/place_review_jobs.hpp"

#include <utility>
#include <vector>

#include "gui/app/place_review.hpp"
#include "gui/background/spawn.hpp"
#include "places/query.hpp"
#include "places/web_geocode_search.hpp"

namespace corvane::ui {

Review review_build_job(const FamilyTree& tree, const Gazetteer& index) {
  const PlaceSource source = PlaceSource::installed();
  return analyze_place_review(tree, index, source);
}

tk::Task spawn_review_build(std::shared_ptr<const FamilyTree> tree, std::shared_ptr<const Gazetteer> index,
                            std::uint64_t request) {
  // The captured pointers keep tree and index alive for the whole job, even if the caller drops
  // its own. Both answers carry `request`, which ties them to the build that was asked for.
  return spawn_job(
      [tree = std::move(tree), index = std::move(index)] {
        return std::make_shared<const Review>(review_build_job(*tree, *index));
      },
      [request](std::shared_ptr<const Review> review) {
        return place_review_message(PlaceReviewMsg{place_review::Built{request, std::move(review)}});
      },
      [request](std::string) { return place_review_message(PlaceReviewMsg{place_review::BuildFailed{request}}); });
}

tk::Task spawn_web_place_search(std::string name, std::string region, std::string country, std::string language,
                                PlaceHitsMessage deliver) {
  // Copied before `deliver` is moved into the job, since the crash path needs a callable of its
  // own.
  auto crashed = deliver;
  return spawn_job(
      [name = std::move(name), region = std::move(region), country = std::move(country),
       language = std::move(language)] {
        return std::make_shared<const std::vector<PlaceCandidate>>(
            web_geocode_search(name, region, country, language));
      },
      std::move(deliver),
      [crashed = std::move(crashed)](std::string) {
        // An empty list, not a null pointer: a crash reaches the receiver just like a search
        // without hits.
        return crashed(std::make_shared<const std::vector<PlaceCandidate>>());
      });
}

}  // namespace corvane::ui
