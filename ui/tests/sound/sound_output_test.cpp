// The sound output on a mixer of the test's own (no device): how much of a
// user's file each cue plays, the tone in place of a file that does not
// play (text named .mp3, a FIFO), one warning without a device and
// silence after it, and the music: the same file re-levelled, another
// restarted, the built-in loop in place of a file that does not play.
#include "gui/sound/sound_output.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gui/sound/decoder.hpp"
#include "logging.hpp"
#include "test_support.hpp"
#include "tk/audio.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The random number keeps test processes running side by side out of each other's folders. The
// caller has to delete the folder; the fixture does so in TearDown.
fs::path sound_output_scratch() {
  std::random_device rd;
  fs::path root = fs::temp_directory_path() / ("corvane-sound-output-" + std::to_string(rd()));
  fs::create_directories(root);
  return root;
}

// A file of a constant level, `seconds` long, through libsndfile.
void write_level_file(const fs::path& path, double seconds, int format, unsigned rate = 44100, float level = 0.5f) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failed assertion in a helper returns from the helper alone; the calling test goes on without
  // the file.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate), level);
  // With one channel a frame is one sample, so the vector's size serves as the frame count.
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  // Closing completes the file, so it has to come before anything reads it back.
  sf_close(f);
}

// Wraps the fixture's mixer without owning it, so the test can pull frames by hand from the very
// mixer the output plays into.
class TestSoundDevice final : public SoundDevice {
 public:
  explicit TestSoundDevice(tk::audio::Mixer& m) : mixer_(m) {}
  tk::audio::Mixer& mixer() override { return mixer_; }

 private:
  tk::audio::Mixer& mixer_;
};

// The mixer and the counter are declared before the output because the factory reaches them
// through this; they must exist first and outlive it. One channel at 44100 Hz makes a buffer's
// size its number of frames.
struct SoundOutputOnMixer : ::testing::Test {
  fs::path root = sound_output_scratch();
  tk::audio::Mixer mixer{1, 44100};
  int opened = 0;
  std::unique_ptr<WorkerSoundOutput> out = worker_sound_output([this]() -> std::expected<std::unique_ptr<SoundDevice>, std::string> {
    ++opened;
    return std::make_unique<TestSoundDevice>(mixer);
  });

