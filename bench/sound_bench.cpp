// The cue player on the GUI thread with a user's own file for the cue's
// slot: the gate, the look-up of the file in the sounds folder and the
// hand-over to the sound worker (which decodes on its own thread into a
// mixer of the bench's own, drained between rounds). Goal, on 2 cores
// (taskset -c 0,1): BM_PlaySoundCueWithFile <= 0.01 x BM_CanvasPinsFrame
// of the same run (map_bench.cpp).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/sound.hpp"
#include "gui/app/app.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/sound/sound_output.hpp"
#include "tk/audio.hpp"

namespace {

namespace fs = std::filesystem;
namespace ui = corvane::ui;

class BenchSoundDevice final : public ui::SoundDevice {
 public:
  explicit BenchSoundDevice(tk::audio::Mixer& m) : mixer_(m) {}
  tk::audio::Mixer& mixer() override { return mixer_; }

 private:
  tk::audio::Mixer& mixer_;
};

void BM_PlaySoundCueWithFile(benchmark::State& state) {
  const fs::path home = fs::temp_directory_path() / ("corvane-sound-bench-" + std::to_string(::getpid()));
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  fs::create_directories(corvane::sounds_folder());
  {
    // Half a second of a level, as the Side cue plays it whole.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((corvane::sounds_folder() / "side-1.wav").c_str(), SFM_WRITE, &info);
    std::vector<float> samples(22050, 0.25f);
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
  }
  tk::audio::Mixer mixer(2, 48000);
  auto output = ui::worker_sound_output([&]() -> std::expected<std::unique_ptr<ui::SoundDevice>, std::string> {
    return std::make_unique<BenchSoundDevice>(mixer);
  });
  ui::WorkerSoundOutput* worker = output.get();
  worker->prepare();
  worker->wait_idle();

  ui::App app;
  ui::VaultWorkspace ws;
  ui::MapScreen map;
  map.life_story = true;
  map.person = "I1";
  ws.main_tab.screen = std::move(map);
  app.phase = ui::Ready{std::move(ws)};
  app.life_story_sound = true;
  app.life_story_sound_person = "I1";
  app.sound.side = true;
  app.sound.volume = 0.7f;
  app.sound.files = {{"side", "side-1.wav"}};
  app.sound_output = std::move(output);

  std::vector<float> drain(48000 * 2);
  std::size_t round = 0;
  for (auto _ : state) {
    app.play_sound_cue(ui::cue::Side{});
    if (++round % 64 == 0) {
      state.PauseTiming();
      worker->wait_idle();
      while (mixer.playing() > 0) mixer.mix(drain.data(), drain.size() / 2);
      state.ResumeTiming();
    }
  }
  app.sound_output.reset();
  std::error_code ec;
  fs::remove_all(home, ec);
}
BENCHMARK(BM_PlaySoundCueWithFile)->Unit(benchmark::kMicrosecond);

}  // namespace
