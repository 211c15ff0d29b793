// The data-pack download: the GET against a server on 127.0.0.1, the
// unpacking of hostile archives, and the swap that never leaves a half
// installed copy.
#include "places/data_download.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <iostream>

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "places/pack.hpp"
#include "test_support.hpp"
#include "zip_fixtures.hpp"

namespace corvane::data_download_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Entries = std::vector<std::tuple<std::string, std::string, bool>>;

// A tree of the folder: "name" for files (with their text), "name/" for folders.
std::set<std::string> tree_of(const fs::path& root) {
  std::set<std::string> out;
  // A folder that does not exist gives an empty set, the same as an empty folder, so tests that
  // must tell the two apart ask for existence themselves.
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Paths are relative and use forward slashes, and the set sorts them, so the order of the
    // directory walk does not show in comparisons.
    std::string rel = fs::relative(e.path(), root).generic_string();
    if (e.is_directory())
      out.insert(rel + "/");
    else
      out.insert(rel + "=" + corvane::testing::slurp(e.path()));
  }
  return out;
}

// A local HTTP server that answers any GET path with the current answer function and records what
// was asked. The handler runs on the server's threads while the test reads and changes the same
// fields, so the answer and both records are touched only under the lock.
class ArchiveServer {
 public:
  ArchiveServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::function<void(httplib::Response&)> answer;
      {
        std::lock_guard guard(lock_);
        targets_.push_back(req.target);
        agents_.push_back(req.get_header_value("User-Agent"));
        // The answer is copied under the lock and run after it is released. A slow answer, such as
        // the stalling one below, would otherwise block every call that reads the records or sets
        // the next answer.
        answer = answer_;
      }
      answer(res);
    });
    // Binding comes before the thread starts, so the port is known once the constructor ends. The
    // constructor then waits until the server runs, and a test can send its first request at once.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // Stopping makes the listening call return, which lets the join finish. The thread uses the
  // members, so it must have ended before they are destroyed, and destroying a thread that is
  // still joinable would end the program.
  ~ArchiveServer() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return fmt::format("http://127.0.0.1:{}", port_); }
  // Takes effect from the next request on; one already being answered keeps the copy it took.
  void answer(std::function<void(httplib::Response&)> a) {
    std::lock_guard guard(lock_);
    answer_ = std::move(a);
  }
  // Returns a copy, so the caller can read it while further requests are being recorded.
  std::vector<std::string> targets() {
    std::lock_guard guard(lock_);
    return targets_;
  }
  std::vector<std::string> agents() {
    std::lock_guard guard(lock_);
    return agents_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex lock_;
  std::function<void(httplib::Response&)> answer_ = [](httplib::Response& res) { res.status = 404; };
  std::vector<std::string> targets_;
  std::vector<std::string> agents_;
};

TEST(DataDownloadPaths, SiblingTakesTheSuffixOnItsLastComponent) {
  EXPECT_EQ(sibling_path_with_suffix("/data/geodata/places-v3", ".incoming"), fs::path("/data/geodata/places-v3.incoming"));
  EXPECT_EQ(sibling_path_with_suffix("places-v3", ".previous"), fs::path("places-v3.previous"));
  // A path ending in a slash has an empty last component, so the suffix alone becomes a name
  // inside the folder.
  EXPECT_EQ(sibling_path_with_suffix("/data/geodata/", ".incoming"), fs::path("/data/geodata/.incoming"));
  // The byte 0xFF is not valid UTF-8 and comes out as the replacement character, the three bytes
  // EF BF BD.
  EXPECT_EQ(sibling_path_with_suffix(fs::path("/d") / std::string("a\xff"), ".x"), fs::path("/d/a\xEF\xBF\xBD.x"));
}

struct UnpackCase {
  const char* what;
  Entries entries;
  bool allow_subfolders;
  std::set<std::string> expected;
};

