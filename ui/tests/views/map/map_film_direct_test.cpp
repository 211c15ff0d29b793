// The film's frame steps: the camera flight advanced to a frame, the run
// upkeep's change detection and settling, and the film camera following a
// leg (near, far, across the seam, given up when the user moves).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "gui/views/map/playback/direct.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;

const Instant kDirectT0 = Instant{} + std::chrono::hours(2);

TEST(MapFilmDirect, AFlightSampledBeforeItsStartAndClampedAtItsEnd) {
  MapCamera c;
  c.stage = Stage{{0, 0, 800, 600}, {800, 600}, {2000, 1000}};
  c.pan = {0, 0};
  c.zoom = 1;
  c.requested_zoom_floor = 0.7f;
  CameraFlight f = plan_camera_flight({0, 0, 1}, {5000, 0, 1}, 800, 0, kDirectT0);
  ASSERT_GT(f.duration.count(), 0);
  c.flight = f;
  // Before its start: the starting point, nothing moved.
  EXPECT_FALSE(advance_camera_flight(c, kDirectT0 - milliseconds(50)));
  EXPECT_TRUE(c.flight);
  EXPECT_FLOAT_EQ(c.pan.x, 0);
  // Exactly at its end: over, landed on the end point kept over the world
  // ((2000 × 1 − 800) / 2 = 600), the requested floor active.
  EXPECT_TRUE(advance_camera_flight(c, kDirectT0 + f.duration));
  EXPECT_FALSE(c.flight);
  EXPECT_FLOAT_EQ(c.pan.x, 600);
  EXPECT_FLOAT_EQ(c.zoom_floor, 0.7f);
  // No flight: nothing changes.
  EXPECT_FALSE(advance_camera_flight(c, kDirectT0 + f.duration * 2));
}

RouteLeg direct_leg(std::string person, std::uint64_t segment, milliseconds start, milliseconds travel,
                    std::int32_t month, bool story) {
  RouteLeg l;
  l.person = std::move(person);
  l.segment = segment;
  l.start = start;
  l.travel = travel;
  l.month = month;
  l.story = story ? 1 : 0;
  return l;
}

TEST(MapFilmDirect, UpkeepSeesDoneAtInclusiveAndTheLastScanExclusive) {
  RouteRun run;
  run.origin = kDirectT0;
  run.hold_until = kDirectT0;
  run.legs.push_back(direct_leg("b", 0, milliseconds(0), milliseconds(500), 10, false));
  run.markers.push_back(RouteMarker{FilmTime{0}, FilmTime{0}, milliseconds(10000), 0, 100, 10, 1, 0, 0});
  const FilmTime done = leg_done_at(run.legs[0]);
  // Just before done-at: no change.
  EXPECT_FALSE(route_run_upkeep(run, kDirectT0 + done - milliseconds(1)));
  // At done-at: a change, and the side leg settles.
  EXPECT_TRUE(route_run_upkeep(run, kDirectT0 + done));
  EXPECT_TRUE(run.legs.empty());
  ASSERT_EQ(run.settled.size(), 1u);
  // The same instant again: nothing new.
  EXPECT_FALSE(route_run_upkeep(run, kDirectT0 + done));
}

TEST(MapFilmDirect, ALaterSegmentSettlesWithTheEarlierOne) {
  RouteRun run;
  run.origin = kDirectT0;
  run.hold_until = kDirectT0;
  run.legs.push_back(direct_leg("a", 2, milliseconds(0), milliseconds(2000), 10, false));
  run.legs.push_back(direct_leg("a", 3, milliseconds(0), milliseconds(500), 10, false));
  run.markers.push_back(RouteMarker{FilmTime{0}, FilmTime{0}, milliseconds(60000), 0, 100, 10, 1, 0, 0});
  // Segment 3 is done, segment 2 is not: both stay legs.
  route_run_upkeep(run, kDirectT0 + leg_done_at(run.legs[1]) + milliseconds(10));
  EXPECT_EQ(run.legs.size(), 2u);
  // Segment 2 done: both settle in the same frame, in order.
  route_run_upkeep(run, kDirectT0 + leg_done_at(run.legs[0]));
  EXPECT_TRUE(run.legs.empty());
  ASSERT_EQ(run.settled.size(), 2u);
}

