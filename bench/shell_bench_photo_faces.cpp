// The photo overlay in face mode over the 50,000-person synthetic vault
// (run beside BM_TextRowsFrame of the same binary, on two cores with
// taskset): one redraw of the whole window with a 1000 × 800 photo on which
// six persons are tagged. Goal: BM_PhotoFacesFrame/<0: the hint beside the
// photo, 1: a drawn box and the person search for "a"> <= 1 x
// BM_TextRowsFrame. The frame's wall time is the painter's, on the pool
// thread it paints on (the CPU column shows only the caller): the photo
// itself is drawn from a kept copy at its shown size; the card's soft
// shadow and the window's scrim were most of it, the result list's text
// most of /1's extra (now kept laid out between frames, as every text the
// painter draws). The card and the side panel beneath the scrim are drawn
// from kept parts from their second frame on (tk/kept_cards.cpp), the
// dialog's inside filled with string stores; the face boxes from their
// kept pixels, the opaque photo copied rather than blended, and the person
// search's list kept between frames. What is left is mostly memory: the
// window's fill, the scrim, the card's inside and the photo, then the texts.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/app/photo_tag.hpp"
#include "shell_bench_frames.hpp"
#include "synthetic_vault.hpp"
#include "tk/image.hpp"
#include "tk/render.hpp"
#include "tk/user_interface.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

// A scratch vault folder holding the photo (the frame decodes and draws it).
fs::path photo_bench_folder() {
  static const fs::path root = [] {
    const fs::path r = fs::temp_directory_path() / "corvane-photo-faces-bench";
    fs::create_directories(r / "Media");
    // Opaque, as a photo is: shades across and down it.
    tk::Snapshot picture{1000, 800, std::vector<std::uint8_t>(std::size_t{1000} * 800 * 4, 255)};
    for (std::uint32_t y = 0; y < picture.height; ++y)
      for (std::uint32_t x = 0; x < picture.width; ++x) {
        std::uint8_t* p = &picture.rgba[(std::size_t{y} * picture.width + x) * 4];
        p[0] = static_cast<std::uint8_t>(60 + 150 * x / picture.width);
        p[1] = static_cast<std::uint8_t>(40 + 120 * y / picture.height);
        p[2] = static_cast<std::uint8_t>(90 + (x + y) % 60);
      }
    (void)tk::save_png(picture, r / "Media" / "group.png");
    return r;
  }();
  return root;
}

ui::App photo_faces_app(bool box) {
  FamilyTree tree = bench::synthetic_family_tree({.persons = bench::kBenchPersons});
  auto person = tree.persons.begin();
  for (int i = 0; i < 6; ++i, person = std::next(person, 997))
    person->second.photo_tags_mut().push_back(
        PhotoTag{"Media/group.png", 0.05f + 0.15f * i, 0.2f, 0.12f, 0.25f, {}});
  ui::App app = bench::ready_shell_app(std::move(tree));
  ui::VaultWorkspace& ws = *app.workspace();
  ws.vault_root = photo_bench_folder();
  auto state = std::make_shared<ui::PhotoTagState>();
  state->path = ws.vault_root / "Media" / "group.png";
  state->image_size = {1000, 800};
  state->faces_mode = true;
  if (box) {
    state->pending_region = std::array<float, 4>{0.4f, 0.5f, 0.2f, 0.3f};
    state->query = "a";
  }
  ws.overlay = ui::PhotoTagOverlay{std::move(state)};
  return app;
}

// With CORVANE_FRAME_DUMP naming a folder, the frame is first written there
// as PNGs, light and dark at scales 1, 1.5 and 2, so that two builds'
// frames can be compared byte for byte.
void dump_frames_if_asked(ui::App& app, int arg) {
  const char* folder = std::getenv("CORVANE_FRAME_DUMP");
  if (!folder || !*folder) return;
  fs::create_directories(folder);
  const std::optional<ThemeChoice> kept = app.theme_choice;
  for (const ThemeChoice choice : {ThemeChoice::Light, ThemeChoice::Dark}) {
    app.theme_choice = choice;
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
      tk::UserInterface window({1280, 800});
      window.rebuild(app.view());
      // The third of three, as a frame the window paints again.
      tk::Snapshot frame;
      for (int i = 0; i < 3; ++i) frame = tk::render(window, app.theme(), scale);
      const std::string name = "photo-faces-" + std::to_string(arg) + (choice == ThemeChoice::Dark ? "-dark-" : "-light-") +
                               std::to_string(int(scale * 10)) + ".png";
      (void)tk::save_png(frame, fs::path(folder) / name);
    }
  }
  app.theme_choice = kept;
}

void BM_PhotoFacesFrame(benchmark::State& state) {
  ui::App app = photo_faces_app(state.range(0) == 1);
  dump_frames_if_asked(app, int(state.range(0)));
  bench::shell_window_frames(state, app, [](const ui::App& a) { return a.view(); });
}
BENCHMARK(BM_PhotoFacesFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