// A refused name is skipped without failing the archive: each refusal case also carries a good
// entry that must still arrive. A directory entry creates nothing by itself; folders appear only
// because a file inside them is written.
TEST(DataDownloadUnpack, WritesOnlyNamesThatStayInsideTheFolder) {
  const std::vector<UnpackCase> cases = {
      {"subfolder allowed", {{"sub/file.txt", "a", false}, {"top.txt", "b", false}}, true,
       {"sub/", "sub/file.txt=a", "top.txt=b"}},
      {"subfolder refused", {{"sub/file.txt", "a", false}, {"top.txt", "b", false}}, false, {"top.txt=b"}},
      {"parent step", {{"../x", "evil", false}, {"a/../../y", "evil", false}, {"ok", "1", false}}, true, {"ok=1"}},
      {"absolute", {{"/x", "evil", false}, {"ok", "1", false}}, true, {"ok=1"}},
      {"drive", {{"C:x", "evil", false}, {"c:/x", "evil", false}, {"ok", "1", false}}, true, {"ok=1"}},
      {"directory entry", {{"empty/", "", false}, {"ok", "1", false}}, true, {"ok=1"}},
      {"dot part", {{"./x", "evil", false}, {"ok", "1", false}}, true, {"ok=1"}},
  };
  const fs::path dir = corvane::testing::fresh_test_dir("data-unpack");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The target lies one level below the test folder, so an entry that climbed out would land
    // beside it: ../x at x and a/../../y at y. The two checks after unpacking look at exactly
    // those places.
    const fs::path folder = dir / "out";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string bytes = corvane::testing::make_zip_bytes(dir, c.entries);
    ASSERT_TRUE(unpack_archive_into(folder, bytes, c.allow_subfolders));
    EXPECT_EQ(tree_of(folder), c.expected);
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_FALSE(fs::exists(dir / "y"));
  }
  fs::remove_all(dir);
}

// Patches one stored name into another of the same length, in both headers.
std::string renamed_entry(std::string bytes, std::string_view from, std::string_view to) {
  // Both names must have the same length, since a zip stores name lengths and offsets that would
  // no longer fit. The archive's checksums cover the contents and not the names, so they still
  // match. Every occurrence is replaced, so the old name must not also occur in the contents.
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
    bytes.replace(at, from.size(), to);
  return bytes;
}

TEST(DataDownloadUnpack, BackslashNamesAndRepeatedNames) {
  const fs::path dir = corvane::testing::fresh_test_dir("data-unpack-names");
  const fs::path folder = dir / "out";
  {
    // A backslash is a folder separator: a subfolder, or refused at the top.
    // ("#" is patched to "\\" after writing, which the zip writer would mangle.)
    const std::string bytes = renamed_entry(
        corvane::testing::make_zip_bytes(dir, {{"sub#f.txt", "a", false}, {"..#esc", "evil", false}}), "#", "\\");
    fs::create_directories(folder);
    ASSERT_TRUE(unpack_archive_into(folder, bytes, true));
    EXPECT_EQ(tree_of(folder), (std::set<std::string>{"sub/", "sub/f.txt=a"}));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // With subfolders refused, both entries go: one would need the folder sub, the other climbs
    // out. The call still succeeds and leaves the folder empty.
    ASSERT_TRUE(unpack_archive_into(folder, bytes, false));
    EXPECT_TRUE(tree_of(folder).empty());
    EXPECT_FALSE(fs::exists(dir / "esc"));
    fs::remove_all(folder);
  }
  {
    // Two entries of one name: the later one wins.
    const std::string bytes =
        renamed_entry(corvane::testing::make_zip_bytes(dir, {{"dup.txt", "first", false}, {"dup.tx2", "second", false}}), "dup.tx2", "dup.txt");
    fs::create_directories(folder);
    ASSERT_TRUE(unpack_archive_into(folder, bytes, false));
    EXPECT_EQ(tree_of(folder), (std::set<std::string>{"dup.txt=second"}));
  }
  {
    // A link entry is written as a plain file with the link's text, never as a link.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The third value of the entry, true here, is what makes it a link in the archive; its text is
    // the link's destination.
    ASSERT_TRUE(unpack_archive_into(folder, corvane::testing::make_zip_bytes(dir, {{"l", "/etc/passwd", true}}), false));
    EXPECT_FALSE(fs::is_symlink(folder / "l"));
    EXPECT_EQ(corvane::testing::slurp(folder / "l"), "/etc/passwd");
  }
  EXPECT_FALSE(unpack_archive_into(folder, "not a zip at all", false));
  fs::remove_all(dir);
}

