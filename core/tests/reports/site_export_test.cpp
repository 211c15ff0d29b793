// The site export end to end: the fixture vault loaded from disk, exported
// into real folders, compared with expected files; the refusals and the
// failures; and the search script run in a headless browser.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "i18n/folding.hpp"
#include "load/vault_load.hpp"
#include "platform/process.hpp"
#include "reports/site_export.hpp"
#include "reports/site_kit.hpp"
#include "reports/site_test_support.hpp"
#include "text.hpp"

namespace corvane::site_export_test {
namespace {

namespace fs = std::filesystem;

fs::path expected_dir() { return testing::site_fixture_dir() / "expected"; }

// The expected files; CORVANE_WRITE_SITE_GOLDENS=1 rewrites them from the code.
const char* const kGoldens[] = {
    "style.css",
    "index.html",
    "persons/Living 2.html",                 // @I16@, a living placeholder
    "persons/Stanisław Łukasiewicz.html",    // farm photo, notes with "<", two unions
    "persons/Wojciech Łukasiewicz.html",     // named with Ł, the photo a#1.jpg
};

bool rewriting() { return corvane::testing::env_flag("CORVANE_WRITE_SITE_GOLDENS"); }

// Every regular file and link below `root` (relative path -> bytes or link target).
std::map<std::string, std::string> listing(const fs::path& root) {
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_symlink())
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      out[rel] = testing::slurp(it->path());
  }
  return out;
}

std::set<std::string> names_of(const std::map<std::string, std::string>& files) {
  std::set<std::string> out;
  for (const auto& [name, bytes] : files) out.insert(name);
  return out;
}

// The names at the top of `folder`, files and folders alike.
std::set<std::string> names_of_entries(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
  return out;
}

struct Workspace {
  fs::path root;
  fs::path vault;
  fs::path out;
  SharedTree family;

  explicit Workspace(std::string_view name) : root(testing::fresh_test_dir(name)), vault(root / "vault"), out(root / "site") {
    testing::copy_site_vault(vault);
    auto loaded = read_family_tree(vault);
    EXPECT_TRUE(loaded.has_value());
    if (loaded) family = std::make_shared<const FamilyTree>(std::move(*loaded));
  }
  SiteExportRequest request(std::optional<std::int32_t> year = 2025) const {
    SiteExportRequest r;
    r.vault_folder = vault;
    r.options.site_title = "Wrona family";
    r.options.mini_tree_generations = 2;
    r.reference_year = year;
    r.family = family;
    r.output_folder = out;
    return r;
  }
};

TEST(SiteExport, FixtureMatchesTheExpectedFiles) {
  Workspace w("site-export");
  // A link inside the vault to a file outside it must not be published.
  testing::spit(w.root / "outside/secret.jpg", "not for the web");
  fs::create_symlink(w.root / "outside/secret.jpg", w.vault / "photos/link.jpg");
  auto before = listing(w.root);

  auto result = export_site(w.request());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(*result, w.out.string());

  auto site = listing(w.out);
  for (const char* name : kGoldens) {
    ASSERT_TRUE(site.contains(name)) << name;
    if (rewriting()) testing::spit(expected_dir() / name, site[name]);
    EXPECT_EQ(site[name], testing::slurp(expected_dir() / name)) << name;
  }
  EXPECT_EQ(site["style.css"].size(), 2542u);
  // The research person (Ignacy Wrona, @I22@; a person in a family loses
  // the flag on loading) has no page and no row.
  EXPECT_FALSE(site.contains("persons/Ignacy Wrona.html"));
  EXPECT_EQ(site["index.html"].find("Ignacy"), std::string::npos);
  // Only the two real images are copied, at their vault-relative paths.
  std::set<std::string> images;
  for (const auto& [name, bytes] : site)
    if (!name.starts_with("persons/") && name != "style.css" && name != "index.html" && name != ".site-files")
      images.insert(name);
  EXPECT_EQ(images, (std::set<std::string>{"photos/a#1.jpg", "photos/farm 100%.JPG"}));
  EXPECT_EQ(site["photos/a#1.jpg"], testing::slurp(w.vault / "photos/a#1.jpg"));
  // 22 persons less the research person.
  EXPECT_EQ(std::count_if(site.begin(), site.end(), [](const auto& f) { return f.first.starts_with("persons/"); }),
            21);
  // Nothing outside the output folder changed (the hostile entries go nowhere).
  auto after = listing(w.root);
  std::erase_if(after, [](const auto& f) { return f.first.starts_with("site/"); });
  EXPECT_EQ(after, before);
}

