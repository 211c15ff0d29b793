/*
 * Checks which file names count as a slot's own sound, how a configured volume is brought into
 * range, and when a slot's file from the settings is really used. The last test works on real
 * files in a temporary configuration folder, since a name in the settings counts only if it is
 * well formed and the file exists.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <random>

#include "config/settings_file.hpp"
#include "config/sound.hpp"
#include "test_support.hpp"

namespace sound_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;

TEST(Sound, SlotSoundNames) {
  EXPECT_TRUE(is_slot_sound_file_name("music.mp3", SoundSlot::Music));
  EXPECT_TRUE(is_slot_sound_file_name("music-2.ogg", SoundSlot::Music));
  EXPECT_TRUE(is_slot_sound_file_name("title-123.flac", SoundSlot::Title));
  EXPECT_TRUE(is_slot_sound_file_name("end.wav", SoundSlot::End));
  // The match is case-sensitive, a dash needs digits after it and nothing else, and a name that
  // belongs to another slot is refused.
  for (const char* no : {"music.MP3", "Music.mp3", "music-.mp3", "music-2a.mp3", "music.mp4", "sub/music.mp3",
                         "song.mp3", "music", "events.mp3"})
    EXPECT_FALSE(is_slot_sound_file_name(no, SoundSlot::Music)) << no;
}

TEST(Sound, VolumeInUse) {
  EXPECT_EQ(effective_sound_volume(3.0f), 1.0f);
  EXPECT_EQ(effective_sound_volume(-2.0f), 0.0f);
  EXPECT_EQ(effective_sound_volume(0.25f), 0.25f);
  // Values that are not finite fall back to 0.7 instead of being clamped, so infinity does not
  // become full volume.
  EXPECT_EQ(effective_sound_volume(std::nanf("")), 0.7f);
  EXPECT_EQ(effective_sound_volume(INFINITY), 0.7f);
}

TEST(Sound, OwnFilesAreUsedOnlyWhenTheyExist) {
  std::random_device rd;
  fs::path root = fs::temp_directory_path() / ("corvane-sound-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  // Set before the first sounds_folder() call, so the files are made under the temporary root.
  corvane::testing::ScopedEnv config_home("XDG_CONFIG_HOME", root.c_str());
  fs::create_directories(sounds_folder());
  std::ofstream(sounds_folder() / "music-2.mp3") << "x";
  std::ofstream(sounds_folder() / "title.MP3") << "x";
  std::map<std::string, std::string> files = {
      {"music", "music-2.mp3"}, {"title", "title.MP3"}, {"end", "end.wav"}, {"nobody", "nobody.wav"}};
  EXPECT_EQ(sound_file_for_slot(files, SoundSlot::Music), sounds_folder() / "music-2.mp3");
  // This file exists but its upper-case extension rules it out; end.wav has a valid name but no
  // file.
  EXPECT_EQ(sound_file_for_slot(files, SoundSlot::Title), std::nullopt);
  EXPECT_EQ(sound_file_for_slot(files, SoundSlot::End), std::nullopt);
  EXPECT_EQ(sound_file_for_slot(files, SoundSlot::Side), std::nullopt);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace

}  // namespace sound_test
