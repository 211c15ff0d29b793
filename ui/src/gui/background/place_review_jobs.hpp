#pragma once
// The place review's two jobs off the GUI thread: the build of its content
// (the review analysis over a shared copy of the vault and a copy of the
// place index) and the online search for the current card's place. Each
// answers with one PlaceReview message.
#include <cstdint>
#include <functional>
#include <vector>
#include <memory>
#include <string>

#include "model/records.hpp"
#include "places/gazetteer.hpp"
#include "places/review.hpp"
#include "places/web_geocode.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

class Message;

// The installed pack, else the built-in towns; runs the analysis.
Review review_build_job(const FamilyTree& tree, const Gazetteer& index);

// Built(request, review), or BuildFailed(request) when the job did not complete.
tk::Task spawn_review_build(std::shared_ptr<const FamilyTree> tree, std::shared_ptr<const Gazetteer> index,
                            std::uint64_t request);

// The web place search for one place; `deliver` makes the message of its
// hits, none when the search did not complete.
using PlaceHitsMessage = std::function<Message(std::shared_ptr<const std::vector<PlaceCandidate>>)>;
tk::Task spawn_web_place_search(std::string name, std::string region, std::string country, std::string language,
                                PlaceHitsMessage deliver);

}  // namespace corvane::ui