// An installed copy and the calls the install made of its callbacks.
struct InstallBench {
  // The members are initialised in the order they are declared, and both the target and the
  // archive are built from this folder, so it has to stay first.
  fs::path dir = corvane::testing::fresh_test_dir("data-install");
  fs::path target = dir / "geodata" / "places-v3";
  int validated = 0;
  int released = 0;
  std::string archive = corvane::testing::make_zip_bytes(dir, {{"places.db", "new", false}});

  // Runs the install with the test's own validation, counting calls on the way. It also checks
  // that validation sees the staging folder beside the target and not the target itself, so
  // nothing unchecked has been put in place by then.
  Result<int> install(std::function<Result<int>(const fs::path&)> validate, const DataInstallHooks& hooks = {}) {
    return install_data_archive(
        target, archive, false,
        [&](const fs::path& staged) {
          ++validated;
          EXPECT_EQ(staged, sibling_path_with_suffix(target, kStagingSuffix));
          return validate(staged);
        },
        [&] { ++released; }, hooks);
  }
  void old_copy() {
    fs::create_directories(target);
    corvane::testing::spit(target / "places.db", "old");
  }
  ~InstallBench() { fs::remove_all(dir); }
};

// Stands in for a real check: it counts the top entries of the staged folder, and install hands
// that number back as its own result.
Result<int> count_files(const fs::path& staged) {
  return static_cast<int>(std::distance(fs::directory_iterator(staged), fs::directory_iterator()));
}

TEST(DataDownloadInstall, FirstInstallAndLeftOvers) {
  {
    InstallBench b;
    // Not even the parent folder geodata exists yet, so the install has to create it. The release
    // callback runs once although there is no old copy to let go of.
    auto got = b.install(count_files);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, 1);
    EXPECT_EQ(tree_of(b.target), (std::set<std::string>{"places.db=new"}));
    EXPECT_EQ(b.released, 1);
    EXPECT_EQ(tree_of(b.dir / "geodata"), (std::set<std::string>{"places-v3/", "places-v3/places.db=new"}));
  }
  {
    // Left-over staging and parking folders from a cut-off attempt.
    InstallBench b;
    b.old_copy();
    fs::create_directories(b.dir / "geodata" / "places-v3.incoming");
    corvane::testing::spit(b.dir / "geodata" / "places-v3.incoming" / "stale.db", "stale");
    fs::create_directories(b.dir / "geodata" / "places-v3.previous");
    corvane::testing::spit(b.dir / "geodata" / "places-v3.previous" / "older.db", "older");
    auto got = b.install(count_files);
    ASSERT_TRUE(got) << got.error().message;
    // One file means the stale one did not mix with the new: the old staging folder is emptied
    // before unpacking. The old parked folder is gone at the end too, so it did not block the
    // parking of the installed copy.
    EXPECT_EQ(*got, 1);
    EXPECT_EQ(tree_of(b.dir / "geodata"), (std::set<std::string>{"places-v3/", "places-v3/places.db=new"}));
  }
}

TEST(DataDownloadInstall, AFailedStepKeepsTheInstalledCopy) {
  {
    // validate fails: the old copy stays loaded, release is never called.
    InstallBench b;
    b.old_copy();
    auto got = b.install([](const fs::path&) -> Result<int> { return fail("not a place pack"); });
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, "not a place pack");
    EXPECT_EQ(b.released, 0);
    EXPECT_EQ(tree_of(b.dir / "geodata"), (std::set<std::string>{"places-v3/", "places-v3/places.db=old"}));
  }
  {
    // A damaged archive: nothing validated, nothing released, nothing changed.
    InstallBench b;
    b.old_copy();
    // A zip keeps its directory of entries at the end, so the first half alone cannot be opened as
    // an archive.
    b.archive = b.archive.substr(0, b.archive.size() / 2);
    auto got = b.install(count_files);
    ASSERT_FALSE(got);
    EXPECT_EQ(b.validated, 0);
    EXPECT_EQ(b.released, 0);
    EXPECT_EQ(tree_of(b.dir / "geodata"), (std::set<std::string>{"places-v3/", "places-v3/places.db=old"}));
  }
  {
    // The final move fails: the parked copy is put back.
    InstallBench b;
    b.old_copy();
    DataInstallHooks hooks;
    // Only the move out of the staging folder fails; other renames are really carried out. So the
    // old copy is parked first, then the new one cannot move in, and the parked one has to come
    // back through this same hook.
    hooks.rename = [](const fs::path& from, const fs::path& to, std::error_code& ec) {
      if (from.filename() == "places-v3.incoming") {
        ec = std::make_error_code(std::errc::permission_denied);
        return;
      }
      fs::rename(from, to, ec);
    };
    auto got = b.install(count_files, hooks);
    ASSERT_FALSE(got);
    EXPECT_NE(got.error().message.find(std::make_error_code(std::errc::permission_denied).message()), std::string::npos);
    // Release has already run by the time the final move fails, whereas a failed validation leaves
    // it at zero. A caller that let go of its loaded copy must therefore load it again even after
    // a failed install.
    EXPECT_EQ(b.released, 1);
    EXPECT_EQ(tree_of(b.target), (std::set<std::string>{"places.db=old"}));
    EXPECT_FALSE(fs::exists(sibling_path_with_suffix(b.target, kPreviousSuffix)));
  }
}