// A film whose run follows person a from (1000, 500); the camera centres
// (1000, 500) at zoom 1 with pan (0, 0) in a 2000 × 1000 world.
struct DirectFollow {
  MapFilm film;
  MapLayout layout;
  FilmCameraInput in;

  DirectFollow(float from_x, float to_x) {
    layout.world_w = 2000;
    layout.world_h = 1000;
    layout.max_year = 1900;
    film.playback.playing = true;
    film.playback.film.follow_target = FollowTarget::Centre;
    film.camera.zoom = 1;
    in.layout = &layout;
    in.canvas = {800, 600};
    in.focus = "a";
    in.request.year = 1850;
    in.request.month = 1;
    RouteRun& run = RouteRun::get_or_start(film.playback.run, kDirectT0);
    RouteLeg l = direct_leg("a", 0, milliseconds(0), milliseconds(1000), 22200, true);
    l.from_x = from_x;
    l.from_y = 500;
    l.to_x = to_x;
    l.to_y = 500;
    l.dwell = milliseconds(500);
    run.legs.push_back(l);
  }
};

TEST(MapFilmDirect, ALegNearByIsFollowedAndOneFurtherIsFlownTo) {
  // 20 px from the centre: followed at once, no flight.
  DirectFollow near(1020, 1100);
  EXPECT_TRUE(direct_film_camera(near.film, near.in, kDirectT0));
  EXPECT_TRUE(near.film.following);
  EXPECT_FALSE(near.film.camera.flight);
  EXPECT_FLOAT_EQ(near.film.camera.pan.x, -20);
  // 25 px: a flight first, the film time held until it lands.
  DirectFollow far(1025, 1100);
  EXPECT_TRUE(direct_film_camera(far.film, far.in, kDirectT0));
  ASSERT_TRUE(far.film.camera.flight);
  const Instant lands = far.film.camera.flight->start + far.film.camera.flight->duration;
  EXPECT_EQ(far.film.playback.run->hold_until, lands);
  EXPECT_EQ(film_time(*far.film.playback.run, lands), FilmTime{0});
}

TEST(MapFilmDirect, ALegAcrossTheSeamIsFollowedEastwards) {
  DirectFollow seam(1990, 10);
  seam.film.camera.pan = {(1000 - 1990) * 1.0f, 0};
  direct_film_camera(seam.film, seam.in, kDirectT0);
  ASSERT_TRUE(seam.film.following);
  // Halfway through the travel the camera is at x 2000 (brought back to 0),
  // not back across the map at 1000.
  direct_film_camera(seam.film, seam.in, kDirectT0 + milliseconds(500));
  const float x = 1000 - seam.film.camera.pan.x / seam.film.camera.zoom;
  EXPECT_NEAR(std::fmod(x + 2000, 2000), 0, 1) << x;
}

TEST(MapFilmDirect, TheUsersMoveStopsTheFollowing) {
  DirectFollow d(1020, 1100);
  direct_film_camera(d.film, d.in, kDirectT0);
  ASSERT_TRUE(d.film.following);
  d.film.camera.user_moved = true;
  d.film.camera.pan = {300, 40};
  direct_film_camera(d.film, d.in, kDirectT0 + milliseconds(300));
  EXPECT_FALSE(d.film.following);
  EXPECT_TRUE(d.film.held_by_user);
  EXPECT_FLOAT_EQ(d.film.camera.pan.x, 300);
  EXPECT_FLOAT_EQ(d.film.camera.pan.y, 40);
}

TEST(MapFilmDirect, FollowTargetDipsOnALongLeg) {
  // Short leg: the zoom stays; a long one dips to the fit zoom halfway.
  EXPECT_FLOAT_EQ(follow_camera_target({0, 0}, {100, 0}, 0.5f, 2, 800, 600).zoom, 2);
  EXPECT_NEAR(follow_camera_target({0, 0}, {1008, 0}, 0.5f, 2, 800, 600).zoom, 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(follow_camera_target({0, 0}, {1008, 0}, 1, 2, 800, 600).zoom, 2);
  EXPECT_FLOAT_EQ(time_progress(milliseconds(5), milliseconds(5), milliseconds(5)), 1);
  EXPECT_FLOAT_EQ(time_progress(milliseconds(5), milliseconds(4), milliseconds(5)), 0);
}

}  // namespace
}  // namespace corvane::ui
