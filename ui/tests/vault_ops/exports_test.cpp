// Data, site and PDF exports from the window, end to end: a copy of the
// example vault opened through the App driver, scripted native dialogs,
// the real export jobs writing real files, read back by the importer and by
// pdftotext.
#include "gui/vault_ops/exports.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/background/export_jobs.hpp"
#include "i18n/locale.hpp"
#include "importer/import_file.hpp"
#include "model/labels.hpp"
#include "reports/pdf_tools.hpp"
#include "reports/site_export.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace exports_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

constexpr const char* kWojciech = "@I1@";  // 1840-1905, has a photo
constexpr const char* kPiotr = "@I29@";    // born 1946, no death: living

// The example vault as "Wrona family", with a photo on Wojciech's note.
void write_vault(testing::ScratchHome& home, const std::string& settings) {
  const fs::path vault = home.root() / "Wrona family";
  fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
  // The space after \xE0 ends the hex escape; a digit or a letter from a to f in its place would
  // be read as part of it.
  spit(vault / "media" / "mill.jpg", "\xFF\xD8\xFF\xE0 not much of a photo");
  std::string note = slurp(vault / "Persons" / "I1.md");
  // Puts the list in front of the gedcom_id key in the note's header. The key has to be there:
  // insert throws out_of_range when find returns npos.
  note.insert(note.find("gedcom_id:"), "media:\n- media/mill.jpg\n");
  spit(vault / "Persons" / "I1.md", note);
  // Beside the vault, as targets inside it are refused.
  fs::create_directories(home.root() / "out");
  // The extra settings come before [[vaults]] because in TOML a key after a table header belongs
  // to that table, not to the top level.
  home.write_settings(fmt::format("update_check = false\n{}\n[[vaults]]\nid = \"wrona\"\nname = \"Wrona\"\npath = \"{}\"\n",
                                  settings, vault.string()));
}

// The driver is made by open(), not by the fixture, so that each test can choose its settings. The
// other helpers dereference d and may be called only after open().
struct Exports : ::testing::Test {
  std::unique_ptr<testing::Driver> d;

  void open(const std::string& settings = "") {
    // The new driver is built before the assignment destroys the old one, so tests that open
    // repeatedly reset d first and never have two alive.
    d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) { write_vault(home, settings); });
    d->start();
    ASSERT_TRUE(d->app().vault_open());
  }
  fs::path vault() const { return d->app().workspace()->vault_root; }
  fs::path out(const std::string& name) const { return d->home().root() / "out" / name; }

  // `message`, with the next native dialog answering `answer`.
  void send_answering(Message message, const fs::path& answer) {
    // Queued before the message is sent, because the dialog is answered while send runs. An empty
    // path stands for a cancelled dialog.
    d->tasks().dialog_answers.push_back({answer});
    d->send(std::move(message));
  }
  std::string status_text() const { return testing::status_text(d->app()); }
  bool status_is_error() const { return d->app().status && d->app().status->is_error(); }
};

// What must survive a round trip: each person's name and years, each
// family as its partners and children.
struct GraphSummary {
  // Name, birth year, death year and number of media, by person id; an export that renumbered the
  // persons would not compare equal.
  std::map<std::string, std::tuple<std::string, std::optional<int>, std::optional<int>, std::size_t>> persons;
  // Family ids are left out, so a format may number families anew. A multiset, because two
  // families with the same partners and children still have to count as two.
  std::multiset<std::pair<std::set<std::string>, std::set<std::string>>> families;
  bool operator==(const GraphSummary&) const = default;
};

GraphSummary summary_of(const FamilyTree& tree) {
  GraphSummary s;
  for (const auto& [id, p] : tree.persons)
    s.persons[id] = {format_person_name_global(p), p.birth_year(), p.death_year(), p.media.size()};
  for (const auto& [id, f] : tree.families) {
    std::set<std::string> partners;
    // Sets on both sides: swapped partners or reordered children compare equal.
    if (f.partner1) partners.insert(*f.partner1);
    if (f.partner2) partners.insert(*f.partner2);
    s.families.emplace(partners, std::set<std::string>(f.children.begin(), f.children.end()));
  }
  return s;
}

