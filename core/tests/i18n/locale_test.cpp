/*
 * Checks how TOML locale documents become flat key-to-text maps, how one language's texts are laid
 * over the English ones, and what a lookup returns when a text is missing. Tests feed in-memory
 * documents through a source callback into build_locale_table, then either question the returned
 * table directly or install it as the process-wide one that lookup_text and current_language read.
 * A thread override takes precedence over the installed table on the thread that made it. The
 * installed table is shared by the whole process, so tests that change it use a fixture that puts
 * English back, and the test of the very first lookup runs in a child process.
 */
#include "i18n/locale.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace corvane::locale_test {
namespace {

// The title stands before any section header, so its key gets no prefix. [query.op_neg] comes
// before [query] on purpose of coverage: TOML lets a parent table be opened after its child. The
// count and list entries are there to be left out of the flattened map.
constexpr std::string_view kEnglish = R"(# base texts
title = "Before any section"

[action]
save = "Save"
cancel = "Cancel"
only_english = "Only in English"
empty = ""

[query.op_neg]
equals = "does not equal"

[query]
inline = { deep = "Inline text" }
dotted.key = "Dotted text"
count = 3
list = ["a", "b"]
)";

constexpr std::string_view kPolish = R"(
[action]
save = "Zapisz"
cancel = "Anuluj"
empty = ""

[query.op_neg]
equals = "nie równa się"
)";

// The string is not closed before its line ends, which TOML forbids, so the whole document is
// rejected and not just this entry.
constexpr std::string_view kBroken = R"(
[action]
save = "Speichern
)";

// Builds a document source that owns its map of codes. The views in the map point at string
// constants, so a returned view stays valid even after the source is gone. An unlisted code gives
// nullopt, which is how these tests stand for a missing document.
LocaleDocumentSource documents(std::map<std::string, std::string_view> docs) {
  return [docs = std::move(docs)](std::string_view code) -> std::optional<std::string_view> {
    auto it = docs.find(std::string(code));
    if (it == docs.end()) return std::nullopt;
    return it->second;
  };
}

// Restores the process-wide table that other tests in this process expect.
struct LocaleTest : ::testing::Test {
  void TearDown() override { set_locale("en"); }
};

TEST(LocaleToml, FlattensSectionsNestedTablesAndDottedKeys) {
  LocaleTexts texts = parse_locale_toml(kEnglish);
  EXPECT_EQ(texts.at("title"), "Before any section");
  EXPECT_EQ(texts.at("action.save"), "Save");
  EXPECT_EQ(texts.at("action.empty"), "");
  EXPECT_EQ(texts.at("query.op_neg.equals"), "does not equal");
  EXPECT_EQ(texts.at("query.inline.deep"), "Inline text");
  EXPECT_EQ(texts.at("query.dotted.key"), "Dotted text");
  // Non-text values carry no texts; the strings beside them stay.
  EXPECT_FALSE(texts.contains("query.count"));
  EXPECT_FALSE(texts.contains("query.list"));
  // The eight strings are title, four under action, query.op_neg.equals, query.inline.deep and
  // query.dotted.key. The total also catches a stray key that the checks above do not name.
  EXPECT_EQ(texts.size(), 8u);
}

TEST(LocaleToml, RejectedDocumentsGiveNoKeys) {
  EXPECT_TRUE(parse_locale_toml(kBroken).empty());
  // A repeated key rejects the whole document; neither the first nor the second value is kept.
  EXPECT_TRUE(parse_locale_toml("[a]\nx = \"1\"\nx = \"2\"\n").empty());
  // Opening the same table twice is an error in TOML even when the keys inside differ, so x is
  // lost along with y.
  EXPECT_TRUE(parse_locale_toml("[a]\nx = \"1\"\n[a]\ny = \"2\"\n").empty());
  EXPECT_TRUE(parse_locale_toml("").empty());
}

TEST(LocaleTableBuild, LanguageTextsLieOverEnglish) {
  auto docs = documents({{"en", kEnglish}, {"pl", kPolish}});
  LocaleTable pl = build_locale_table("pl", docs);
  EXPECT_EQ(pl.code, "pl");
  EXPECT_EQ(pl.get("action.save"), "Zapisz");
  EXPECT_EQ(pl.get("query.op_neg.equals"), "nie równa się");
  EXPECT_EQ(pl.get("action.only_english"), "Only in English");
  EXPECT_EQ(pl.get("no.such_key"), "no.such_key");
  EXPECT_EQ(pl.get("action.empty"), "");
}

TEST(LocaleTableBuild, OtherCodesGetEnglishUnderTheirOwnCode) {
  auto docs = documents({{"en", kEnglish}, {"pl", kPolish}});
  // Codes are matched exactly: "PL" and "pl-PL" do not find the "pl" document, so they get English
  // texts just as the unknown "it" does.
  for (std::string_view code : {"en", "PL", "pl-PL", "it", ""}) {
    LocaleTable table = build_locale_table(code, docs);
    // The table keeps the code that was asked for, even where every text in it is English.
    EXPECT_EQ(table.code, code);
    EXPECT_EQ(table.get("action.save"), "Save") << code;
  }
}