TEST(SiteExport, ASecondExportRemovesWhatOnlyTheFirstWrote) {
  Workspace w("site-twice");
  ASSERT_TRUE(export_site(w.request(std::nullopt)).has_value());
  ASSERT_TRUE(listing(w.out).contains("persons/Celina Łukasiewicz.html"));
  testing::spit(w.out / "notes.txt", "mine");  // never listed, never removed
  ASSERT_TRUE(export_site(w.request(2025)).has_value());

  auto site = listing(w.out);
  // The living persons' names and birth dates are nowhere in the folder.
  for (const auto& [name, bytes] : site)
    for (std::string_view secret : {"Adam", "Beata", "Celina", "1950-06-01", "1955", "1980", "1978"})
      EXPECT_EQ(bytes.find(secret), std::string::npos) << name << " holds " << secret;
  EXPECT_EQ(site["notes.txt"], "mine");
  // The manifest lists exactly the files there (but itself and notes.txt).
  std::string expected;
  for (const auto& [name, bytes] : site)
    if (name != ".site-files" && name != "notes.txt") expected += name + "\n";
  EXPECT_EQ(site[".site-files"], expected);
}

TEST(SiteExport, StaleRemovalTouchesOnlyRegularFilesInside) {
  Workspace w("site-stale");
  ASSERT_TRUE(export_site(w.request()).has_value());
  testing::spit(w.root / "outside.txt", "keep");
  testing::spit(w.out / "persons/old.html", "old page");
  testing::spit(w.out / "kept/real.txt", "target of a link");
  fs::create_symlink(w.out / "kept/real.txt", w.out / "a-link.html");
  fs::create_directories(w.out / "a-folder.html");
  fs::create_symlink(w.out / "kept", w.out / "linked");
  testing::spit(w.out / ".site-files", "../outside.txt\n" + (w.root / "outside.txt").string() +
                                           "\npersons/old.html\na-link.html\na-folder.html\nlinked/real.txt\n");
  ASSERT_TRUE(export_site(w.request()).has_value());
  EXPECT_FALSE(fs::exists(w.out / "persons/old.html"));
  EXPECT_EQ(testing::slurp(w.root / "outside.txt"), "keep");
  EXPECT_TRUE(fs::is_symlink(w.out / "a-link.html"));
  EXPECT_TRUE(fs::is_directory(w.out / "a-folder.html"));
  EXPECT_EQ(testing::slurp(w.out / "kept/real.txt"), "target of a link");
}

TEST(SiteExport, AFileInThePlaceOfTheFolderFailsWithTheSystemsText) {
  Workspace w("site-fail");
  testing::spit(w.out / "persons", "a file, not a folder");
  auto result = export_site(w.request());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, (w.out / "persons").string() + ": Not a directory");
  // Written whole or not at all: the files made before the failure are not left.
  auto site = listing(w.out);
  EXPECT_EQ(names_of(site), (std::set<std::string>{"persons"}));
}

