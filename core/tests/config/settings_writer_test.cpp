/*
 * Compares the text that serialize_app_config writes with exact expected TOML, and reads it back
 * through deserialize_app_config to show that nothing is lost on the way. The tests turn a record
 * into text with text_of, and section cuts one table out of it, so a test can pin that table
 * without fixing the rest of the document. Key order, blank lines and number format all count,
 * because the comparisons are plain string comparisons.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "config/settings_reader.hpp"
#include "config/settings_writer.hpp"

namespace settings_writer_test {

namespace {

using namespace corvane;

// Spliced into the expected document of TheDefaultRecord, so the keys must stand in the order they
// are written. It ends in a single newline; the blank line before the next table comes from the
// text appended after it.
const char* const kDefaultLifeStory =
    "[life_story]\nfilm_seconds = 0\nexpress = false\nfilm_auto = false\nroad_tempo = 100\n"
    "whole_story = false\ndot_labels = true\ncaptions = true\nprogress_bar = true\nwatermark = true\n"
    "caption_notes = false\nkey_stops = true\nread_along = false\nreading_tempo = 100\nopening_card = true\n"
    "end_card = \"at_the_end\"\ntitle_card = \"portrait\"\nriddle_call = true\nriddle_hint = \"event_and_place\"\n"
    "riddle_mask = \"question\"\nhint_counter = true\nodometer = false\ntitle_line = \"\"\nend_line = \"\"\n"
    "follow = true\nfollow_target = \"centre\"\ngenerations = 3\nfull_spouse_route = false\n"
    "full_descendant_routes = false\nfade_years = 15\nlegacy_seconds = 0\nlegacy_off = false\n"
    "legacy_card = true\nafterlife = false\ntext_scale = 100\ncaption_style = \"classic\"\n";

// A failed write is recorded as a non-fatal failure and gives an empty string, so the caller goes
// on and its own comparisons fail too instead of reading a value that is not there.
std::string text_of(const AppConfig& c) {
  auto t = serialize_app_config(c);
  EXPECT_TRUE(t) << (t ? "" : t.error().message);
  return t.value_or("");
}

// The part of a document from `from` up to the next blank line.
std::string section(const std::string& doc, const std::string& from) {
  auto at = doc.find(from);
  // The marker names the header that was searched for, so a failed comparison prints what was
  // absent.
  if (at == std::string::npos) return "<missing " + from + ">";
  auto end = doc.find("\n\n", at);
  // The extra 1 keeps the first newline of the blank line. In "[a]\nx = 1\n\n[b]" the blank line
  // is found at 9, so ten characters are taken and the result is "[a]\nx = 1\n". The last table
  // has no blank line after it and runs to the end of the document.
  return doc.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

TEST(SettingsWriter, TheDefaultRecord) {
  std::string expected =
      "vaults = []\ntree_marker = \"none\"\nname_display = \"surname\"\nplace_data_prompted = false\n"
      "\n[map_look]\nwaterlines = true\nlakes = true\ngraticule = true\npaper = true\nnames = true\n"
      "relief = true\n"
      "\n[sound]\nvolume = 0.7\nevents = true\ncards = true\nlines = true\nmusic = true\n"
      "side = false\n"
      "\n[sound.files]\n\n";
  expected.append(kDefaultLifeStory);
  expected.append("\n[presence]\nspan = 60\nmode = \"All\"\n");
  EXPECT_EQ(text_of(AppConfig{}), expected);
  // An empty file reads as this same record.
  EXPECT_EQ(deserialize_app_config(""), AppConfig{});
}

TEST(SettingsWriter, EmptyButPresentValuesKeepTheirSections) {
  AppConfig c;
  c.keybindings.emplace();
  c.style.emplace();
  c.panels.emplace();
  c.backup.emplace();
  // Indexing the map inserts a default entry, which is enough to make the table appear.
  c.archives["/v"];
  std::string doc = text_of(c);
  EXPECT_EQ(section(doc, "[backup]"), "[backup]\n");
  EXPECT_EQ(section(doc, "[panels]"), "[panels]\npanels = []\n");
  // A style with no colours is visible only through its sub-table header; no separate [style] line
  // is written. The same holds for [archives] below.
  EXPECT_EQ(doc.find("[style]"), std::string::npos);
  EXPECT_EQ(section(doc, "[style.event_colors]"), "[style.event_colors]\n");
  EXPECT_EQ(section(doc, "[keybindings]"), "[keybindings]\n");
  EXPECT_EQ(section(doc, "[archives."), "[archives.\"/v\"]\n");
  EXPECT_EQ(doc.find("[archives]"), std::string::npos);
  EXPECT_EQ(doc.find("[app]"), std::string::npos);

  auto back = deserialize_app_config(doc);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, c);  // empty maps and lists read back as present

  // With an element in the list, the "panels = []" line and its [panels] header both give way to
  // an array of tables.
  c.panels->panels.push_back({"tree", true, false, 500.0f});
  doc = text_of(c);
  EXPECT_EQ(doc.find("[panels]"), std::string::npos);
  EXPECT_EQ(section(doc, "[[panels.panels]]"), "[[panels.panels]]\nkind = \"tree\"\nright = true\nvisible = false\nwidth = 500.0\n");
}

TEST(SettingsWriter, NumbersAreWrittenSoTheyReadBackTheSame) {
  AppConfig c;
  c.graph_forces = GraphForcesConfig{};
  // The sign of a NaN is not kept: the expected text is plain "nan".
  c.sound.volume = -std::numeric_limits<float>::quiet_NaN();
  // 9223372036854775807 is the largest signed 64-bit value, the top of the range a TOML integer is
  // sure to hold. The second vault has no backup time, so its key is left out.
  c.vaults = {{"a", "A", "/a", true, 9223372036854775807ull}, {"b", "B", "/b", false, std::nullopt}};
  std::string doc = text_of(c);
  EXPECT_EQ(section(doc, "[graph_forces]"),
            "[graph_forces]\ncenter = 0.02\nrepel = 320.0\nlink = 0.06\n"
            "link_dist = 60.0\n");
  EXPECT_NE(doc.find("\nvolume = nan\n"), std::string::npos);
  // The id line is part of the search text because both tables start with the same header.
  EXPECT_EQ(section(doc, "[[vaults]]\nid = \"a\""),
            "[[vaults]]\nid = \"a\"\nname = \"A\"\npath = \"/a\"\nmanaged = true\nlast_backup_at = 9223372036854775807\n");
  EXPECT_EQ(section(doc, "[[vaults]]\nid = \"b\""), "[[vaults]]\nid = \"b\"\nname = \"B\"\npath = \"/b\"\nmanaged = false\n");

  // A float is written as the shortest text that reads back to the same
  // float, not as the double it widens to.
  struct Case {
    float value;
    const char* text;
  };
  // 0.1f widened to double would print as 0.10000000149011612, which is what the short texts guard
  // against. 16777217 has no float of its own, so the literal is already 16777216 before it is
  // written.
  const Case cases[] = {{0.1f, "0.1"},  {0.7f, "0.7"},         {0.3333333f, "0.3333333"}, {1.0f, "1.0"},
                        {-2.5f, "-2.5"}, {1e-7f, "1e-07"},     {16777217.0f, "16777216.0"},
                        {std::numeric_limits<float>::max(), "3.4028235e+38"},
                        {std::numeric_limits<float>::denorm_min(), "1e-45"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    c.sound.volume = k.value;
    EXPECT_NE(text_of(c).find(std::string("\nvolume = ") + k.text + "\n"), std::string::npos) << text_of(c);
    auto back = deserialize_app_config(text_of(c));
    ASSERT_TRUE(back);
    // Comparing the bits demands the identical float, not merely one that compares equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back->sound.volume), std::bit_cast<std::uint32_t>(k.value));
  }
}

TEST(SettingsWriter, FailuresEndTheWholeWrite) {
  AppConfig c;
  // This is 2^63, one more than a signed 64-bit integer holds.
  c.vaults.push_back({"a", "A", "/a", false, 9223372036854775808ull});
  auto t = serialize_app_config(c);
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().message, "out-of-range value for u64 type");

  AppConfig p;
  // The three bytes encode the surrogate U+D800, which UTF-8 does not allow.
  p.backup = BackupConfig{std::filesystem::path("/media/\xed\xa0\x80/copies"), std::nullopt, std::nullopt, std::nullopt};
  t = serialize_app_config(p);
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().message, "path contains invalid UTF-8 characters");
}

TEST(SettingsWriter, TheAppBagKeepsEveryTomlType) {
  const char* text =
      "[app]\nb = true\ndate = 2024-02-29\nf = 1.5\ni = -3\nlocal = 2024-02-29T10:00:00.25\n"
      "mixed = [1, { a = \"x\" }, [2, 3]]\ns = \"text\"\nt = 07:30:00\nzoned = 1979-05-27T00:32:00-07:00\n"
      "\n[app.table]\nk = \"v\"\n\n[[app.tables]]\nx = 1\n\n[[app.tables]]\n";
  auto c = deserialize_app_config(text);
  ASSERT_TRUE(c);
  // Nine plain keys, one table and one array of tables; the two [[app.tables]] headers share a
  // single key.
  EXPECT_EQ(c->app.size(), 11u);
  std::string doc = text_of(*c);
  // The comparison runs to the end of the document, so the bag must come last, and the empty final
  // table must survive.
  EXPECT_EQ(doc.substr(doc.find("[app]")), text);
}

}  // namespace

}  // namespace settings_writer_test