FamilyTree reimport(const fs::path& file, std::string_view importer) {
  // The importer's id has to be a known one, as the lookup is dereferenced unchecked. A failed
  // import is reported here and gives an empty tree, so the caller's comparison fails as well
  // instead of crashing.
  auto imported = import_file(file, *importer_by_id(importer), {});
  EXPECT_TRUE(imported) << (imported ? "" : imported.error().message);
  return imported ? imported->outcome.tree : FamilyTree{};
}

const tk::task::Dialog* only_dialog(const tk::Task& task) {
  // Null when the task has no action, more than one, or one that is not a dialog. The pointer
  // reaches into the task, so the task has to outlive it.
  if (task.actions().size() != 1) return nullptr;
  return std::get_if<tk::task::Dialog>(&task.actions().front());
}

TEST_F(Exports, TheSaveDialogsOfferTheRowsTypeAndName) {
  open();
  struct Case {
    Message message;
    std::string filter, extension, proposed;
  };
  const std::vector<Case> cases = {
      {m::ExportData{"gedcom"}, "GED", "ged", "corvane-family-export.ged"},
      {m::ExportData{"gedz"}, "GEDZ", "gedz", "corvane-family-export.gedz"},
      {m::ExportReport{kWojciech, "fan"}, "PDF", "pdf", "fan-chart.pdf"},
  };
  for (const Case& c : cases) {
    Message message = c.message;
    // The arm is called directly and its task only inspected, never run: no dialog opens and no
    // file is written.
    auto task = export_arm(d->app(), message);
    ASSERT_TRUE(task);
    const tk::task::Dialog* dialog = only_dialog(*task);
    ASSERT_TRUE(dialog) << c.proposed;
    EXPECT_EQ(dialog->kind, tk::task::Dialog::Kind::SaveFile);
    ASSERT_EQ(dialog->options.filters.size(), 1u);
    EXPECT_EQ(dialog->options.filters[0].name, c.filter);
    EXPECT_EQ(dialog->options.filters[0].extensions, std::vector<std::string>{c.extension});
    EXPECT_EQ(dialog->options.file_name, c.proposed);
    EXPECT_TRUE(dialog->options.title.empty());
    EXPECT_TRUE(dialog->options.directory.empty());
  }
  Message site = m::ExportSite{};
  auto folder = export_arm(d->app(), site);
  ASSERT_TRUE(folder && only_dialog(*folder));
  EXPECT_EQ(only_dialog(*folder)->kind, tk::task::Dialog::Kind::Folder);

  // Unknown rows open nothing; an unknown report still closes the card.
  Message unknown = m::ExportData{"csv"};
  // The arm still takes the message, which is why there is a task to ask, but that task does
  // nothing.
  EXPECT_TRUE(export_arm(d->app(), unknown)->is_none());
  d->send(m::OpenReports{kWojciech});
  ASSERT_TRUE(d->app().workspace()->overlay);
  d->send(m::ExportReport{kWojciech, "no-such-report"});
  EXPECT_FALSE(d->app().workspace()->overlay);
  // The tasks made by calling export_arm directly were not run, so a dialog could have come only
  // from the two messages sent, the card's opening and the unknown report.
  EXPECT_EQ(d->tasks().dialogs_shown.size(), 0u);

  // A cancelled dialog ends the export without a word.
  d->app().status.reset();
  send_answering(m::ExportData{"gedcom"}, {});
  // No answer is queued for this one, and it has to end just as quietly.
  d->send(m::ExportSite{});
  EXPECT_FALSE(d->app().status);
}

TEST_F(Exports, GedcomAndBundleComeBackAsTheExportedGraph) {
  // With living persons replaced by placeholders the names would differ and the graphs could not
  // compare equal.
  open("anonymize_living_on_export = false");
  const GraphSummary vault_graph = summary_of(*d->app().workspace()->tree);
  // Makes sure that the comparisons below are not between two empty graphs.
  ASSERT_EQ(vault_graph.persons.size(), 30u);

  send_answering(m::ExportData{"gedcom"}, out("family.ged"));
  EXPECT_EQ(status_text(), "Exported to " + out("family.ged").string());
  EXPECT_FALSE(status_is_error());
  EXPECT_EQ(summary_of(reimport(out("family.ged"), "gedcom")), vault_graph);

  // The picked row decides the format, not the typed name: a bundle lands
  // under "x.ged", photo and all.
  send_answering(m::ExportData{"gedz"}, out("x.ged"));
  EXPECT_EQ(status_text(), "Exported to " + out("x.ged").string());
  ASSERT_EQ(slurp(out("x.ged")).substr(0, 4), std::string("PK\x03\x04", 4));
  // Read back under the bundle's own extension, so the result does not depend on how an import
  // treats a bundle named .ged.
  fs::copy_file(out("x.ged"), out("x.gedz"));
  EXPECT_EQ(summary_of(reimport(out("x.gedz"), "gedcom")), vault_graph);
  const std::string bundle = slurp(out("x.ged"));
  // A ZIP archive keeps its entry names uncompressed, so a plain search through the bytes can find
  // the photo's path.
  EXPECT_NE(bundle.find("media/mill.jpg"), std::string::npos);
}