// Every output file is written as a new file: what stands at its name is
// never written through. A hard link keeps its bytes (here a vault note
// linked into the output folder, and a file outside both); a FIFO, a folder
// or a link where a file goes is refused with its path, before anything is
// written into it (a FIFO is never opened, so nothing blocks).
TEST(SiteExport, WhatStandsAtAnOutputNameIsNeverWrittenThrough) {
  Workspace w("site-standing");
  const fs::path note = w.vault / "Persons/I1.md";
  const std::string note_bytes = testing::slurp(note);
  testing::spit(w.root / "outside.txt", "outside");
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::string message;  // empty: the export succeeds
    std::vector<std::string> absent;  // output files not written
  };
  const Case cases[] = {
      {"a hard link to a vault note", [&] { fs::create_hard_link(note, w.out / "style.css"); }, "", {}},
      {"a hard link to a file outside",
       [&] { fs::create_hard_link(w.root / "outside.txt", w.out / "persons/Wojciech Łukasiewicz.html"); }, "", {}},
      {"a hard link where an image goes", [&] { fs::create_hard_link(note, w.out / "photos/a#1.jpg"); }, "", {}},
      {"a FIFO named index.html",
       [&] { ASSERT_EQ(::mkfifo((w.out / "index.html").c_str(), 0644), 0); },
       (w.out / "index.html").string() + ": is not a regular file", {"persons"}},
      {"a folder named index.html", [&] { fs::create_directories(w.out / "index.html"); },
       (w.out / "index.html").string() + ": Is a directory", {"persons"}},
      {"a FIFO named as an image", [&] { ASSERT_EQ(::mkfifo((w.out / "photos/a#1.jpg").c_str(), 0644), 0); },
       (w.out / "photos/a#1.jpg").string() + ": is not a regular file", {".site-files"}},
      {"a manifest that is a link", [&] { fs::create_symlink(w.root / "outside.txt", w.out / ".site-files"); },
       (w.out / ".site-files").string() + ": is a symbolic link", {"style.css", "index.html", "persons"}},
      {"a manifest that is a FIFO", [&] { ASSERT_EQ(::mkfifo((w.out / ".site-files").c_str(), 0644), 0); },
       (w.out / ".site-files").string() + ": is not a regular file", {"style.css", "index.html", "persons"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(w.out);
    fs::create_directories(w.out / "persons");
    fs::create_directories(w.out / "photos");
    c.prepare();
    std::error_code kept;  // the folders stay only where the case put something
    fs::remove(w.out / "persons", kept);
    fs::remove(w.out / "photos", kept);
    auto result = export_site(w.request());
    if (c.message.empty()) {
      ASSERT_TRUE(result.has_value()) << result.error().message;
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_NE(result.error().message.find(c.message), std::string::npos) << result.error().message;
    }
    for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(w.out / name)) << name;
    EXPECT_EQ(testing::slurp(note), note_bytes);
    EXPECT_EQ(testing::slurp(w.root / "outside.txt"), "outside");
  }
  // The vault still loads with the note's person.
  auto reloaded = read_family_tree(w.vault);
  ASSERT_TRUE(reloaded.has_value());
  EXPECT_TRUE(reloaded->persons.contains("@I1@"));
}

// Only images the site holds are shown: a media path that leaves the vault
// ("../../../../../etc/hostname.jpg"), a link out of the vault, a missing
// file or a folder gives no <img> and no link, so no page points out of
// the site or at nothing.
TEST(SiteExport, PagesShowOnlyTheImagesTheSiteHolds) {
  Workspace w("site-images");
  testing::spit(w.root / "outside/secret.jpg", "not for the web");
  fs::create_symlink(w.root / "outside/secret.jpg", w.vault / "photos/link.jpg");
  const fs::path note = w.vault / "Persons/I3.md";
  std::string text = testing::slurp(note);
  const std::size_t at = text.find("media:\n");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 7, "- '../../../../../etc/hostname.jpg'\n- 'photos/link.jpg'\n- 'photos/missing.png'\n- 'photos/a#1.jpg'\n");
  testing::spit(note, text);
  auto loaded = read_family_tree(w.vault);
  ASSERT_TRUE(loaded.has_value());
  w.family = std::make_shared<const FamilyTree>(std::move(*loaded));
  ASSERT_TRUE(export_site(w.request(std::nullopt)).has_value());

  std::size_t images = 0;
  for (const auto& [name, bytes] : listing(w.out)) {
    if (!name.starts_with("persons/")) continue;
    for (std::string_view attribute : {"src=\"", "href=\"../"}) {
      for (std::size_t pos = bytes.find(attribute); pos != std::string::npos; pos = bytes.find(attribute, pos + 1)) {
        const std::size_t start = pos + attribute.size();
        std::string value = bytes.substr(start, bytes.find('"', start) - start);
        if (attribute == "href=\"../") value = "../" + value;
        if (!has_image_extension(value)) continue;
        SCOPED_TRACE(name + ": " + value);
        ASSERT_TRUE(value.starts_with("../"));
        // Path-encoded: "#" as %23, " " as %20, "%" as %25.
        std::string path = value.substr(3);
        for (auto [from, to] : {std::pair{"%23", "#"}, {"%20", " "}, {"%25", "%"}})
          for (std::size_t p = path.find(from); p != std::string::npos; p = path.find(from))
            path.replace(p, 3, to);
        EXPECT_FALSE(path.starts_with("../"));
        EXPECT_TRUE(fs::is_regular_file(w.out / path));
        ++images;
      }
    }
  }
  EXPECT_GT(images, 0u);
  for (const auto& [name, bytes] : listing(w.out))
    for (std::string_view gone : {"hostname", "link.jpg", "missing.png", "x.jpg", "x.png", "dir.jpg"})
      EXPECT_EQ(bytes.find(gone), std::string::npos) << name << " names " << gone;
}

