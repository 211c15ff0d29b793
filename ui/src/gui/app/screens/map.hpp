#pragma once
// The map screen, in map or life-story mode. Its geometry, playback and
// story plan are built by the map screen's own jobs; the tab keeps what the
// tab set, the subscriptions and the side panels read.
#include <optional>
#include <string>

#include "gui/app/revision.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

struct MapScreen {
  bool life_story = false;
  std::optional<std::string> person;
  bool playback_running = false;
  // A story plan is held; waiting: its frame clock has not started yet.
  bool story_plan = false;
  bool story_plan_waiting = false;
  bool view_transition = false;  // the 0.45-second view transition is set
  bool camera_flying = false;
  // The geometry must be laid out again; has_geometry: the computed map
  // geometry is held (the map's job builds it again once dropped).
  bool relayout = false;
  bool has_geometry = false;
  // The place revision the held geometry was laid out for; stale: laid out
  // for older places, to be laid out again.
  Revision geometry_place_revision = 0;
  bool geometry_stale = false;
  tk::canvas::Cache cache;

  // Only the main tab's map plays: a map leaving the main place stops its
  // playback and drops its story plan.
  void pause_for_parking() {
    if (!playback_running && !story_plan) return;
    playback_running = false;
    story_plan = false;
    story_plan_waiting = false;
    cache.clear();
  }

  // After a change of the graph.
  void rebuild() {
    relayout = true;
    cache.clear();
    has_geometry = false;
  }
};

}  // namespace corvane::ui