TEST_F(Exports, LivingPersonsArePlaceholdersUnlessTheSettingIsOff) {
  struct Case {
    const char* settings;
    bool anonymised;
  };
  // With no setting at all living persons are hidden, just as with true; only an explicit false
  // shows them.
  for (const Case& c : {Case{"", true}, Case{"anonymize_living_on_export = true", true},
                        Case{"anonymize_living_on_export = false", false}}) {
    SCOPED_TRACE(c.settings);
    open(c.settings);
    send_answering(m::ExportData{"gedcom"}, out("living.ged"));
    const std::string gedcom = slurp(out("living.ged"));
    // Comparing with the flag tests both directions in one line: for "" Piotr must be missing and
    // "Living" present, for false it is the other way round.
    EXPECT_EQ(gedcom.find("Piotr") == std::string::npos, c.anonymised);
    EXPECT_EQ(gedcom.find("Living") != std::string::npos, c.anonymised);
    EXPECT_NE(gedcom.find("Wojciech"), std::string::npos);  // dead long ago

    // This message carries its target, so no dialog comes up. The PDF takes another route than the
    // GEDCOM file and has to follow the same setting.
    d->send(m::ExportReportTo{kPiotr, "summary", out("piotr.pdf")});
    // The "-" makes pdftotext write to standard output, where the text is picked up.
    const std::string pdf_text = corvane::testing::tool_output("pdftotext", {out("piotr.pdf").string(), "-"});
    EXPECT_EQ(pdf_text.find("Piotr") == std::string::npos, c.anonymised) << pdf_text;
    EXPECT_EQ(pdf_text.find("Living") != std::string::npos, c.anonymised) << pdf_text;
    // Ends this driver and its scratch home before the next round opens another.
    d.reset();
  }
}

TEST_F(Exports, APdfIsPickedOnTheReportsCard) {
  open();
  d->send(m::OpenReports{kWojciech});
  auto& view = d->view();
  ASSERT_TRUE(view.find_text("Print / PDF report"));
  ASSERT_TRUE(view.find_text("Family sheet"));
  ASSERT_TRUE(view.find_text("One-page facts + immediate family of this person."));
  // Has to be queued before the click, which runs the whole export through to the status line.
  d->tasks().dialog_answers.push_back({out("sheet.pdf")});
  ASSERT_TRUE(view.click("Family sheet"));
  EXPECT_FALSE(d->app().workspace()->overlay);
  EXPECT_EQ(status_text(), "Exported to " + out("sheet.pdf").string());
  const std::string text = corvane::testing::tool_output("pdftotext", {out("sheet.pdf").string(), "-"});
  EXPECT_NE(text.find("Wojciech"), std::string::npos) << text;

  // Without a vault the card never opens.
  App closed;
  Message open_reports = m::OpenReports{kWojciech};
  // The message is taken all the same; there is just no workspace to put a card on.
  ASSERT_TRUE(open_reports_arm(closed, open_reports));
  EXPECT_FALSE(closed.workspace());
}

