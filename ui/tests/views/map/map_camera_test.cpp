// Camera flights of the map film and the one operation that moves the camera.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "gui/views/map/camera.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;

const Instant kCameraT0 = Instant{} + std::chrono::hours(30);
const double kCameraRhoTest = std::sqrt(2.0);

Stage camera_stage(float vw, float vh, float ww, float wh) { return {tk::Rect(0, 0, vw, vh), {vw, vh}, {ww, wh}}; }

TEST(MapCameraFlight, DurationRules) {
  // Not moving: an immediate jump to the target.
  const CameraFlight still = plan_camera_flight({1, 2, 3}, {1.0005f, 2, 3}, 800, 0, kCameraT0);
  EXPECT_EQ(still.duration, FilmTime{0});
  EXPECT_EQ(sample_camera_flight(still, kCameraT0), (CameraPose{1.0005f, 2, 3}));

  // A pure zoom-in by e^ρ: |S| = 1, a one-second flight.
  const float factor = static_cast<float>(std::exp(kCameraRhoTest));
  const CameraFlight zoom_in = plan_camera_flight({0, 0, 1}, {0, 0, factor}, 800, 0, kCameraT0);
  EXPECT_EQ(zoom_in.kind, CameraFlight::Kind::ZoomOnly);
  EXPECT_NEAR(std::chrono::duration<double>(zoom_in.duration).count(), 1.0, 1e-6);
  // Halfway the eased fraction is 0.5: the geometric mean of the zooms.
  const CameraPose mid = sample_camera_flight(zoom_in, kCameraT0 + zoom_in.duration / 2);
  EXPECT_NEAR(mid.zoom, std::sqrt(factor), 1e-4);
  EXPECT_EQ(sample_camera_flight(zoom_in, kCameraT0 - milliseconds(5)), (CameraPose{0, 0, 1}));

  // Clamped to 0.6 s and 2.2 s.
  EXPECT_EQ(plan_camera_flight({0, 0, 1}, {0, 0, 1.01f}, 800, 0, kCameraT0).duration, milliseconds(600));
  EXPECT_EQ(plan_camera_flight({0, 0, 1}, {0, 0, 1000}, 800, 0, kCameraT0).duration, milliseconds(2200));
  // A zero or negative width: no flight, the path still computed.
  const CameraFlight narrow = plan_camera_flight({0, 0, 1}, {500, 0, 2}, 0, 0, kCameraT0);
  EXPECT_EQ(narrow.duration, FilmTime{0});
  EXPECT_EQ(narrow.view_width, 1);
  EXPECT_EQ(narrow.kind, CameraFlight::Kind::ZoomPan);
}

TEST(MapCameraFlight, PanPathKeepsTheFloor) {
  // A long pan at the same zoom zooms out on the way, never below the floor.
  const CameraFlight f = plan_camera_flight({0, 0, 4}, {-4000, 0, 4}, 800, 3, kCameraT0);
  ASSERT_EQ(f.kind, CameraFlight::Kind::ZoomPan);
  float lowest = 100;
  for (int i = 1; i < 20; ++i) lowest = std::min(lowest, sample_camera_flight(f, kCameraT0 + f.duration * i / 20).zoom);
  EXPECT_EQ(lowest, 3);
  const CameraFlight free = plan_camera_flight({0, 0, 4}, {-4000, 0, 4}, 800, 0, kCameraT0);
  EXPECT_LT(sample_camera_flight(free, kCameraT0 + free.duration / 2).zoom, 3);
  EXPECT_EQ(sample_camera_flight(f, kCameraT0 + f.duration), (CameraPose{-4000, 0, 4}));
}

TEST(MapCameraFlight, Estimate) {
  EXPECT_EQ(estimate_camera_flight(std::nullopt, {100, 100}, 2, false, {0, 0, 4}), FilmTime{0});
  // A world narrower than the viewport: both pans 0, only the zoom moves.
  const Stage wide = camera_stage(4000, 2000, 2000, 1000);
  EXPECT_EQ(estimate_camera_flight(wide, {100, 100}, 1, false, {300, 300, 1}), FilmTime{0});
  const Stage small = camera_stage(800, 600, 2000, 1000);
  EXPECT_GT(estimate_camera_flight(small, {100, 100}, 2, false, {0, 0, 2}), FilmTime{0});
}

TEST(MapCameraFlight, StartFlightOrJump) {
  MapCamera cam;
  cam.stage = camera_stage(800, 600, 1000, 1000);
  // The world at zoom 0.5 is narrower than the viewport: centred.
  start_map_camera_flight(cam, {300, 0, 0.5f}, 0.2f, std::nullopt);
  EXPECT_EQ(cam.pan.x, 0);
  EXPECT_EQ(cam.zoom, 0.5f);
  EXPECT_EQ(cam.zoom_floor, 0.2f);

  // A 2 s zoom flight (ratio e^2ρ) at time factors 0.25, 1.7 and −1.
  cam.stage.reset();
  const float ratio = static_cast<float>(std::exp(2 * kCameraRhoTest));
  struct Case {
    float factor;
    std::optional<FilmTime> duration;  // none: a jump
  } cases[] = {{0.25f, milliseconds(500)}, {1.7f, milliseconds(2000)}, {-1, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    MapCamera m;
    m.zoom = 1;
    m.zoom_floor = 0.8f;
    start_map_camera_flight(m, {0, 0, ratio}, 0.5f, CameraTransition{c.factor, {800, 600}, kCameraT0});
    EXPECT_EQ(m.requested_zoom_floor, 0.5f);
    if (c.duration) {
      ASSERT_TRUE(m.flight);
      EXPECT_NEAR(std::chrono::duration<double>(m.flight->duration).count(),
                  std::chrono::duration<double>(*c.duration).count(), 1e-5);
      EXPECT_EQ(m.zoom_floor, 0.5f);  // the smaller of the two floors
      EXPECT_EQ(m.zoom, 1);           // the frames move it
    } else {
      EXPECT_FALSE(m.flight);
      EXPECT_EQ(m.zoom, ratio);
    }
  }
  // A viewport of width 0: a jump.
  MapCamera z;
  start_map_camera_flight(z, {10, 0, 2}, 1, CameraTransition{1, {0, 600}, kCameraT0});
  EXPECT_FALSE(z.flight);
  EXPECT_EQ(z.pan.x, 10);
}

}  // namespace
}  // namespace corvane::ui