TEST(DataDownloadFetch, GetsTheArchiveWithTheProgramsAgent) {
  ArchiveServer server;
  server.answer([](httplib::Response& res) { res.set_content(std::string(5000, 'z'), "application/zip"); });
  DataFetchOptions options;
  options.host_base = server.base();
  auto got = fetch_data_archive(kPlaceDataArchivePath, options);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(got->size(), 5000u);
  // Exactly one request is made, with the archive path put straight after the host base. Asserting
  // the whole list also guarantees that the first agent read below exists.
  ASSERT_EQ(server.targets(), std::vector<std::string>{"/places-v3-2026-09-22.zip"});
  EXPECT_TRUE(server.agents()[0].find("(desktop family-tree app") != std::string::npos) << server.agents()[0];

  server.answer([](httplib::Response& res) { res.status = 404; });
  got = fetch_data_archive(kReliefArchivePath, options);
  ASSERT_FALSE(got);
  // Any body of a failed request is ignored; the error names the full address and the status code.
  EXPECT_EQ(got.error().message, server.base() + "/relief-v1-2026-10-20.zip: status code 404");
}

TEST(DataDownloadFetch, TooBigAndStalledBodiesFailWithTheirTexts) {
  ArchiveServer server;
  DataFetchOptions options;
  options.host_base = server.base();
  options.body_cap = 1000;
  // One byte more than the cap of 1000, the smallest body that must be refused.
  server.answer([](httplib::Response& res) { res.set_content(std::string(1001, 'z'), "application/zip"); });
  auto got = fetch_data_archive(kPlaceDataArchivePath, options);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "response too big");

  // A server that sends a little and then nothing.
  std::atomic<bool> stop{false};
  // Sends two bytes and then sleeps in steps of 100 ms, at most 50 of them, so it stays silent for
  // up to five seconds unless told to stop. Returning false ends the response.
  server.answer([&stop](httplib::Response& res) {
    res.set_chunked_content_provider("application/zip", [&stop](std::size_t, httplib::DataSink& sink) {
      sink.write("PK", 2);
      for (int i = 0; i < 50 && !stop; ++i) std::this_thread::sleep_for(100ms);
      return false;
    });
  });
  // The cap is put back to its normal size so that only the stall limit can end this download:
  // fewer than 1000 bytes per second for one second, well inside the server's five seconds of
  // silence.
  options.body_cap = kDownloadBodyLimit;
  options.stall_bytes_per_second = 1000;
  options.stall_time = 1s;
  got = fetch_data_archive(kPlaceDataArchivePath, options);
  // Set before the assertion, which may leave the test early, so that the server's handler ends at
  // its next step and the server can shut down without waiting out the full time.
  stop = true;
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().message.find("Operation too slow"), std::string::npos) << got.error().message;
}