TEST_F(Exports, ATargetInsideTheVaultIsRefusedAndTheVaultKeptAsItWas) {
  open();
  const fs::path note = vault() / "Persons" / "I1.md";
  const std::string before = slurp(note);
  // A link outside the vault that leads into it: comparing the paths as written would not notice
  // that the target is one of the vault's notes.
  fs::create_directory_symlink(vault() / "Persons", out("persons-link"));
  // Taken from the text table, so a change of wording does not break the test.
  const std::string refused = "Export failed: " + lookup_text("status.export_inside_vault");
  struct Case {
    const char* name;
    Message message;
  };
  const std::vector<Case> cases = {
      {"a note typed as the file", m::ExportDataTo{"gedcom", note}},
      {"a new file in the vault", m::ExportDataTo{"gedz", vault() / "family.gedz"}},
      {"through a link", m::ExportDataTo{"gedcom", out("persons-link") / "I1.md"}},
      {"a report", m::ExportReportTo{kWojciech, "summary", note}},
      {"the vault as site folder", m::ExportSiteTo{vault()}},
      {"a site folder in the vault", m::ExportSiteTo{vault() / "site"}},
  };
  for (const Case& c : cases) {
    // Without this the refusal left by the case before would satisfy the expectations.
    d->app().status.reset();
    d->send(c.message);
    EXPECT_EQ(status_text(), refused) << c.name;
    EXPECT_TRUE(status_is_error()) << c.name;
  }
  // Three of the cases aim at this very note, one of them through the link, so its content shows
  // that none was opened for writing.
  EXPECT_EQ(slurp(note), before);
  EXPECT_FALSE(fs::exists(vault() / "family.gedz"));
  EXPECT_FALSE(fs::exists(vault() / "site"));
  // A sibling whose name starts with the vault's is outside it.
  const fs::path sibling = vault().parent_path() / "Wrona family-export.ged";
  // As plain text the vault's path is a prefix of this one, so the refusal has to go by whole path
  // components.
  d->send(m::ExportDataTo{"gedcom", sibling});
  EXPECT_EQ(status_text(), "Exported to " + sibling.string());
}

// While it lives, no file of this process may grow past `bytes`: a write
// beyond fails (EFBIG) instead of killing the process.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so an object should live only around the write that is
  // meant to fail.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Ignored before the limit drops; in the other order a write in between would raise SIGXFSZ
    // and end the process.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    // Only the soft limit is lowered. An unprivileged process can't raise a hard limit again, so
    // the destructor could not undo that.
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    // In the reverse order of the constructor: the signal stays ignored until the old limit is
    // back.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(Exports, AFailedWriteKeepsTheOlderFile) {
  open();
  struct Case {
    const char* file;
    Message message;
  };
  const std::vector<Case> cases = {
      {"old.ged", m::ExportDataTo{"gedcom", out("old.ged")}},
      {"old.gedz", m::ExportDataTo{"gedz", out("old.gedz")}},
      {"old.pdf", m::ExportReportTo{kWojciech, "book", out("old.pdf")}},
  };
  for (const Case& c : cases) {
    // Written before the limit applies, and 14 bytes long; what matters is that an export
    // beginning to write must not have emptied it.
    spit(out(c.file), "the older file");
    {
      // 256 bytes are less than these exports need, so each fails partway through its output. The
      // block ends before the results are read.
      FileSizeLimit limit(256);
      d->send(c.message);
    }
    EXPECT_TRUE(status_is_error()) << c.file;
    EXPECT_TRUE(status_text().starts_with("Export failed: ")) << status_text();
    EXPECT_EQ(slurp(out(c.file)), "the older file") << c.file;
  }
  std::vector<std::string> left;
  // out("") is the folder itself. The three older files are passed over, and what remains was left
  // behind by the exports.
  for (const auto& entry : fs::directory_iterator(out("")))
    if (!entry.path().filename().string().starts_with("old.")) left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << "temporary files left: " << fmt::format("{}", fmt::join(left, ", "));

  // A person gone from the vault renders nothing: a failure, not an empty PDF.
  spit(out("gone.pdf"), "the older file");
  d->send(m::ExportReportTo{"@I999@", "summary", out("gone.pdf")});
  EXPECT_EQ(status_text(), "Export failed: nothing to render for @I999@");
  EXPECT_EQ(slurp(out("gone.pdf")), "the older file");
}