TEST(LocaleTableBuild, BrokenOrMissingDocumentsFallBack) {
  // A language document that fails to parse: English texts.
  LocaleTable de = build_locale_table("de", documents({{"en", kEnglish}, {"de", kBroken}}));
  EXPECT_EQ(de.get("action.save"), "Save");
  // A missing language document: English texts.
  LocaleTable fr = build_locale_table("fr", documents({{"en", kEnglish}}));
  EXPECT_EQ(fr.get("action.cancel"), "Cancel");
  // A broken English document: the language's own keys, else the key itself.
  LocaleTable pl = build_locale_table("pl", documents({{"en", kBroken}, {"pl", kPolish}}));
  EXPECT_EQ(pl.get("action.save"), "Zapisz");
  EXPECT_EQ(pl.get("action.only_english"), "action.only_english");
  // No documents at all: every key is itself.
  LocaleTable none = build_locale_table("en", documents({}));
  EXPECT_EQ(none.get("action.save"), "action.save");
}

TEST_F(LocaleTest, LookupFallsBackToEnglishThenToTheKey) {
  auto docs = documents({{"en", kEnglish}, {"pl", kPolish}});
  install_locale_table(build_locale_table("pl", docs));
  EXPECT_EQ(current_language(), "pl");
  EXPECT_EQ(lookup_text("action.save"), "Zapisz");
  EXPECT_EQ(lookup_text("action.only_english"), "Only in English");
  EXPECT_EQ(lookup_text("action.unknown"), "action.unknown");
  EXPECT_EQ(lookup_text("action.empty"), "");

  // Installing replaces the former table and does not add to it: action.save is "Save" again, with
  // nothing left of "Zapisz".
  install_locale_table(build_locale_table("it", docs));
  EXPECT_EQ(current_language(), "it");
  EXPECT_EQ(lookup_text("action.save"), "Save");
}

TEST_F(LocaleTest, TextsFetchedBeforeALanguageChangeKeepTheirWording) {
  auto docs = documents({{"en", kEnglish}, {"pl", kPolish}});
  install_locale_table(build_locale_table("en", docs));
  // The text is held in a std::string, which owns its characters, so replacing the table below
  // cannot change it.
  std::string before = lookup_text("action.cancel");
  install_locale_table(build_locale_table("pl", docs));
  EXPECT_EQ(before, "Cancel");
  EXPECT_EQ(lookup_text("action.cancel"), "Anuluj");
}

TEST_F(LocaleTest, ThreadOverrideWinsOnItsOwnThreadOnly) {
  auto docs = documents({{"en", kEnglish}, {"pl", kPolish}});
  install_locale_table(build_locale_table("en", docs));
  {
    // Overrides nest by scope: the destructor at the closing brace ends each one, so they must be
    // destroyed in reverse order of creation.
    ThreadLocaleOverride outer(build_locale_table("pl", docs));
    EXPECT_EQ(current_language(), "pl");
    EXPECT_EQ(lookup_text("action.save"), "Zapisz");

    std::string other_thread_text, other_thread_code;
    // The thread writes into locals of this test through references. Joining it at once means both
    // strings are complete before they are read below.
    std::thread([&] {
      other_thread_text = lookup_text("action.save");
      other_thread_code = current_language();
    }).join();
    EXPECT_EQ(other_thread_text, "Save");
    EXPECT_EQ(other_thread_code, "en");

    {
      // The source has no "es" document, so this table holds English texts. The code is therefore
      // what shows that the inner override is in force.
      ThreadLocaleOverride inner(build_locale_table("es", docs));
      EXPECT_EQ(current_language(), "es");
    }
    // Ending the inner override brings back the outer one, not the installed English table.
    EXPECT_EQ(current_language(), "pl");
  }
  EXPECT_EQ(current_language(), "en");
  EXPECT_EQ(lookup_text("action.save"), "Save");
}

TEST_F(LocaleTest, ConcurrentLookupsDuringLanguageChanges) {
  auto docs = documents({{"en", kEnglish}, {"pl", kPolish}});
  LocaleTable en = build_locale_table("en", docs);
  LocaleTable pl = build_locale_table("pl", docs);
  // Installed before the first reader starts, so no reader can meet a table left by an earlier
  // test.
  install_locale_table(en);
  std::vector<std::thread> readers;
  std::atomic<int> wrong = 0;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        std::string text = lookup_text("action.save");
        // Which language a reader sees depends on timing, so both wordings are right. Anything
        // else, such as the bare key, counts as wrong; the counter is atomic because four threads
        // may raise it.
        if (text != "Save" && text != "Zapisz") ++wrong;
      }
    });
  }
  // Even steps install Polish and odd ones English, so the last step, 199, leaves English
  // installed.
  for (int i = 0; i < 200; ++i) install_locale_table(i % 2 ? en : pl);
  // The readers must be joined before the counter is read and before the vector goes away, since
  // destroying a joinable std::thread ends the process.
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(LocaleTest, EnglishTableStaysEnglish) {
  install_locale_table(build_locale_table("pl", documents({{"en", kEnglish}, {"pl", kPolish}})));
  // With Polish installed, this table must still hold the default English texts. The address check
  // below also requires repeated calls to return the same object, not equal copies.
  const LocaleTable& english = english_locale_table();
  EXPECT_EQ(english.code, "en");
  EXPECT_EQ(english.texts, build_locale_table("en").texts);
  EXPECT_EQ(&english, &english_locale_table());
}

// A fresh process: nothing installed yet. Runs the body in a re-executed
// child so earlier tests cannot have filled the slot.
TEST(LocaleFreshProcess, FirstLookupInstallsEnglish) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports only through its exit code, so the checks are gathered in one bool. A failed
  // EXPECT inside the child would not reach the parent's results.
  EXPECT_EXIT(
      {
        bool ok = current_language() == "en";
        std::string english = build_locale_table("en").get("action.save");
        ok = ok && lookup_text("action.save") == english;
        ok = ok && lookup_text("no.such.key") == "no.such.key";
        ok = ok && current_language() == "en";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace corvane::locale_test