// A person named with control characters gets a page that every link
// reaches: the page's file is named as its links are made, and two names
// that the same link would stand for get two pages.
TEST(SiteExport, EveryLinkToAPersonsPageNamesAFileThatIsThere) {
  Workspace w("site-odd-names");
  const char* const odd[] = {R"("a\x01b")", R"("a\x02b")", R"("tab\there")", R"("line\nfeed & <co>")"};
  for (int i = 0; i < 4; ++i)
    testing::spit(w.vault / fmt::format("Persons/I{}.md", 40 + i),
                  fmt::format("---\ntype: person\ngiven: {}\nsurname: Lis\nborn: '1850'\ndied: '1900'\n"
                              "parents:\n- '[[I1|Wojciech \u0141ukasiewicz]]'\ngedcom_id: '@I{}@'\n---\n",
                              odd[i], 40 + i));
  auto loaded = read_family_tree(w.vault);
  ASSERT_TRUE(loaded.has_value());
  w.family = std::make_shared<const FamilyTree>(std::move(*loaded));
  ASSERT_TRUE(export_site(w.request(std::nullopt)).has_value());

  const auto site = listing(w.out);
  auto decoded = [](std::string link) {
    for (auto [from, to] : {std::pair{"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
      for (std::size_t p = link.find(from); p != std::string::npos; p = link.find(from, p + 1)) link.replace(p, std::strlen(from), to);
    std::string out;
    for (std::size_t i = 0; i < link.size(); ++i) {
      if (link[i] == '%' && i + 2 < link.size()) {
        out += static_cast<char>(std::stoi(link.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += link[i];
      }
    }
    return out;
  };
  std::set<std::string> linked;
  for (const auto& [name, bytes] : site) {
    if (!name.ends_with(".html")) continue;
    const fs::path folder = fs::path(name).parent_path();
    for (std::size_t pos = bytes.find("href=\""); pos != std::string::npos; pos = bytes.find("href=\"", pos + 1)) {
      const std::size_t start = pos + 6;
      const std::string value = bytes.substr(start, bytes.find('"', start) - start);
      if (!value.ends_with(".html")) continue;
      const std::string target = (folder / decoded(value)).lexically_normal().generic_string();
      EXPECT_TRUE(site.contains(target)) << name << " links " << value;
      if (target.find(" Lis.html") != std::string::npos || target.find(" Lis 2.html") != std::string::npos)
        linked.insert(target);
    }
  }
  // Four pages, each linked (from the index and the father's page).
  std::set<std::string> pages;
  for (const auto& [name, bytes] : site)
    if (name.starts_with("persons/") && (name.ends_with(" Lis.html") || name.ends_with(" Lis 2.html"))) pages.insert(name);
  EXPECT_EQ(pages.size(), 4u);
  EXPECT_EQ(linked, pages);
  EXPECT_TRUE(pages.contains("persons/a\xEF\xBF\xBD" "b Lis.html"));
  EXPECT_TRUE(pages.contains("persons/a\xEF\xBF\xBD" "b Lis 2.html"));
  for (const std::string& page : pages)
    for (const char c : page) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << page;
}

// Persons whose page names differ only in letter case get names that
// differ in more: on a file system that ignores case one page would write
// over the other. Each is still linked from the index under its own name.
TEST(SiteExport, PageNamesAlikeButForCaseDifferInMore) {
  Workspace w("site-case-names");
  const char* const given[] = {"JAN", "jan", "Jan", "ŁUKASZ", "łukasz", "jan Lis"};
  const char* const surname[] = {"Lis", "Lis", "lis", "Lis", "Lis", ""};
  for (int i = 0; i < 6; ++i)
    testing::spit(w.vault / fmt::format("Persons/I{}.md", 40 + i),
                  fmt::format("---\ntype: person\ngiven: {}\nsurname: '{}'\nborn: '1850'\ndied: '1900'\n"
                              "gedcom_id: '@I{}@'\n---\n",
                              given[i], surname[i], 40 + i));
  auto loaded = read_family_tree(w.vault);
  ASSERT_TRUE(loaded.has_value());
  w.family = std::make_shared<const FamilyTree>(std::move(*loaded));
  ASSERT_TRUE(export_site(w.request(std::nullopt)).has_value());

  const auto site = listing(w.out);
  std::map<std::string, std::string> by_fold;  // lowered name -> page
  std::size_t lis_pages = 0;
  for (const auto& [name, bytes] : site) {
    if (!name.starts_with("persons/")) continue;
    const std::string lowered = text::to_lower(name);
    EXPECT_TRUE(by_fold.emplace(lowered, name).second) << name << " and " << by_fold[lowered];
    if (lowered.ends_with(" lis.html") || lowered.find(" lis ") != std::string::npos) ++lis_pages;
  }
  EXPECT_EQ(lis_pages, 6u);
  const std::string& index = site.at("index.html");
  for (const auto& [lowered, name] : by_fold) {
    std::string link = name;
    for (std::size_t p = link.find(' '); p != std::string::npos; p = link.find(' ', p)) link.replace(p, 1, "%20");
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && lowered.find(" lis") != std::string::npos) {
      EXPECT_NE(index.find(link), std::string::npos) << link;
    }
  }
}

// Names that differ only in Unicode form ("Ján" composed and as "a" with a
// combining acute) are one file name where the file system normalises
// names: each page keeps a name of its own in any form and case.
TEST(SiteExport, PageNamesAlikeButForUnicodeFormDifferInMore) {
  Workspace w("site-form-names");
  const char* const given[] = {"J\u00e1n", "Ja\u0301n", "J\u00c1N", "JA\u0301N"};
  for (int i = 0; i < 4; ++i)
    testing::spit(w.vault / fmt::format("Persons/I{}.md", 40 + i),
                  fmt::format("---\ntype: person\ngiven: {}\nsurname: Lis\nborn: '1850'\ndied: '1900'\n"
                              "gedcom_id: '@I{}@'\n---\n",
                              given[i], 40 + i));
  auto loaded = read_family_tree(w.vault);
  ASSERT_TRUE(loaded.has_value());
  w.family = std::make_shared<const FamilyTree>(std::move(*loaded));
  ASSERT_TRUE(export_site(w.request(std::nullopt)).has_value());

  std::map<std::string, std::string> by_fold;  // composed, lowered name -> page
  std::size_t jan_pages = 0;
  for (const auto& [name, bytes] : listing(w.out)) {
    if (!name.starts_with("persons/")) continue;
    const std::string folded = text::to_lower(text::nfc(name));
    EXPECT_TRUE(by_fold.emplace(folded, name).second) << name << " and " << by_fold[folded];
    if (folded.starts_with("persons/j\u00e1n lis")) ++jan_pages;
  }
  EXPECT_EQ(jan_pages, 4u);
}

// Pages are written while later ones are composed: a page that cannot be
// written stops the export at once with its path, early or late among many
// more pages than are ever held at once, and leaves nothing of the run.
TEST(SiteExport, APageThatCannotBeWrittenStopsTheExportAmongMany) {
  const fs::path root = testing::fresh_test_dir("site-many");
  fs::create_directories(root / "vault");
  FamilyTree tree = FamilyTree::new_empty();
  for (int i = 0; i < 150; ++i) {
    Person& p = tree.persons[fmt::format("@I{}@", i)];
    p.id = fmt::format("@I{}@", i);
    p.name.given = fmt::format("Person {:03}", i);
  }
  SiteExportRequest request;
  request.vault_folder = root / "vault";
  request.options.site_title = "Many";
  request.family = std::make_shared<const FamilyTree>(std::move(tree));
  request.output_folder = root / "site";
  ASSERT_TRUE(export_site(request).has_value());
  const auto complete = listing(root / "site");
  ASSERT_EQ(complete.size(), 150u + 3u);  // the pages, style.css, index.html, the manifest
  std::string last_page;  // the last person page written
  for (const auto& [name, bytes] : complete)
    if (name.starts_with("persons/")) last_page = name;
  ASSERT_EQ(last_page, "persons/Person 149.html");
  for (const std::string& blocked : {std::string("index.html"), last_page}) {
    SCOPED_TRACE(blocked);
    fs::remove_all(root / "site");
    fs::create_directories(root / "site" / blocked);
    auto result = export_site(request);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, (root / "site" / blocked).string() + ": Is a directory");
    // The site is written whole or not at all: nothing is left of the run.
    EXPECT_EQ(listing(root / "site"), (std::map<std::string, std::string>{}));
    EXPECT_EQ(names_of_entries(root / "site"), (std::set<std::string>{blocked.substr(0, blocked.find('/'))}));
  }
}

// A family of `count` persons whose pages hold a long note each.
SharedTree family_of(int count) {
  FamilyTree tree = FamilyTree::new_empty();
  std::string notes;
  for (int i = 0; i < 20; ++i) notes += "A long line of notes that makes the page of this person larger. ";
  for (int i = 0; i < count; ++i) {
    Person& p = tree.persons[fmt::format("@I{}@", i)];
    p.id = fmt::format("@I{}@", i);
    p.name.given = fmt::format("Person {:03}", i);
    p.notes = notes;
  }
  return std::make_shared<const FamilyTree>(std::move(tree));
}

// A site that does not fit on the disk (a small tmpfs, mounted in a
// child's mount namespace of its own) fails with the system's text and
// leaves the output folder as it was: the earlier site byte for byte, or
// no folder at all where there was none.
TEST(SiteExport, AFullDiskLeavesTheOutputFolderAsItWas) {
  const fs::path root = testing::fresh_test_dir("site-full-disk");
  const fs::path disk = root / "disk";
  fs::create_directories(root / "vault");
  fs::create_directories(disk);
  const SharedTree small = family_of(3);
  const SharedTree large = family_of(400);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe steps before the mount; the export then runs alone in this process.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
      ::_exit(77);
    auto request = [&](const SharedTree& family, const fs::path& out) {
      SiteExportRequest r;
      r.vault_folder = root / "vault";
      r.options.site_title = "Full";
      r.family = family;
      r.output_folder = out;
      return r;
    };
    int failures = 0;
    auto check = [&](bool ok, const char* what) {
      if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        ++failures;
      }
    };
    check(export_site(request(small, disk / "site")).has_value(), "the small site was not written");
    const auto before = listing(disk);
    check(before.contains("site/index.html") && before.contains("site/persons/Person 002.html"),
          "the small site lacks its pages");
    auto failed = export_site(request(large, disk / "site"));
    check(!failed.has_value() && failed.error().message.find("No space left on device") != std::string::npos,
          "the large site did not fail on the full disk");
    // It names the folder the user chose, not the one the run put the site
    // together in.
    check(!failed.has_value() && failed.error().message.find(".site-writing") == std::string::npos &&
              failed.error().message.find((disk / "site").string() + "/") != std::string::npos,
          "the full disk's message does not name the output folder");
    check(listing(disk) == before, "a failed export changed the site it was to replace");
    check(names_of_entries(disk / "site") == std::set<std::string>{".site-files", "index.html", "persons", "style.css"},
          "a failed export left a folder of its own");
    fs::remove_all(disk / "site");
    auto failed_new = export_site(request(large, disk / "new/site"));
    check(!failed_new.has_value(), "the large site fitted");
    check(!failed_new.has_value() && failed_new.error().message.find(".site-writing") == std::string::npos,
          "the full disk's message names the folder the site was put together in");
    check(names_of_entries(disk).empty(), "a failed export into a new folder left something");
    ::_exit(failures == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of our own here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's lines above";
}

TEST(SiteExport, RefusedFolders) {
  Workspace w("site-refused");
  fs::create_directories(w.root / "elsewhere");
  fs::create_symlink(w.root / "elsewhere", w.root / "linked-out");
  struct Case {
    std::string name;
    fs::path out;
    std::function<void()> prepare;
    std::string message;
  };
  const Case cases[] = {
      {"the vault", w.vault, [] {}, "the site cannot be written into the vault"},
      {"inside the vault", w.vault / "site", [] {}, "the site cannot be written into the vault"},
      {"holding the vault", w.root, [] {}, "the site cannot be written into the vault"},
      {"the vault through a link", w.root / "vault-link",
       [&w] { fs::create_symlink(w.vault, w.root / "vault-link"); }, "the site cannot be written into the vault"},
      {"a link below the output folder", w.out,
       [&w] {
         fs::create_directories(w.out);
         fs::create_symlink(w.root / "elsewhere", w.out / "persons");
       },
       (w.out / "persons").string() + ": is a symbolic link"},
  };
  for (const Case& c : cases) {
    c.prepare();
    auto before = listing(w.root);
    SiteExportRequest request = w.request();
    request.output_folder = c.out;
    auto result = export_site(request);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_NE(result.error().message.find(c.message), std::string::npos) << c.name << ": " << result.error().message;
    auto after = listing(w.root);
    EXPECT_EQ(after, before) << c.name;
    EXPECT_TRUE(fs::is_empty(w.root / "elsewhere")) << c.name;
  }
}

// The page's own search script in a headless browser: typed queries and
// the page's fold against strip_diacritics.
TEST(SiteExport, SearchScriptInABrowser) {
  auto found = platform::run_process("chromium", {"--version"});
  if (!found) GTEST_SKIP() << "chromium is not installed (scripts/bootstrap installs it); the search script is not run";
  Workspace w("site-browser");
  ASSERT_TRUE(export_site(w.request()).has_value());
  const fs::path copy = w.root / "copy";
  fs::copy(w.out, copy, fs::copy_options::recursive);

  const std::vector<std::string> queries = {"",       "   ",      "lukasz",        "Łukasz",        "strasse", "aeby",
                                            "col·legi", "1897   Kraków", "krakow  1897", "nobody-at-all"};
  const std::vector<std::string> strings = {"Łukasz Æby",   "  Straße  ", "col·legi", "ΟΔΟΣ ςσ",  "Ærø Þór Œuvre",
                                            "ﬁne Ǆ ½",       "đ ð ħ ŧ ı ŋ ĸ", "x\u20DDy\u1DC0z", "a\t\n b", "İstanbul"};
  std::string harness = "<script>\nconst Q=" + nlohmann::json(queries).dump() + ", S=" + nlohmann::json(strings).dump() +
                        ";\nconst out={rows:[],fold:[]};\nconst box=document.getElementById(\"q\");\n"
                        "for(const q of Q){box.value=q;box.dispatchEvent(new Event(\"input\"));"
                        "out.rows.push([...document.querySelectorAll(\"#people li\")].filter(li=>!li.hidden)"
                        ".map(li=>li.querySelector(\"a\").textContent));}\n"
                        "for(const s of S)out.fold.push(fold(s));\n"
                        "const pre=document.createElement(\"pre\");pre.id=\"harness\";"
                        "pre.textContent=JSON.stringify(out);document.body.appendChild(pre);\n</script>\n";
  std::string index = testing::slurp(copy / "index.html");
  std::size_t body_end = index.rfind("</body>");
  ASSERT_NE(body_end, std::string::npos);
  index.insert(body_end, harness);
  testing::spit(copy / "index.html", index);

  const fs::path profile = w.root / "profile";
  fs::create_directories(profile);
  auto run = platform::run_process(
      "timeout", {"120", "chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run",
                  "--user-data-dir=" + profile.string(), "--dump-dom", "file://" + (copy / "index.html").string()});
  ASSERT_TRUE(run.has_value()) << run.error().message;
  ASSERT_TRUE(run->succeeded()) << run->stderr_text;
  const std::string& dom = run->stdout_text;
  std::size_t start = dom.find("<pre id=\"harness\">");
  ASSERT_NE(start, std::string::npos) << dom.substr(0, 2000);
  start += 18;
  std::string json = dom.substr(start, dom.find("</pre>", start) - start);
  for (auto [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (std::size_t at = 0; (at = json.find(entity, at)) != std::string::npos; at += 1) json.replace(at, std::strlen(entity), c);
  auto result = nlohmann::json::parse(json);

  const std::vector<std::string> everyone = {
      "Æsa Straße",          "Anna Łukasiewicz",  "Ewa Łukasiewicz",       "Helena <Hela> Kowalska & Nowak",
      "Jan Łukasiewicz",     "Karl Groß",         "Karol Nowak",           "Living",
      "Living",              "Living",            "Ludwik Łukasiewicz",    "Łukasz Æby",         "Marek Łukasiewicz",
      "Maria Łukasiewicz",   "Piotr Łukasiewicz", "Róża Wiśniewska·Lis",   "Stanisław Łukasiewicz",
      "Tomasz Łukasiewicz",  "Wojciech Łukasiewicz", "Zofia Groß",         "Zuzanna Nowak"};
  const std::vector<std::vector<std::string>> expected = {
      everyone, everyone, {"Łukasz Æby"}, {"Łukasz Æby"}, {"Æsa Straße"}, {"Łukasz Æby"}, {"Łukasz Æby"},
      {"Stanisław Łukasiewicz"}, {"Stanisław Łukasiewicz"}, {}};
  ASSERT_EQ(result["rows"].size(), queries.size());
  for (std::size_t i = 0; i < queries.size(); ++i)
    EXPECT_EQ(result["rows"][i].get<std::vector<std::string>>(), expected[i]) << "query \"" << queries[i] << "\"";
  ASSERT_EQ(result["fold"].size(), strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i)
    EXPECT_EQ(result["fold"][i].get<std::string>(), strip_diacritics(strings[i])) << strings[i];
}


// A person named in a right-to-left script: the index row reads name, then
// years, each in its own order, as a reader of the page sees it laid out.
TEST(SiteExport, ARightToLeftNameStandsBeforeItsYearsInTheIndex) {
  auto found = platform::run_process("chromium", {"--version"});
  if (!found) GTEST_SKIP() << "chromium is not installed (scripts/bootstrap installs it); the layout is not measured";
  Workspace w("site-rtl");
  auto rename = [&](const char* note, const std::string& given, const std::string& surname) {
    const fs::path file = w.vault / "Persons" / note;
    std::string text = testing::slurp(file);
    std::string out;
    std::size_t at = 0;
    for (std::size_t eol; (eol = text.find('\n', at)) != std::string::npos; at = eol + 1) {
      std::string line = text.substr(at, eol - at);
      if (line.starts_with("given: ")) line = "given: " + given;
      if (line.starts_with("married_name: ")) line = "married_name: " + surname;
      if (line.starts_with("- ") && out.ends_with("aliases:\n")) line = "- " + given + " " + surname;
      out += line + "\n";
    }
    testing::spit(file, out + text.substr(at));
  };
  rename("I3.md", "محمد", "العلي");  // 1846–1910
  rename("I9.md", "שרה", "כהן");     // 1897–1970
  auto loaded = read_family_tree(w.vault);
  ASSERT_TRUE(loaded.has_value());
  w.family = std::make_shared<const FamilyTree>(std::move(*loaded));
  ASSERT_TRUE(export_site(w.request()).has_value());

  const std::string harness =
      "<script>\nconst out=[];\nfor(const li of document.querySelectorAll(\"#people li\")){\n"
      "  const a=li.querySelector(\"a\"),y=li.querySelector(\".years\");if(!y)continue;\n"
      "  const t=y.firstChild,r=document.createRange();\n"
      "  const x=i=>{r.setStart(t,i);r.setEnd(t,i+1);return r.getBoundingClientRect().left;};\n"
      "  out.push({name:a.textContent,years:t.data,name_right:a.getBoundingClientRect().right,"
      "years_left:y.getBoundingClientRect().left,first:x(0),last:x(t.length-1)});\n}\n"
      "const pre=document.createElement(\"pre\");pre.id=\"harness\";pre.textContent=JSON.stringify(out);"
      "document.body.appendChild(pre);\n</script>\n";
  std::string index = testing::slurp(w.out / "index.html");
  const std::size_t body_end = index.rfind("</body>");
  ASSERT_NE(body_end, std::string::npos);
  index.insert(body_end, harness);
  testing::spit(w.out / "index.html", index);

  const fs::path profile = w.root / "profile";
  fs::create_directories(profile);
  auto run = platform::run_process(
      "timeout", {"120", "chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run",
                  "--user-data-dir=" + profile.string(), "--dump-dom", "file://" + (w.out / "index.html").string()});
  ASSERT_TRUE(run.has_value()) << run.error().message;
  ASSERT_TRUE(run->succeeded()) << run->stderr_text;
  const std::string& dom = run->stdout_text;
  std::size_t start = dom.find("<pre id=\"harness\">");
  ASSERT_NE(start, std::string::npos) << dom.substr(0, 2000);
  start += 18;
  std::string json = dom.substr(start, dom.find("</pre>", start) - start);
  for (auto [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (std::size_t at = 0; (at = json.find(entity, at)) != std::string::npos; at += 1) json.replace(at, std::strlen(entity), c);
  const auto rows = nlohmann::json::parse(json);

  std::set<std::string> seen;
  for (const auto& row : rows) {
    const std::string name = row["name"].get<std::string>();
    seen.insert(name);
    EXPECT_LE(row["name_right"].get<double>(), row["years_left"].get<double>() + 0.5) << name << " stands after its years";
    EXPECT_LT(row["first"].get<double>(), row["last"].get<double>())
        << name << ": \"" << row["years"].get<std::string>() << "\" reads backwards";
  }
  EXPECT_TRUE(seen.contains("محمد العلي"));
  EXPECT_TRUE(seen.contains("שרה כהן"));
}

}  // namespace
}  // namespace corvane::site_export_test