TEST_F(Exports, ACrashedJobEndsInTheCrashText) {
  open();  // the crash record goes to the scratch home
  testing::InlineTasks tasks;
  // The job throws instead of returning. The task has to turn that into an outcome, because
  // nothing in this test catches it.
  auto outs = tasks.run(export_result_task([]() -> ExportOutcome { throw std::runtime_error("boom"); }));
  ASSERT_EQ(outs.size(), 1u);
  const Message* written = message_of(outs[0]);
  ASSERT_TRUE(written && written->get_if<m::ExportWritten>());
  // Refers into the message held by outs, so outs has to stay alive while it is used.
  const auto& outcome = *written->get_if<m::ExportWritten>()->v0;
  ASSERT_FALSE(outcome.result);
  // The exception's own text, "boom", does not appear in what the user is shown.
  EXPECT_EQ(outcome.result.error(), "internal error — details in the log");

  // Sends a copy of the same outcome through the app, to see the line the user gets at the end of
  // the usual path.
  d->send(m::ExportWritten{std::make_shared<const ExportOutcome>(outcome)});
  EXPECT_EQ(status_text(), "Export failed: internal error — details in the log");
  EXPECT_TRUE(status_is_error());
}

TEST_F(Exports, NoteWriteFailuresReachTheStatusLine) {
  open();
  // Each pair is a file name and its error; both have to reach the user, or it stays unclear which
  // note was not saved.
  d->send(m::NoteWriteErrors{TextPairs{{"I3.md", "IO error: disk full"}}});
  EXPECT_TRUE(status_is_error());
  EXPECT_NE(status_text().find("I3.md"), std::string::npos) << status_text();
  EXPECT_NE(status_text().find("disk full"), std::string::npos) << status_text();
}