TEST(DataDownloadFetch, WithoutAHostNoRequestIsMade) {
  ArchiveServer server;
  // A null value removes the variable, so the fetch below, which uses default options, finds no
  // host.
  corvane::testing::ScopedEnv unset("CORVANE_DATA_HOST_URL", nullptr);
  EXPECT_FALSE(data_host_base());
  auto got = fetch_data_archive(kPlaceDataArchivePath);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "no download address is set for this build");
  EXPECT_TRUE(server.targets().empty());

  // A value of blanks counts as no host at all.
  corvane::testing::ScopedEnv blank("CORVANE_DATA_HOST_URL", "  ");
  EXPECT_FALSE(data_host_base());
  corvane::testing::ScopedEnv set("CORVANE_DATA_HOST_URL", (server.base() + "/").c_str());
  // The trailing slash is dropped, because the archive paths begin with one and the address would
  // otherwise have two.
  EXPECT_EQ(data_host_base(), server.base());
}

using corvane::testing::deflated_zip_bytes;
using corvane::testing::with_declared_size;

TEST(DataDownloadUnpack, WritesNoMoreThanTheRulesAllowCountingWhatIsRead) {
  const fs::path dir = corvane::testing::fresh_test_dir("data-unpack-bound");
  const fs::path folder = dir / "out";
  UnpackRules rules;
  // The bound is 1,048,576 bytes and each block of zeros has 716,800, so one block fits and two,
  // 1,433,600 bytes, do not. Zeros pack down to very little, so the archive's own size says
  // nothing about what it unpacks to.
  rules.max_total_bytes = 1 << 20;
  // An entry for which this returns false is neither written nor counted, so even two blocks under
  // that name leave room for the others.
  rules.keep = [](std::string_view name) { return name != "zeros.bin"; };
  const std::string zeros(700 * 1024, '\0');
  struct Case {
    const char* what;
    std::string archive;
    std::set<std::string> kept;  // empty: refused
    std::string error;
  };
  // The error names the entry at which the bound is passed: b when a alone still fits. A declared
  // size over the bound is refused even though the real content is tiny, and one that declares 10
  // bytes but inflates to 716,800 is refused as well, so neither number is relied on alone.
  const std::vector<Case> cases = {
      {"one entry past the bound", deflated_zip_bytes(dir, {{"a", zeros + zeros}}), {}, "more than 1 MiB (at a)"},
      {"two entries past it together", deflated_zip_bytes(dir, {{"a", zeros}, {"b", zeros}}), {}, "more than 1 MiB (at b)"},
      {"declares more than the bound", with_declared_size(deflated_zip_bytes(dir, {{"a", "tiny"}}), 0xF0000000u), {},
       "more than 1 MiB (at a)"},
      {"inflates to more than it declares", with_declared_size(deflated_zip_bytes(dir, {{"a", zeros}}), 10), {}, ""},
      {"skipped entries count nothing", deflated_zip_bytes(dir, {{"zeros.bin", zeros + zeros}, {"a", "1"}}), {"a=1"}, ""},
      {"within the bound", deflated_zip_bytes(dir, {{"a", zeros}, {"b", "2"}}), {"a=" + zeros, "b=2"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto done = unpack_archive_into(folder, c.archive, false, rules);
    if (c.kept.empty()) {
      ASSERT_FALSE(done);
      // An empty expected error is found in any message, so for that case only the refusal itself
      // is checked.
      EXPECT_NE(done.error().message.find(c.error), std::string::npos) << done.error().message;
      // Never more on disk than the bound, and no half-written entry.
      std::uintmax_t on_disk = 0;
      // Subfolders are refused in these cases, so every entry met here is a plain file with a size
      // to add.
      for (const auto& e : fs::recursive_directory_iterator(folder)) on_disk += e.file_size();
      EXPECT_LE(on_disk, rules.max_total_bytes);
    } else {
      ASSERT_TRUE(done) << done.error().message;
      EXPECT_EQ(tree_of(folder), c.kept);
    }
  }
  fs::remove_all(dir);
}

// A small but real place pack: `rows` of places.tsv (sorted), one alias
// for the first row, one region row per place.
struct PackFixture {
  // Rows must be given in sorted order and have at least six columns. The counts in the manifest
  // are worked out from these rows, so the files agree with each other until a test spoils one.
  std::vector<std::string> places;
  std::string manifest_extra;
  std::vector<std::pair<std::string, std::string>> files() const {
    std::string places_text, by_region;
    for (const std::string& row : places) {
      places_text += row + "\n";
      // Splits the row at its tabs and keeps empty columns, so the column numbers used below stay
      // right.
      const auto cols = [&] {
        std::vector<std::string> out;
        std::size_t at = 0;
        for (;;) {
          auto tab = row.find('\t', at);
          out.push_back(row.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
          if (tab == std::string::npos) break;
          at = tab + 1;
        }
        return out;
      }();
      // A region row is country, region, search name and display name. The first sample row gives
      // PL, 77, kraków, Kraków.
      by_region += fmt::format("{}\t{}\t{}\t{}\n", cols[4], cols[5], cols[0], cols[1]);
    }
    // The alias points at a place by the byte offset of its row in places.tsv, so 0 is the first
    // row whatever the rows are.
    return {{"MANIFEST.toml", fmt::format("format = 3\nplaces = {}\naliases = 1\n{}", places.size(), manifest_extra)},
            {"admin_names.tsv", ""},
            {"places.tsv", places_text},
            {"aliases.tsv", "cracow\t0\n"},
            {"by_region.tsv", by_region}};
  }
};

const std::string kKrakowRow = "kraków\tKraków\t50.06143\t19.93658\tPL\t77\t1261\t755050\tPPLA";
const std::string kWarsawRow = "warszawa\tWarszawa\t52.22977\t21.01178\tPL\t78\t1465\t1702139\tPPLC";

TEST(DataDownloadPackCheck, APackReadsThroughOrSaysWhatIsWrong) {
  const fs::path dir = corvane::testing::fresh_test_dir("data-pack-check");
  auto write = [&](const std::vector<std::pair<std::string, std::string>>& files) {
    // The folder is made anew for each case, so a file spoiled in one case cannot reach the next.
    fs::remove_all(dir / "p");
    fs::create_directories(dir / "p");
    for (const auto& [name, text] : files) corvane::testing::spit(dir / "p" / name, text);
  };
  write(PackFixture{{kKrakowRow, kWarsawRow}, ""}.files());
  auto good = check_place_pack(dir / "p");
  ASSERT_TRUE(good) << good.error().message;
  // A good pack answers with the number of its places.
  EXPECT_EQ(*good, 2u);

  struct Case {
    const char* what;
    // Each case starts from the same good pack and changes one file in place, so the error found
    // belongs to that one change.
    std::function<void(std::vector<std::pair<std::string, std::string>>&)> spoil;
    std::string error;
  };
  // The return type is written out because the caller assigns through the result; without it the
  // lambda would return a copy and the change would be lost. A name that matches no file gives the
  // first one, the manifest.
  auto file = [](std::vector<std::pair<std::string, std::string>>& files, std::string_view name) -> std::string& {
    for (auto& [n, text] : files)
      if (n == name) return text;
    return files[0].second;
  };
  // Row numbers count from 1: the bad place is added after two good rows and is reported as row 3.
  // The 200,000 zeros hold no line end, so they are read as one row and hit the row limit of
  // 65,536 bytes. An alias offset of 3 lies inside the first row, not at the start of one.
  const std::vector<Case> cases = {
      {"zeros for places", [&](auto& f) { file(f, "places.tsv") = std::string(200'000, '\0'); },
       "places.tsv row 1: longer than 65536 bytes"},
      {"more places declared", [&](auto& f) { file(f, "MANIFEST.toml") = "format = 3\nplaces = 228426\naliases = 1\n"; },
       "MANIFEST.toml declares 228426 places, but places.tsv has 2"},
      {"a row that is no place", [&](auto& f) { file(f, "places.tsv") += "zzz\tno coordinates\n"; },
       "places.tsv row 3: not a place"},
      {"unsorted places", [&](auto& f) { file(f, "places.tsv") = kWarsawRow + "\n" + kKrakowRow + "\n"; },
       "places.tsv row 2: out of order"},
      {"alias into a row's middle", [&](auto& f) { file(f, "aliases.tsv") = "cracow\t3\n"; },
       "aliases.tsv row 1: points at no place"},
      {"alias count", [&](auto& f) { file(f, "aliases.tsv") = ""; }, "declares 1 aliases, but aliases.tsv has 0"},
      {"short region row", [&](auto& f) { file(f, "by_region.tsv") = "PL\t77\n"; }, "by_region.tsv row 1: not a region row"},
      {"bad UTF-8", [&](auto& f) { file(f, "by_region.tsv") = "PL\t77\tk\xff\tK\n"; }, "by_region.tsv row 1: invalid utf-8"},
      {"format 2", [&](auto& f) { file(f, "MANIFEST.toml") = "format = 2\n"; }, "place pack format 2 — this build reads 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto files = PackFixture{{kKrakowRow, kWarsawRow}, ""}.files();
    c.spoil(files);
    write(files);
    auto got = check_place_pack(dir / "p");
    ASSERT_FALSE(got);
    EXPECT_NE(got.error().message.find(c.error), std::string::npos) << got.error().message;
  }
  fs::remove_all(dir);
}

// A kill at each step of the swap (the child process ends with _exit
// inside the step, as SIGKILL would leave it), then the next start's
// recovery: the installed pack is the old one or the new one, whole, and
// it answers; nothing is left beside it.
TEST(DataDownloadRecovery, AKillAtEachRenameEndsWithAWorkingPack) {
  const fs::path dir = corvane::testing::fresh_test_dir("data-recovery");
  const fs::path target = dir / "geodata" / "places-v3";
  // The old pack has one place and the new one two, so the number of places found afterwards tells
  // which copy is installed, and any other number means neither.
  const auto old_files = PackFixture{{kKrakowRow}, ""}.files();
  const auto new_files = PackFixture{{kKrakowRow, kWarsawRow}, ""}.files();
  const std::string archive = deflated_zip_bytes(dir, new_files);
  // Recovery only needs to know whether a copy is whole, so the number of places is dropped and
  // the error passed on.
  const auto check = [](const fs::path& copy) -> Status {
    if (auto got = check_place_pack(copy); !got) return std::unexpected(got.error());
    return {};
  };
  enum class Cut { InCheck, BeforeFirstRename, AfterFirstRename, AfterSecondRename, None };
  struct Case {
    const char* what;
    bool installed_before;
    Cut cut;
    std::uint64_t places_after;  // 0: none installed
  };
  // With an installed copy still in place, the staged one is thrown away and one place remains.
  // Once the old copy has been parked, the target is free and the staged copy, whole and checked
  // again, goes in ahead of the parked one.
  const std::vector<Case> cases = {
      {"kill in the check", true, Cut::InCheck, 1},
      {"kill before parking the old copy", true, Cut::BeforeFirstRename, 1},
      {"kill between the renames", true, Cut::AfterFirstRename, 2},
      {"kill after the new copy is in", true, Cut::AfterSecondRename, 2},
      {"no kill", true, Cut::None, 2},
      // Unpacked whole before the kill: the recovery's own check takes it.
      {"first install, kill in the check", false, Cut::InCheck, 2},
      {"first install, kill before its rename", false, Cut::AfterFirstRename, 2},
      {"first install, kill after it", false, Cut::AfterSecondRename, 2},
  };
  std::string table = "kill point | before | after | mixed\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "geodata");
    if (c.installed_before) {
      fs::create_directories(target);
      for (const auto& [name, text] : old_files) corvane::testing::spit(target / name, text);
    }
    // The child carries out the install and ends at the chosen step, while the parent keeps the
    // test going. The two share only the files on disk, which is all that the next start of the
    // program would find.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int renames = 0;
      DataInstallHooks hooks;
      hooks.rename = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
        // Without an installed copy the first rename is the only one.
        const int step = c.installed_before ? ++renames : 2;
        // Step 1 parks the old copy and step 2 moves the new one in. Leaving at step 2 before the
        // rename is the state after the first rename, and leaving behind the rename is the state
        // after the second.
        if (c.cut == Cut::BeforeFirstRename && step == 1) _exit(9);
        if (c.cut == Cut::AfterFirstRename && step == 2) _exit(9);
        fs::rename(from, to, ec);
        if (c.cut == Cut::AfterSecondRename && step == 2) _exit(9);
      };
      auto done = install_data_archive(
          target, archive, false,
          [&](const fs::path& staged) {
            // At this point the archive is fully unpacked into staging and no rename has happened.
            if (c.cut == Cut::InCheck) _exit(9);
            return check_place_pack(staged);
          },
          [] {}, hooks);
      // Reached only when no step cut the install short. Using _exit here too keeps the child from
      // running on into the parent's loop and test clean-up.
      _exit(done ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Code 9 proves that the child really stopped at the chosen step; had the step not been
    // reached, the child would have left with 0 or 1.
    EXPECT_EQ(WEXITSTATUS(status), c.cut == Cut::None ? 0 : 9);

    // Also run after an install that was not cut, where it must leave the new copy as it is.
    recover_data_install(target, check);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "geodata")) left.insert(e.path().filename().string());
    std::uint64_t places = 0;
    bool answers = false;
    if (auto pack = PlacePack::open(target)) {
      places = (*pack)->places;
      // The name is looked up as well as counted, so a pack that opens but cannot answer does not
      // pass. Both packs contain this place.
      answers = !(*pack)->search_name("kraków").empty();
    }
    EXPECT_EQ(places, c.places_after);
    EXPECT_EQ(answers, c.places_after > 0);
    // Staging and parking folders must be gone, and where nothing is installed the parent folder
    // must be empty.
    EXPECT_EQ(left, c.places_after ? std::set<std::string>{"places-v3"} : std::set<std::string>{});
    // For a first install the state before is no pack at all, which counts as 0 places. A number
    // that fits neither state is marked as mixed in the printed table.
    const bool before = places == (c.installed_before ? 1u : 0u);
    const bool after = places == 2;
    table += fmt::format("{} | {} | {} | {}\n", c.what, before ? "x" : "", after ? "x" : "", before || after ? "" : "x");
  }
  std::cout << table;
  fs::remove_all(dir);
}

TEST(DataDownloadRecovery, LeftoversGoAndAnIncompleteCopyIsNeverPutInPlace) {
  const fs::path dir = corvane::testing::fresh_test_dir("data-leftovers");
  const fs::path geodata = dir / "geodata";
  const fs::path target = geodata / "places-v3";
  const auto check = [](const fs::path& copy) -> Status {
    if (auto got = check_place_pack(copy); !got) return std::unexpected(got.error());
    return {};
  };
  auto write = [](const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& files) {
    fs::create_directories(folder);
    for (const auto& [name, text] : files) corvane::testing::spit(folder / name, text);
  };
  const auto pack = PackFixture{{kKrakowRow}, ""}.files();
  auto half = pack;
  half.resize(3);  // a killed unpack: MANIFEST, admin names, part of places
  // Ten bytes cut the first row within its display name, since ó takes two bytes: what is left is
  // kraków, a tab and Kr. The positions rely on the order in which the fixture lists its files.
  half[2].second.resize(10);
  {
    // A half-unpacked staging folder beside the installed pack.
    write(target, pack);
    write(geodata / "places-v3.incoming", half);
    // The result tells whether a copy was put in place, not whether something was cleaned up: the
    // half-unpacked folder is deleted and the answer is still Nothing.
    EXPECT_EQ(recover_data_install(target, check), DataRecovery::Nothing);
    EXPECT_FALSE(fs::exists(geodata / "places-v3.incoming"));
    EXPECT_TRUE(check_place_pack(target));
  }
  {
    // The first install killed in its unpack: nothing is installed.
    fs::remove_all(geodata);
    write(geodata / "places-v3.incoming", half);
    // The staged copy fails the check and there is no parked one, so the target stays absent
    // rather than receiving an incomplete pack.
    EXPECT_EQ(recover_data_install(target, check), DataRecovery::Nothing);
    EXPECT_FALSE(fs::exists(geodata / "places-v3.incoming"));
    EXPECT_FALSE(fs::exists(target));
  }
  {
    // Only the parked copy is whole: it goes back.
    fs::remove_all(geodata);
    write(geodata / "places-v3.incoming", half);
    write(geodata / "places-v3.previous", pack);
    // The staged copy is judged first and fails, which leaves the parked one; it is moved and not
    // copied, so its own folder is gone afterwards.
    EXPECT_EQ(recover_data_install(target, check), DataRecovery::TookPrevious);
    EXPECT_TRUE(check_place_pack(target));
    EXPECT_FALSE(fs::exists(geodata / "places-v3.incoming"));
    EXPECT_FALSE(fs::exists(geodata / "places-v3.previous"));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvane::data_download_test
