#pragma once
// The starter of the map film's plan jobs: while the main tab's map plays
// a film whose length is not known and its progress bar is on, a request
// of the film's clocks starts one run off the GUI thread; its answer is
// StoryPlanReady (the length) or StoryPlanFailed. A film of fixed seconds
// asks for its whole plan the same way: FilmPlanReady or FilmPlanFailed.
// The Cinema tab's length line, when its measure plans the film, is
// measured the same way and answered as StoryPlanReady or StoryPlanFailed
// on its own slot.
// Defined with the film record it reads (jobs/map_plan.cpp).
#include "gui/app/job_token.hpp"
#include "gui/jobs/starters.hpp"

namespace corvane::ui {

struct MapFilm;

// Takes the film's request (cleared in every case); when the film waited
// for no run and the request was set, the film waits for the run of
// `token` (the one its length slot just began) and the answer is true.
bool begin_playback_plan_request(MapFilm& film, const JobToken& token);

JobStarter map_plan_starter();

}  // namespace corvane::ui
