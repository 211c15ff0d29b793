// The sound settings through the App: the volume made safe and saved, the
// switches, a slot's file taken in (the dialog answered, the copy made in
// the sounds folder, the slot's older copies deleted) or reset, and the
// intake's refusals and failures on real files, FIFO included.
#include "gui/handlers/sound.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/messages/views.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Gives the App a vault to open at its start, with the update check off; the sound settings are
// left out, so the tests begin from the defaults.
void write_sound_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Sound family";
  corvane::testing::spit(vault / "Persons" / "I1.md",
                         "---\ntype: person\nid: I1\ngiven: Wojciech\nsurname: Wrona\nborn: 1840-04-23\n---\n");
  home.write_settings(fmt::format(
      "update_check = false\n[[vaults]]\nid = \"snd\"\nname = \"Snd\"\npath = \"{}\"\n", vault.string()));
}

// A tenth of a second of real audio. The intake opens a file to see that it plays, so a text file
// under a sound's name would not do where a take has to get past that check.
void write_short_sound(const fs::path& path, int format) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(4410, 0.25f);
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

// A folder that is missing or cannot be listed gives an empty set instead of an exception, because
// of the error code. A set also makes the comparison independent of the listing order.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
  return names;
}

// sounds is only a path and is not created here; several tests rely on its absence to show that
// nothing was written.
struct SoundSettings : ::testing::Test {
  testing::Driver d{write_sound_vault};
  fs::path sounds;
  fs::path outside;

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    sounds = app_data_folder() / "sounds";
    outside = d.home().root() / "music of mine";
    fs::create_directories(outside);
  }
  // Reads the settings back from disk on each call, which separates a value that was saved from
  // one that is only held by the App.
  SoundConfig saved() { return load_app_config_from(app_config_path()).sound; }
};

TEST_F(SoundSettings, TheVolumeIsMadeSafeAndSaved) {
  struct Case {
    float asked;
    float kept;
  };
  // NaN and infinity cannot be clamped to a meaningful level and become 0.7; finite values are
  // clamped to 0 to 1, so 1.5 becomes 1.0 and -0.2 becomes 0.0. The saved value must equal the
  // kept one exactly, so writing it as text may lose nothing.
  for (const Case& c : {Case{std::nanf(""), 0.7f}, Case{INFINITY, 0.7f}, Case{1.5f, 1.0f}, Case{-0.2f, 0.0f},
                        Case{0.25f, 0.25f}}) {
    d.send(m::SoundVolume{c.asked});
    EXPECT_EQ(d.app().sound.volume, c.kept) << c.asked;
    EXPECT_EQ(saved().volume, c.kept) << c.asked;
  }
}

TEST_F(SoundSettings, EachSwitchIsSetAndSaved) {
  d.send(m::SoundSwitch{SoundChannel::Side, true});
  d.send(m::SoundSwitch{SoundChannel::Music, false});
  d.send(m::SoundSwitch{SoundChannel::Cards, false});
  const SoundConfig s = saved();
  EXPECT_TRUE(d.app().sound.side && s.side);
  EXPECT_FALSE(d.app().sound.music || s.music);
  EXPECT_FALSE(d.app().sound.cards || s.cards);
  // These two were not touched, so setting one switch must leave the others as they are.
  EXPECT_TRUE(s.events && s.lines);
}

TEST_F(SoundSettings, ResettingASlotDeletesOnlyItsOwnFiles) {
  // Near misses of the title slot's names: a suffix that is no number, a longer word, a dash
  // without digits, an extension in capitals. The rest belong to other slots or are no sounds.
  // Only title.ext and title-digits.ext count as the slot's own.
  const std::vector<std::string> kept = {"title-x.mp3", "titles.mp3", "title-.wav", "title.MP3",
                                         "end.mp3",     "events-2.wav", "notes.txt"};
  for (const char* gone : {"title.mp3", "title-17.ogg"}) corvane::testing::spit(sounds / gone, "x");
  for (const std::string& k : kept) corvane::testing::spit(sounds / k, "x");
  d.app().sound.files = {{"title", "title-17.ogg"}, {"end", "end.mp3"}};
  d.send(m::SoundFileDefault{SoundSlot::Title});
  EXPECT_EQ(names_in(sounds), std::set<std::string>(kept.begin(), kept.end()));
  // The title's entry is removed altogether rather than left with an empty name, and the end's
  // entry stays.
  const std::map<std::string, std::string> left = {{"end", "end.mp3"}};
  EXPECT_EQ(d.app().sound.files, left);
  EXPECT_EQ(saved().files, left);
}