  void TearDown() override {
    // The output goes first, so that nothing is still working with files in the folder when it is
    // removed.
    out.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Frames pulled until every source has ended (at most a minute of them).
  std::size_t frames_until_silent(float* peak = nullptr) {
    // Frames are counted in whole blocks of 441, or 10 ms, so a result can exceed the true length
    // by nearly one block. The tolerances of the tests come from this.
    std::vector<float> block(441);
    std::size_t frames = 0;
    float top = 0;
    // The upper bound ends the loop even if a source, such as looping music, does not stop by
    // itself.
    while (mixer.playing() > 0 && frames < 44100 * 60) {
      mixer.mix(block.data(), block.size());
      for (float s : block)
        if (s != 0.0f) top = std::max(top, std::fabs(s));
      frames += block.size();
    }
    if (peak) *peak = top;
    return frames;
  }
  // play() only hands the cue over; the wait lets the worker finish, so that the mixer's state can
  // be checked right after.
  void play_and_wait(const SoundCue& cue, CueSource source, float volume = 1.0f) {
    out->play(cue, std::move(source), volume);
    out->wait_idle();
  }
};

// The file outlasts every limit, so the measured time is the limit itself. A line lasts as long as
// its travel but at most 2.5 s: travel 1s gives 1.0 and travel 4s gives 2.5.
TEST_F(SoundOutputOnMixer, EachCuePlaysAFileUpToItsLongestPlay) {
  const fs::path ten = root / "ten.wav";
  write_level_file(ten, 10.0, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // The device has to be there before the first cue, because a cue that comes earlier is dropped.
  out->prepare();
  out->wait_idle();
  struct Case {
    SoundCue cue;
    double seconds;
  };
  for (const Case& c : {Case{cue::Line{4s}, 2.5}, Case{cue::Line{1s}, 1.0}, Case{cue::Title{}, 6.0},
                        Case{cue::Event{1}, 3.0}, Case{cue::Side{}, 0.5}}) {
    play_and_wait(c.cue, CueFile{ten}, 0.5f);
    ASSERT_EQ(mixer.playing(), 1u);
    float peak = 0;
    const double played = double(frames_until_silent(&peak)) / 44100.0;
    EXPECT_NEAR(played, c.seconds, 0.011) << c.cue.index();
    // File level 0.5 times volume 0.5 times gain 0.72 gives 0.18.
    EXPECT_NEAR(peak, 0.5f * 0.5f * 0.72f, 1e-3f) << "volume × the files' gain";
  }
  EXPECT_EQ(opened, 1);
}

TEST_F(SoundOutputOnMixer, EveryFormatDecodes) {
  struct Case {
    const char* name;
    int format;
  };
  for (const Case& c : {Case{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16}, Case{"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                        Case{"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                        Case{"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}}) {
    // Written at 48000 Hz, unlike the mixer's 44100, to show that the decoder reports the file's
    // own rate.
    write_level_file(root / c.name, 1.0, c.format, 48000);
    auto decoder = SoundDecoder::open(root / c.name);
    ASSERT_TRUE(decoder) << c.name << ": " << decoder.error();
    EXPECT_EQ(decoder->sample_rate(), 48000u) << c.name;
    // Room for two seconds of a one-second file, so the loop below ends because the decoder
    // returns 0 and not because the buffer is full.
    std::vector<float> all(48000 * 2);
    std::size_t got = 0, n = 0;
    while ((n = decoder->read(all.data() + got, all.size() - got)) > 0) got += n;
    // Lossy formats need not return exactly the 48000 samples written, so the bound leaves room.
    EXPECT_GT(got, 40000u) << c.name;
  }
}

TEST_F(SoundOutputOnMixer, AFileThatDoesNotPlayGivesTheToneAfterAWarning) {
  corvane::testing::spit(root / "words.mp3", "these are words, not sound\n");
  ASSERT_EQ(::mkfifo((root / "pipe.wav").c_str(), 0600), 0);
  out->prepare();
  out->wait_idle();
  for (const char* name : {"words.mp3", "pipe.wav", "missing.ogg"}) {
    // A new capture for each name, so the count of one warning holds per file and not for the
    // whole loop.
    log::Capture logs;
    play_and_wait(cue::Title{}, CueFile{root / name});
    EXPECT_EQ(logs.count(log::Level::Warn, "sound file "), 1u) << name;
    // 97020 frames are 2.2 s at 44100 Hz, give or take one block of 441.
    EXPECT_NEAR(double(frames_until_silent()), 97020.0, 441.0) << name << ": the title chord";
  }
}

// Tones skip the 0.72 gain that files get: 0.5 times 0.4 is 0.2. The samples are never rounded to
// 16 bits, hence the much tighter tolerance.
TEST_F(SoundOutputOnMixer, ToneSamplesPlayWholeAtTheVolume) {
  out->prepare();
  out->wait_idle();
  play_and_wait(cue::Side{}, CueSamples{std::vector<float>(1000, 0.5f)}, 0.4f);
  float peak = 0;
  frames_until_silent(&peak);
  EXPECT_NEAR(peak, 0.2f, 1e-6f);
}

// The first cue makes the output ask for a device. The refusal is remembered: neither prepare(),
// another cue nor a music request asks again or logs anything more.
TEST(SoundOutputWithoutDevice, OneWarningThenSilence) {
  log::Capture logs;
  int asked = 0;
  auto out = worker_sound_output([&]() -> std::expected<std::unique_ptr<SoundDevice>, std::string> {
    ++asked;
    return std::unexpected(std::string("no audio output device"));
  });
  out->play(cue::Title{}, CueSamples{{0.1f}}, 1.0f);
  out->wait_idle();
  out->prepare();
  out->play(cue::End{}, CueSamples{{0.1f}}, 1.0f);
  out->set_music(MusicPlay{0.5f, std::nullopt});
  out->set_music(MusicStop{});
  out->wait_idle();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(logs.count(log::Level::Warn, "no audio device, the cinema stays silent: no audio output device"), 1u);
  EXPECT_EQ(logs.records().size(), 1u);
}

// The first cue does cause the device to be opened but is itself lost, so no late sound follows a
// slow start. The second finds the device ready and plays.
TEST_F(SoundOutputOnMixer, CuesBeforeTheDeviceHasAnsweredAreDropped) {
  out->play(cue::Title{}, CueSamples{{0.1f}}, 1.0f);
  out->wait_idle();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(mixer.playing(), 0u);
  out->play(cue::Title{}, CueSamples{{0.1f}}, 1.0f);
  out->wait_idle();
  EXPECT_EQ(mixer.playing(), 1u);
}

TEST_F(SoundOutputOnMixer, TheMusicFollowsWhatIsAsked) {
  const fs::path a = root / "a.wav", b = root / "b.flac";
  write_level_file(a, 0.3, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 0.5f);
  write_level_file(b, 0.3, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 0.125f);
  corvane::testing::spit(root / "words.ogg", "no sound\n");
  std::vector<float> block(4410);
  // Returns the last sample of a 0.1 s block, well after the change that was asked for at its
  // start.
  auto level_now = [&] {
    out->wait_idle();
    mixer.mix(block.data(), block.size());
    return block.back();
  };

  out->set_music(MusicStop{});  // nothing plays: nothing happens
  out->wait_idle();
  EXPECT_EQ(mixer.playing(), 0u);

  out->set_music(MusicPlay{1.0f, a});
  EXPECT_NEAR(level_now(), 0.5f * 0.72f, 1e-3f);
  out->set_music(MusicPlay{0.5f, a});
  EXPECT_NEAR(level_now(), 0.25f * 0.72f, 1e-3f) << "the same file: only the volume";
  EXPECT_EQ(mixer.playing(), 1u);
  // The file loops: a second and more of a 0.3 s file.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(level_now(), 0.25f * 0.72f, 1e-3f) << i;

  out->set_music(MusicPlay{1.0f, b});
  // 0.125 times 0.72 is 0.09, far from the 0.36 the first file would give at this volume, so the
  // level tells which file is heard. The single source shows that the old one was replaced, not
  // mixed with the new.
  EXPECT_NEAR(level_now(), 0.125f * 0.72f, 1e-3f) << "another file: restarted with it";
  EXPECT_EQ(mixer.playing(), 1u);

  out->set_music(MusicPlay{1.0f, std::nullopt});
  // Called for its side effect: it waits for the worker and pulls the first 4410 frames of the
  // loop. That is why the samples read next are compared from position 4410 on.
  level_now();
  EXPECT_EQ(mixer.playing(), 1u);
  std::vector<float> loop(44100);
  mixer.mix(loop.data(), loop.size());
  const auto& drone = *built_in_music_loop();
  EXPECT_NEAR(loop[100], drone[4410 + 100], 1e-3f) << "the built-in loop";

  out->set_music(MusicPlay{1.0f, root / "words.ogg"});
  level_now();
  EXPECT_EQ(mixer.playing(), 1u) << "the loop in place of a file that does not play";
  out->set_music(MusicStop{});
  // Pulls one more block so the mixer can let go of the stopped source before the count.
  level_now();
  EXPECT_EQ(mixer.playing(), 0u);
}

}  // namespace
}  // namespace corvane::ui