TEST_F(Exports, TheSiteTakesItsGenerationsTitleAndFounderFromTheSettings) {
  struct Case {
    const char* settings;
    std::uint32_t generations;
  };
  // No setting gives 2 generations, 0 is kept as 0 and not read as unset, and 7 is cut down to 3;
  // 2 and 3 pass unchanged.
  for (const Case& c : {Case{"", 2}, Case{"site_tree_gens = 0", 0}, Case{"site_tree_gens = 7", 3},
                        Case{"site_tree_gens = 2", 2}, Case{"site_tree_gens = 3", 3}}) {
    SCOPED_TRACE(c.settings);
    open(c.settings);
    // Only builds the request, so the options can be read without writing a site.
    auto request = site_export_request(d->app(), out("site"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->options.mini_tree_generations, c.generations);
    // The same text as the vault folder's name, not the "Wrona" that the settings give as the
    // entry's name.
    EXPECT_EQ(request->options.site_title, "Wrona family");
    EXPECT_EQ(request->output_folder, out("site"));
    d.reset();
  }

  // The founder is read from the whole vault, also for a branch it lies outside.
  open();
  for (const char* founder : {kWojciech, "@I999@"}) {
    // One founder who exists in the vault and one who does not.
    ASSERT_TRUE(update_app_config([&](AppConfig& c) { c.vault_people_settings_mut(vault()).founder = founder; }));
    d->app().export_scope = ExportScope::Descendants;
    d->app().export_person = kPiotr;
    auto request = site_export_request(d->app(), out("site"));
    ASSERT_TRUE(request);
    // Shows that Wojciech really lies outside Piotr's branch. Looking for the founder in the
    // exported family alone would find nobody, yet he is expected as the root person below; for
    // the unknown id there is none.
    EXPECT_FALSE(request->family->persons.contains(kWojciech));
    EXPECT_EQ(request->options.root_person,
              founder == std::string(kWojciech) ? std::optional<std::string>(kWojciech) : std::nullopt);
  }
  d->app().export_scope = ExportScope::All;
  // The founder is still the unknown @I999@ here, which must not keep the site from being written.
  send_answering(m::ExportSite{}, out("site"));
  EXPECT_EQ(status_text(), "Exported to " + out("site").string());
  EXPECT_TRUE(fs::exists(out("site") / "index.html"));
  EXPECT_EQ(slurp(out("site") / "index.html").find("Piotr"), std::string::npos);  // anonymised by default
}

TEST_F(Exports, ABranchWithoutItsPersonStartsNothing) {
  open();
  for (ExportScope scope : {ExportScope::Descendants, ExportScope::Ancestors}) {
    // A person not chosen and a person no longer in the vault have to end the same way, for both
    // directions.
    for (std::optional<std::string> person : {std::optional<std::string>{}, std::optional<std::string>{"@I999@"}}) {
      d->app().export_scope = scope;
      d->app().export_person = person;
      // The message is the same in each round, so an old one would hide a round that said nothing.
      d->app().status.reset();
      send_answering(m::ExportData{"gedcom"}, out("branch.ged"));
      EXPECT_EQ(status_text(), lookup_text("status.export_pick_person"));
      EXPECT_TRUE(status_is_error());
      d->send(m::ExportSiteTo{out("branch-site")});
      EXPECT_EQ(status_text(), lookup_text("status.export_pick_person"));
    }
  }
  // Checked after all four rounds: none may have written a file or made the folder.
  EXPECT_FALSE(fs::exists(out("branch.ged")));
  EXPECT_FALSE(fs::exists(out("branch-site")));

  // Reports ignore the branch setting.
  d->send(m::ExportReportTo{kWojciech, "summary", out("r.pdf")});
  // The scope is still Ancestors with the unknown @I999@ from the last round, the very state that
  // stopped the data and site exports.
  EXPECT_TRUE(fs::exists(out("r.pdf")));

  // A branch that has its person exports the branch only.
  d->app().export_person = kWojciech;
  d->app().export_scope = ExportScope::Descendants;
  d->send(m::ExportDataTo{"gedcom", out("branch.ged")});
  // The expected branch comes from the selection function itself. Only the number of persons is
  // compared, as living ones are anonymised by default and their names differ.
  auto selection = export_scope_selection(ExportScope::Descendants, kWojciech, *d->app().workspace()->tree);
  ASSERT_TRUE(std::holds_alternative<BranchGraph>(selection));
  EXPECT_EQ(summary_of(reimport(out("branch.ged"), "gedcom")).persons.size(),
            std::get<BranchGraph>(selection).tree.persons.size());
  // Without this an export of the whole vault could pass, if the selection had kept all 30 persons
  // too.
  EXPECT_LT(std::get<BranchGraph>(selection).tree.persons.size(), 30u);
}

// --- The branch rule on a small graph

Person person(const std::string& id, bool research = false) {
  Person p;
  p.id = id;
  p.name.given = id;
  p.research = research;
  return p;
}

Family family(const std::string& id, std::optional<std::string> a, std::optional<std::string> b,
              std::vector<std::string> children) {
  Family f;
  f.id = id;
  f.partner1 = std::move(a);
  f.partner2 = std::move(b);
  f.children = std::move(children);
  return f;
}

SourceCitation cites(std::string target) {
  SourceCitation c;
  // The parser decides whether the text refers to a source or is free text; the tree below uses
  // both kinds.
  c.target = parse_citation_target(std::move(target));
  return c;
}

// Grandparents A+B (F1) with children C and S; C+D (F2) with E and the
// research person R; E+P a couple without children (F3); X the only named
// parent of A (F4); A listed as X's parent too (F5, a cycle); A names a
// parent family that does not exist.
FamilyTree branch_tree() {
  FamilyTree t;
  for (const char* id : {"A", "B", "C", "D", "E", "P", "S", "X"}) t.persons.emplace(id, person(id));
  // Added apart from the loop because of the research flag, which must not keep a person out of a
  // branch.
  t.persons.emplace("R", person("R", true));
  for (Family f : {family("F1", "A", "B", {"C", "S"}), family("F2", "C", "D", {"E", "R"}),
                   family("F3", "E", "P", {}), family("F4", "X", std::nullopt, {"A"}),
                   family("F5", "A", std::nullopt, {"X"})})
    t.families.emplace(f.id, f);
  // Works out each person's memberships from the families, so it has to come after the last family
  // is added.
  t.rebuild_family_memberships();
  // Added by hand after the rebuild, since no family F99 exists from which it could come.
  t.persons["A"].families_as_child.push_back("F99");
  t.persons["C"].sources.push_back(cites("@S1@"));
  Event birth;
  // Written without the @ signs and cited from an event, not from the person; the descendants'
  // branch still has to keep @S4@.
  birth.sources.push_back(cites("S4"));
  t.persons["E"].birth = birth;
  t.persons["S"].sources.push_back(cites("@S2@"));
  // Free text matches no source, so it must add nothing to a branch's sources.
  t.persons["C"].sources.push_back(cites("a letter from aunt Ola"));
  // @S3@ is cited by nobody and @S2@ only by S, so neither belongs to the branches tested below.
  for (const char* id : {"@S1@", "@S2@", "@S3@", "@S4@"}) {
    Source s;
    s.id = id;
    t.sources.emplace(id, s);
  }
  t.place_coords.emplace("Lipowiec", std::pair{50.1, 19.9});
  return t;
}

// Collects the ids in a sorted set, so comparisons do not depend on the map's order.
template <class Map>
std::set<std::string> keys(const Map& map) {
  std::set<std::string> out;
  for (const auto& [k, v] : map) out.insert(k);
  return out;
}

TEST(ExportScopeSelection, WholeVaultOrPersonNeeded) {
  const FamilyTree t = branch_tree();
  struct Case {
    ExportScope scope;
    std::optional<std::string> person;
    std::size_t outcome;  // variant index
  };
  // 0 is the whole vault, 1 a branch, and 2 means that a person is needed. All ignores the person,
  // so even "nobody" gives 0; "F1" is a family's id, not a person's, and gives 2.
  const std::vector<Case> cases = {
      {ExportScope::All, std::nullopt, 0},         {ExportScope::All, "C", 0},
      {ExportScope::All, "nobody", 0},             {ExportScope::Descendants, std::nullopt, 2},
      {ExportScope::Ancestors, std::nullopt, 2},   {ExportScope::Descendants, "nobody", 2},
      {ExportScope::Ancestors, "F1", 2},           {ExportScope::Descendants, "C", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(export_scope_selection(c.scope, c.person, t).index(), c.outcome)
        << static_cast<int>(c.scope) << " " << c.person.value_or("-");
  // The id is looked up in the tree passed in, so C, who is fine above, counts as unknown in an
  // empty one.
  EXPECT_EQ(export_scope_selection(ExportScope::Descendants, "C", FamilyTree{}).index(), 2u);
}

TEST(ExportScopeSelection, BranchesKeepTheirFamiliesSourcesAndPlaces) {
  const FamilyTree t = branch_tree();
  struct Case {
    ExportScope scope;
    std::set<std::string> persons, families, sources;
  };
  // Descendants go from C through F2 to E and R, then through F3 to the partner P. C brings @S1@
  // and E's birth @S4@, while S stays out and with it @S2@. Ancestors go from C through F1 to A
  // and B, from A through F4 to X, and from X through F5 back to A, who is already taken, so the
  // walk ends there.
  const std::vector<Case> cases = {
      // Descendants with partners and the research person; F3 is a couple
      // without children; F1 holds C alone and goes.
      {ExportScope::Descendants, {"C", "D", "E", "R", "P"}, {"F2", "F3"}, {"@S1@", "@S4@"}},
      // Ancestors through the one named parent of F4, stopping at the cycle;
      // no sibling S, no partner D.
      {ExportScope::Ancestors, {"C", "A", "B", "X"}, {"F1", "F4", "F5"}, {"@S1@"}},
  };
  for (const Case& c : cases) {
    auto selection = export_scope_selection(c.scope, "C", t);
    ASSERT_TRUE(std::holds_alternative<BranchGraph>(selection));
    const FamilyTree& b = std::get<BranchGraph>(selection).tree;
    EXPECT_EQ(keys(b.persons), c.persons);
    EXPECT_EQ(keys(b.families), c.families);
    EXPECT_EQ(keys(b.sources), c.sources);
    // The coordinates are kept whole and not cut down to the places a branch mentions.
    EXPECT_EQ(b.place_coords, t.place_coords);
    EXPECT_TRUE(b.note_paths.empty());
  }
  // Kept in a variable because b refers into it.
  auto ancestors = export_scope_selection(ExportScope::Ancestors, "C", t);
  const FamilyTree& b = std::get<BranchGraph>(ancestors).tree;
  // F1 stays with both its partners, but S is not in the branch, so the children C and S shrink to
  // C.
  EXPECT_EQ(b.families.at("F1").children, std::vector<std::string>{"C"});
  // Memberships follow the kept families only.
  EXPECT_EQ(b.persons.at("C").families_as_spouse, std::vector<std::string>{});
  // F99 is gone, as no such family was kept. In the same way C has no family as spouse, because F2
  // is not part of the ancestors' branch.
  EXPECT_EQ(b.persons.at("A").families_as_child, std::vector<std::string>{"F4"});
}

}  // namespace exports_test
}  // namespace corvane::ui