// One message runs the whole chain: the dialog is shown, its answer comes back as a further
// message, the file is copied under a new name, the name is saved and the slot's older copies go.
TEST_F(SoundSettings, APickedFileIsTakenInAndReplacesTheSlotsOlderCopies) {
  corvane::testing::spit(sounds / "events.wav", "old");
  corvane::testing::spit(sounds / "events-12.ogg", "old");
  corvane::testing::spit(sounds / "music.mp3", "another slot");
  write_short_sound(outside / "Song.MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);

  const std::string status_before = testing::status_text(d.app());
  // Has to be queued before the message is sent; with no answer waiting, the dialog counts as
  // cancelled.
  d.tasks().dialog_answers.push_back({outside / "Song.MP3"});
  d.send(m::SoundPickFile{SoundSlot::Events});
  ASSERT_EQ(d.tasks().dialogs_shown.size(), 1u);
  const std::string name = d.app().sound.files["events"];
  // The copy keeps nothing of the name Song but its extension, in small letters: .MP3 becomes
  // .mp3.
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(events-[0-9]{16,}\.mp3)"))) << name;
  EXPECT_EQ(saved().files.at("events"), name);
  // Both the plain and the numbered older copy are gone, while the music slot's file is untouched.
  EXPECT_EQ(names_in(sounds), (std::set<std::string>{name, "music.mp3"}));
  EXPECT_EQ(corvane::testing::slurp(sounds / name), corvane::testing::slurp(outside / "Song.MP3"));
  EXPECT_EQ(testing::status_text(d.app()), status_before);
}

// No answer is queued, so the dialog returns no path. That still produces an answer message, which
// must change neither settings nor status nor create the folder.
TEST_F(SoundSettings, ACancelledDialogDoesNothing) {
  const std::string status_before = testing::status_text(d.app());
  const auto handled = d.send(m::SoundPickFile{SoundSlot::Music});
  EXPECT_EQ(d.tasks().dialogs_shown.size(), 1u);
  EXPECT_EQ(handled.size(), 2u) << "the pick and the answer without a path";
  EXPECT_TRUE(d.app().sound.files.empty());
  EXPECT_EQ(testing::status_text(d.app()), status_before);
  EXPECT_FALSE(fs::exists(sounds));
}

TEST_F(SoundSettings, AFailedIntakeIsShownAndChangesNothing) {
  corvane::testing::spit(outside / "notes.txt", "not a sound");
  d.app().sound.files = {{"side", "side.wav"}};
  // Sent directly, as if a dialog had just been answered, to reach the intake without one.
  d.send(m::SoundFilePicked{SoundSlot::Side, outside / "notes.txt"});
  EXPECT_EQ(testing::status_text(d.app()), "That kind of file will not play — choose MP3, OGG, WAV or FLAC.");
  EXPECT_EQ(d.app().sound.files.at("side"), "side.wav");
  // The failure carries the key of a status text, which the App turns into the sentence to show.
  // Sending the message by hand tests this without a copy that really fails.
  d.send(m::SoundFileTaken{SoundSlot::Side, std::unexpected(std::string("status.sound_file_copy"))});
  EXPECT_EQ(testing::status_text(d.app()), "The sound file could not be copied into the app's folder.");
}

// The extension is checked first and gives Kind; a file with a fitting extension that cannot be
// opened as sound gives Unreadable. The name .mp3 has no extension by the rules of
// std::filesystem, where a leading dot belongs to the stem.
TEST_F(SoundSettings, WhatTheIntakeRefuses) {
  corvane::testing::spit(outside / ".mp3", "x");
  corvane::testing::spit(outside / "noext", "x");
  corvane::testing::spit(outside / "a.txt", "x");
  corvane::testing::spit(outside / "words.wav", "these are words\n");
  // The intake must turn a FIFO away without waiting on it, as opening one to read blocks until a
  // writer appears.
  ASSERT_EQ(::mkfifo((outside / "pipe.ogg").c_str(), 0600), 0);
  fs::create_directories(outside / "folder.flac");
  struct Case {
    const char* name;
    SoundFileError error;
  };
  for (const Case& c : {Case{".mp3", SoundFileError::Kind}, Case{"noext", SoundFileError::Kind},
                        Case{"a.txt", SoundFileError::Kind}, Case{"words.wav", SoundFileError::Unreadable},
                        Case{"pipe.ogg", SoundFileError::Unreadable}, Case{"folder.flac", SoundFileError::Unreadable},
                        Case{"missing.wav", SoundFileError::Unreadable}})
    EXPECT_EQ(take_sound_file(outside / c.name, SoundSlot::Lines), std::unexpected(c.error)) << c.name;
  EXPECT_FALSE(fs::exists(sounds)) << "nothing made before the file is known to play";
}

TEST_F(SoundSettings, ACopyThatCannotBeMadeLeavesNoTemporaryFile) {
  write_short_sound(outside / "tune.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // The sounds folder cannot be made: a file holds its name.
  corvane::testing::spit(sounds, "in the way");
  // The source itself plays, so the refusal is Copy and not Unreadable: the fault lies with the
  // destination.
  EXPECT_EQ(take_sound_file(outside / "tune.wav", SoundSlot::End), std::unexpected(SoundFileError::Copy));
  fs::remove(sounds);
  // The superuser may write regardless of the permission bits, so this half would not fail as
  // expected.
  if (::geteuid() != 0) {
    // A read-only sounds folder, for anyone but the superuser.
    fs::create_directories(sounds);
    // Read and search rights stay, so names_in can still list the folder and an empty result
    // really means that no file was left.
    fs::permissions(sounds, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(take_sound_file(outside / "tune.wav", SoundSlot::End), std::unexpected(SoundFileError::Copy));
    EXPECT_TRUE(names_in(sounds).empty());
    // Write permission is given back so that the folder can be cleaned up afterwards.
    fs::permissions(sounds, fs::perms::owner_all);
  }
}

// Both copies stay in the folder although they share a slot: taking a file in does not delete
// older copies, which is left to the handling of the message.
TEST_F(SoundSettings, TwoTakesInOneMillisecondGetTwoNames) {
  write_short_sound(outside / "tune.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  auto a = take_sound_file(outside / "tune.flac", SoundSlot::Side);
  auto b = take_sound_file(outside / "tune.flac", SoundSlot::Side);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(names_in(sounds), (std::set<std::string>{*a, *b})) << "no temporary file left";
  // No file is written under either name, so the difference cannot come from looking at what the
  // folder already holds.
  const std::string x = new_sound_file_name(SoundSlot::Music, "ogg");
  const std::string y = new_sound_file_name(SoundSlot::Music, "ogg");
  EXPECT_NE(x, y);
  // A generated name must be recognised as the slot's own, since replacing and resetting delete
  // only files that match.
  EXPECT_TRUE(is_slot_sound_file_name(x, SoundSlot::Music)) << x;
}

}  // namespace
}  // namespace corvane::ui
