// The window beside a pass that another process runs in its vault (a
// command-line import): held by the vault's pass lock, which a real child
// process takes here. While it runs, the window neither reads the notes it
// writes nor commits them as its own change, and an action that would
// write is refused in words, with nothing changed, reloaded or closed;
// once it ends the window reads the vault whole and says so.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "history/git_vault.hpp"
#include "i18n/locale.hpp"
#include "platform/process.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "gui/app/place_review.hpp"
#include "gui/app/places_panel_state.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/place_review.hpp"
#include "test_support.hpp"
#include "vault/journal.hpp"
#include "vault/write_registry.hpp"
#include "vocab.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Runs a script through sh and returns what it printed. A shell that cannot be started is recorded
// as a test failure and gives an empty string; the script's own exit code is not looked at.
std::string sh_out(const std::string& script) {
  auto out = platform::run_process("sh", {"-c", script});
  EXPECT_TRUE(out.has_value());
  return out ? out->stdout_text : std::string();
}

// Another process that holds the vault's pass lock until it is ended.
class OtherProcessPass {
 public:
  // Starts flock in the background and reads its pid from the shell's echo of $!. With -o flock
  // closes the lock's descriptor before it runs sleep, so the lock belongs to the flock process
  // alone and goes when that process ends. The redirections keep the background job off the pipe
  // that carries the pid back; otherwise the pipe would stay open as long as the sleep runs.
  explicit OtherProcessPass(const fs::path& vault) : vault_(vault) {
    // flock creates a missing lock file but not the directories above it.
    fs::create_directories(pass_lock_path(vault).parent_path());
    pid_ = std::stol(sh_out("flock -o '" + pass_lock_path(vault).string() +
                            "' sleep 60 >/dev/null 2>&1 </dev/null & echo $!"));
    // The pid is printed as soon as the job is forked, which may be before flock has the lock. The
    // loop waits for the lock itself to show, at most 300 steps of 10 ms, so about 3 seconds.
    for (int i = 0; i < 300 && !vault_pass_running(vault); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(vault_pass_running(vault));
  }
  ~OtherProcessPass() { end(); }
  // Can be called more than once: tests end the pass in their middle and the destructor calls it
  // again. It returns after the lock is seen free, or after about 3 seconds with a test failure,
  // so a pass_tick right after it meets a vault without a pass.
  void end() {
    // Zero means that nothing is held any more. The guard also matters for the command below,
    // since kill with pid 0 signals the caller's whole process group.
    if (pid_ == 0) return;
    // The sleep the lock's holder waits for, then the holder itself.
    sh_out(fmt::format("kill $(pgrep -P {0}) {0} 2>/dev/null; true", pid_));
    pid_ = 0;
    // Signals are delivered asynchronously, so the lock can outlive the kill command for a moment.
    for (int i = 0; i < 300 && vault_pass_running(vault_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(vault_pass_running(vault_));
  }

 private:
  fs::path vault_;
  long pid_ = 0;
};

// Fixture with an app started on a scratch vault that is already under git. Messages, simulated
// keys and clicks drive the window, and its timers move by advance or pass_tick; real waiting is
// left to the lock's holder.
struct OutsidePass : ::testing::Test {
  fs::path vault;
  std::unique_ptr<testing::Driver> d;

  // Hook for the vault's first content. SetUp reaches it, not a constructor, so a derived
  // fixture's override is the one that runs.
  virtual void fill_vault() {
    fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
  }
  void SetUp() override {
    // The vault's path depends on the scratch home, so it is set inside the callback. The order
    // counts: the notes must exist before the first commit, and the settings name the vault that
    // start() then opens.
    d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      vault = home.root() / "Example";
      fill_vault();
      testing::commit_all(vault, "first");
      // Autocommit is on so that an unchanged commit count in a test shows a commit held back, not
      // a feature switched off.
      home.write_settings(fmt::format(
          "update_check = false\nautocommit = true\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
          vault.string()));
    });
    d->start();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the workspace
    // without checking it first.
    ASSERT_TRUE(d->app().vault_open());
  }
  // Asks the app on every call, so a check made after a reload reads the workspace that is current
  // then.
  VaultWorkspace& ws() { return *d->app().workspace(); }
  std::string status() const { return testing::status_text(d->app()); }
  std::string given(const std::string& id) {
    auto it = ws().tree->persons.find(id);
    return it == ws().tree->persons.end() ? "<none>" : it->second.name.given.value_or("");
  }
  std::size_t commits() { return testing::commits_of(vault).size(); }
  // Opens the form of a person and returns a view of it. BeginEdit carries no id, so the person
  // has to be selected first. The view is 8000 high to give a long form room without scrolling.
  tk::testing::Simulator& edit(const std::string& id) {
    ws().selected_person = id;
    d->send(m::BeginEdit{});
    d->advance(std::chrono::milliseconds(1000));
    return d->view({1280, 8000});
  }
  static void save_by_keys(tk::testing::Simulator& sim) { sim.tap_char("s", tk::Modifiers{tk::Modifiers::kControl}); }
  // Finds a field by its label and clicks 20 right of the label's left edge and 16 below its
  // bottom: a label at x 100, y 200 and 18 high gives a click at 120, 234. End moves the caret
  // behind any text already there, so the typing appends. A label that is not found ends this
  // helper, not the calling test.
  static void type_under(tk::testing::Simulator& sim, const std::string& label, std::string_view what) {
    const auto found = sim.find_text(label);
    ASSERT_TRUE(found) << label;
    sim.click_at({found->bounds.x + 20, found->bounds.y + found->bounds.height + 16});
    sim.tap_key(tk::NamedKey::End);
    sim.type(what);
  }
  // The window's look for the pass's end, as its timer fires; false when
  // the window asks for none.
  bool pass_tick() {
    // Asked for anew on each call, because whether the window still wants the timer is part of
    // what the tests check. The named variable keeps the subscription alive while its recipes are
    // walked.
    const tk::Subscription subscription = d->app().subscription();
    for (const auto& recipe : subscription.recipes())
      if (recipe.identity.ends_with("outside_pass") && recipe.on_tick) {
        // The timer's callback is called directly, so no interval has to pass. The result is true
        // once the recipe is found, even if the tick's message is not one of the app's own.
        const tk::Message fired = recipe.on_tick(tk::Clock::now());
        if (const Message* mine = message_of(fired)) d->send(*mine);
        return true;
      }
    return false;
  }
  // What a watcher batch brings of a note changed on disk.
  void note_changed(const std::string& rel) {
    // Two things are checked: that the read succeeded and that it gave a note. Both are needed
    // before the note is dereferenced for the batch.
    auto note = read_changed_note(vault / rel);
    ASSERT_TRUE(note && *note) << rel;
    std::error_code ec;
    // The id sent is the file's stem, so "Persons/I1.md" goes out as "I1" together with its
    // relative path. The error_code form of last_write_time keeps a failed lookup from throwing.
    TreeEventBatch batch{{WatchUpdated{*note, fs::path(rel).stem().string(), rel, fs::last_write_time(vault / rel, ec)}}};
    d->send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(std::move(batch))});
  }
};

// The child process merely holds the lock; the test itself writes the note, in place of the other
// pass. The changed name then has to stay out of the graph and out of git through a watcher batch,
// a status tick and a timer tick, and come in at the first tick after the lock is gone.
TEST_F(OutsidePass, ItsNotesAreNeitherShownNorCommittedUntilItEndsThenReadWhole) {
  ASSERT_EQ(given("@I1@"), "Wojciech");
  // Counted before the pass begins, so a commit made at any point during it shows as a difference.
  const std::size_t held = commits();
  OtherProcessPass other(vault);
  const fs::path rel = "Persons/I1.md";
  spit(vault / rel, corvane::testing::replaced_all(slurp(vault / rel), "given: Wojciech", "given: Wojtek"));
  note_changed(rel.generic_string());
  EXPECT_EQ(given("@I1@"), "Wojciech") << "a note of a pass half way is not taken in";
  // A write of the window's own lands meanwhile: its commit waits too.
  end_vault_write(begin_vault_write(vault));
  // The tick and the two seconds give a pending autocommit its chance to run; without them the
  // unchanged count below would prove little.
  d->send(m::StatusTick{});
  d->advance(std::chrono::seconds(2));
  EXPECT_EQ(commits(), held) << "the other pass's note is not committed as the window's change";
  EXPECT_EQ(given("@I1@"), "Wojciech");

  // A tick during the pass must leave the timer in place: the second pass_tick, after end(),
  // relies on the window still asking for it.
  ASSERT_TRUE(pass_tick()) << "the window looks for the pass's end";
  EXPECT_EQ(given("@I1@"), "Wojciech");
  other.end();
  ASSERT_TRUE(pass_tick());
  EXPECT_EQ(given("@I1@"), "Wojtek") << "the vault is read once the pass has ended";
  EXPECT_FALSE(d->app().outside_pass_waiting);
  EXPECT_FALSE(pass_tick()) << "and looks no more";
}

// Here the pass is running before the save is tried, so the window's own look sees it. The form is
// filled before the lock is taken, which puts the save alone under test. The same keys are pressed
// again after the pass to show that the kept draft can still be written.
TEST_F(OutsidePass, ARefusedSaveKeepsTheFormAndSaysWhenThePassHasEnded) {
  tk::testing::Simulator* sim = &edit("@I1@");
  ASSERT_TRUE(ws().edited_person);
  ASSERT_TRUE(sim->click(lookup_text("section.identity")));
  type_under(*sim, lookup_text("field.nickname"), "Wojtek");
  // The exact match also shows that the field was empty before, since typing appends.
  ASSERT_EQ(ws().edit_states.at("@I1@").draft.nickname, "Wojtek");
  const std::string before = slurp(vault / "Persons/I1.md");
  OtherProcessPass other(vault);
  save_by_keys(*sim);
  EXPECT_EQ(status(), "Wojciech Wrona was not saved: another change is being written to this vault — try again "
                      "when it ends.");
  EXPECT_EQ(slurp(vault / "Persons/I1.md"), before) << "nothing is written";
  EXPECT_TRUE(d->app().vault_open()) << "nothing is reloaded";
  ASSERT_EQ(ws().edited_person, "@I1@") << "the form stays";
  EXPECT_EQ(ws().edit_states.at("@I1@").draft.nickname, "Wojtek") << "with what was typed";

  EXPECT_FALSE(d->app().reload_in_flight);
  other.end();
  ASSERT_TRUE(pass_tick());
  EXPECT_EQ(status(), "The other change to this vault has ended — you can try again.");
  EXPECT_EQ(ws().edit_states.at("@I1@").draft.nickname, "Wojtek");
  // The simulator is taken afresh, so that the keys go to a view made after the pass ended.
  sim = &d->view({1280, 8000});
  save_by_keys(*sim);
  EXPECT_EQ(status(), "Saved.");
  EXPECT_NE(slurp(vault / "Persons/I1.md").find("nickname: Wojtek"), std::string::npos);
}

// A pass of another process that begins after the window's look for one
// and before its write: the write is refused as when the look had seen it.
struct PassBegunAfterTheCheck : OutsidePass {
  // Empty until the hook set by race_next_write fires, so a test that finds it filled knows that
  // its action got past the look. As a member of the derived fixture it is destroyed before the
  // base's driver, which ends the pass while the app still exists.
  std::optional<OtherProcessPass> other;
  // A small vault in place of the example one. L1 has a position and L3 has none, and Adam, I1, is
  // born in L3, which makes L3 the place to review. Anna, I2, takes no part in the reviews, merges
  // and renames, so her form can stay open beside them.
  void fill_vault() override {
    spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Kraków\nlat: 50.06\nlon: 19.94\n---\n");
    spit(vault / "Places/L3.md", "---\ntype: place\nid: L3\nname: Aaxle\n---\n");
    spit(vault / "Persons/I1.md",
         "---\ntype: person\naliases:\n- Adam Smith\nbirthplace: '[[L3|Aaxle]]'\ngiven: Adam\nmarried_name: Smith\n"
         "sex: male\ngedcom_id: '@I1@'\n---\n");
    spit(vault / "Persons/I2.md",
         "---\ntype: person\naliases:\n- Anna Smith\ngiven: Anna\nmarried_name: Smith\nsex: female\n"
         "gedcom_id: '@I2@'\n---\n");
    // Adam twice, and a term of the dictionary that a note uses.
    spit(vault / "Persons/I3.md",
         "---\ntype: person\naliases:\n- Adam Smith\ngiven: Adam\nmarried_name: Smith\nsex: male\n"
         "events:\n- kind: Army service\n  date: '1860'\ngedcom_id: '@I3@'\n---\n");
    // The dictionary holds the same term as the event in I3's note, so a rename has to touch both
    // files.
    spit(vault / "vocab.toml", vocab_toml_text(Vocabulary{{{"Army service"}}, {}, {}, {}}));
  }
  void SetUp() override {
    // Set before the base SetUp, which starts the app, and pointing at this machine so that place
    // lookups do not go out to the public service.
    setenv("CORVANE_NOMINATIM_URL", "http://127.0.0.1:9", 1);
    OutsidePass::SetUp();
  }
  // The environment belongs to the whole process, so the variable would otherwise carry over into
  // later tests of the same binary.
  void TearDown() override { unsetenv("CORVANE_NOMINATIM_URL"); }
  // The next write that passes the look meets the other pass.
  void race_next_write() {
    d->app().after_pass_check = [this] {
      d->app().after_pass_check = nullptr;
      // The constructor returns after it has waited for the lock to show, so the write that
      // follows the hook meets a pass already under way.
      other.emplace(vault);
    };
  }
  // Anna's form, open with a nickname typed.
  void type_into_a_form() {
    // The unsaved draft serves as a witness: a reload of the vault in answer to a refusal would
    // put it at risk, and expect_the_form_kept looks for it afterwards.
    tk::testing::Simulator& sim = edit("@I2@");
    ASSERT_TRUE(ws().edited_person);
    ASSERT_TRUE(sim.click(lookup_text("section.identity")));
    type_under(sim, lookup_text("field.nickname"), "Ania");
    ASSERT_EQ(ws().edit_states.at("@I2@").draft.nickname, "Ania");
  }
  // Looks for a reload in three forms: a vault closed, one in flight and one still pending. The
  // draft's presence is asserted before at() is used, which would throw on a missing key.
  void expect_the_form_kept() {
    EXPECT_TRUE(d->app().vault_open()) << "nothing is reloaded";
    EXPECT_FALSE(d->app().reload_in_flight);
    EXPECT_FALSE(d->app().full_reload_pending);
    ASSERT_TRUE(ws().edit_states.contains("@I2@")) << "the form stays";
    EXPECT_EQ(ws().edit_states.at("@I2@").draft.nickname, "Ania") << "with what was typed";
  }
  // The places panel opened by its key, Aaxle picked in it by a click.
  void pick_aaxle_in_the_places_panel() {
    // The simulator was built before the panel opened, hence the rebuild before the click looks
    // for the name. Callers wrap this helper in ASSERT_NO_FATAL_FAILURE, because a failed ASSERT
    // here returns from the helper alone.
    tk::testing::Simulator* sim = &d->view();
    sim->tap_char("m", tk::Modifiers{tk::Modifiers::kControl});
    d->advance(std::chrono::milliseconds(1000));
    sim->rebuild();
    ASSERT_TRUE(sim->click("Aaxle"));
  }
  std::string birthplace_id(const std::string& id) {
    const Person& person = ws().tree->persons.at(id);
    if (person.birth && person.birth->place && person.birth->place->id) return person.birth->place->id->value;
    return "<none>";
  }
};

// The answer moves Adam's birthplace from L3 to L1. It is given twice with the same keys: first
// against the pass, where note, commits, graph and card must all stay as they were, then after it,
// where the same steps must go through.
TEST_F(PassBegunAfterTheCheck, APlaceAnswerIsRefusedWithNothingChangedAndCanBeGivenWhenItEnds) {
  type_into_a_form();
  d->send(place_review_message(place_review::Open{}));
  PlaceReviewState* state = open_place_review_state(d->app());
  ASSERT_NE(state, nullptr);
  ASSERT_FALSE(state->building);
  ASSERT_TRUE(current_card(*state));
  ASSERT_EQ(current_card(*state)->place.id, "L3");
  const std::string before = slurp(vault / "Persons/I1.md");
  const std::size_t held = commits();

  race_next_write();
  // The key s opens the search on the card, "Krak" narrows it to Kraków, and the click picks that
  // place by its id. The rebuilds between the steps let the view show what the last key changed.
  tk::testing::Simulator* sim = &d->view();
  sim->tap_char("s");
  sim->rebuild();
  sim->type("Krak");
  sim->rebuild();
  ASSERT_TRUE(sim->click("L1"));
  ASSERT_TRUE(other) << "the answer went past the look";
  EXPECT_EQ(status(), "Another change is being written to this vault — try again when it ends.");
  EXPECT_EQ(slurp(vault / "Persons/I1.md"), before) << "nothing is written";
  EXPECT_EQ(commits(), held);
  EXPECT_EQ(birthplace_id("@I1@"), "L3") << "the graph does not take the answer";
  expect_the_form_kept();
  // Looked up again rather than reused, since the earlier pointer says nothing about whether the
  // review is still open.
  state = open_place_review_state(d->app());
  ASSERT_NE(state, nullptr) << "the review stays open";
  ASSERT_TRUE(current_card(*state));
  EXPECT_EQ(current_card(*state)->place.id, "L3") << "at the card that was answered";

  other->end();
  ASSERT_TRUE(pass_tick());
  EXPECT_EQ(status(), "The other change to this vault has ended — you can try again.");
  sim = &d->view();
  sim->tap_char("s");
  sim->rebuild();
  sim->type("Krak");
  sim->rebuild();
  ASSERT_TRUE(sim->click("L1"));
  // The link's target changes from L3 to L1 while the text shown after the bar stays "Aaxle".
  EXPECT_NE(slurp(vault / "Persons/I1.md").find("[[L1|Aaxle]]"), std::string::npos);
  EXPECT_EQ(birthplace_id("@I1@"), "L1");
  EXPECT_EQ(ws().edit_states.at("@I2@").draft.nickname, "Ania");
}

TEST_F(PassBegunAfterTheCheck, ACoordinateTypedIntoThePlacesPanelIsRefusedWithTheIndexUnchangedAndKept) {
  ASSERT_NO_FATAL_FAILURE(pick_aaxle_in_the_places_panel());
  tk::testing::Simulator* sim = &d->view();
  ASSERT_TRUE(sim->click(lookup_text("action.edit")));
  // A reference into the workspace, read again after the refusal; it is good for as long as that
  // workspace is not replaced.
  PlaceEditorState& editor = ws().places_panel.editor;
  ASSERT_TRUE(editor.editing);
  ASSERT_TRUE(sim->click_id("place-map.lat"));
  sim->type("50.1");
  ASSERT_TRUE(sim->click_id("place-map.lon"));
  sim->type("20.2");
  sim->rebuild();
  const std::string before = slurp(vault / "Places/L3.md");
  const std::size_t held = commits();
  // Gives nothing both for a missing entry and for an entry without a position, and looks the
  // entry up anew each time, so it can be compared before and after a write.
  auto coord_of_l3 = [&]() -> std::optional<PlaceCoord> {
    auto entry = ws().place_index->entries.find("L3");
    return entry == ws().place_index->entries.end() ? std::nullopt : entry->second.coord;
  };
  ASSERT_FALSE(coord_of_l3());

  race_next_write();
  // Enter in the longitude field submits both coordinates. The two seconds after it let delayed
  // work finish before the index and the file are compared.
  sim->tap_key(tk::NamedKey::Enter);
  d->advance(std::chrono::seconds(2));
  ASSERT_TRUE(other) << "the coordinate went past the look";
  EXPECT_EQ(status(), "Another change is being written to this vault — try again when it ends.");
  EXPECT_EQ(slurp(vault / "Places/L3.md"), before) << "nothing is written";
  EXPECT_EQ(commits(), held);
  EXPECT_FALSE(coord_of_l3()) << "the index in memory does not take the coordinate";
  EXPECT_TRUE(d->app().vault_open()) << "nothing is reloaded";
  EXPECT_FALSE(d->app().reload_in_flight);
  EXPECT_FALSE(d->app().full_reload_pending);
  EXPECT_TRUE(editor.editing) << "the editor stays open";
  EXPECT_EQ(editor.lat_input, "50.1") << "with what was typed";
  EXPECT_EQ(editor.lon_input, "20.2");

  other->end();
  ASSERT_TRUE(pass_tick());
  EXPECT_EQ(status(), "The other change to this vault has ended — you can try again.");
  sim = &d->view();
  // Nothing is typed this time: focusing the field and pressing Enter must save the values kept
  // from the refused try.
  ASSERT_TRUE(sim->click_id("place-map.lon"));
  sim->tap_key(tk::NamedKey::Enter);
  d->advance(std::chrono::seconds(2));
  ASSERT_TRUE(coord_of_l3()) << status();
  EXPECT_DOUBLE_EQ(coord_of_l3()->lat, 50.1);
  EXPECT_NE(slurp(vault / "Places/L3.md").find("lat: 50.1"), std::string::npos);
}

// Same race as for the coordinate, but through the editor's save button and with a field of the
// place's hierarchy. The second save sends the kept text without retyping it.
TEST_F(PassBegunAfterTheCheck, ASaveOfThePlaceEditorIsRefusedWithTheIndexUnchangedAndTheFieldsKept) {
  ASSERT_NO_FATAL_FAILURE(pick_aaxle_in_the_places_panel());
  tk::testing::Simulator* sim = &d->view();
  ASSERT_TRUE(sim->click(lookup_text("action.edit")));
  PlaceEditorState& editor = ws().places_panel.editor;
  ASSERT_TRUE(sim->click_id("place-map.region"));
  sim->type("Greater Poland");
  sim->rebuild();
  const std::string before = slurp(vault / "Places/L3.md");
  race_next_write();
  ASSERT_TRUE(sim->click(lookup_text("action.save")));
  d->advance(std::chrono::seconds(2));
  ASSERT_TRUE(other) << "the save went past the look";
  EXPECT_EQ(status(), "Another change is being written to this vault — try again when it ends.");
  EXPECT_EQ(slurp(vault / "Places/L3.md"), before) << "nothing is written";
  EXPECT_FALSE(ws().place_index->entries.at("L3").hierarchy.region) << "the index in memory does not take the note";
  EXPECT_TRUE(editor.editing) << "the editor stays open";
  EXPECT_EQ(editor.region_input, "Greater Poland") << "with what was typed";
  other->end();
  ASSERT_TRUE(pass_tick());
  sim = &d->view();
  ASSERT_TRUE(sim->click(lookup_text("action.save")));
  d->advance(std::chrono::seconds(2));
  EXPECT_NE(slurp(vault / "Places/L3.md").find("Greater Poland"), std::string::npos) << status();
}

// The removal has two steps, a click on delete and a yes to the question, and the file must
// survive both. The view is fetched again between them because the first one was made before the
// question appeared.
TEST_F(PassBegunAfterTheCheck, ARemovalOfAPlaceIsRefusedWithTheIndexAndItsNoteKept) {
  ASSERT_NO_FATAL_FAILURE(pick_aaxle_in_the_places_panel());
  tk::testing::Simulator* sim = &d->view();
  const std::string before = slurp(vault / "Places/L3.md");
  race_next_write();
  ASSERT_TRUE(sim->click(lookup_text("map.delete_place")));
  sim = &d->view();
  ASSERT_TRUE(sim->click(lookup_text("confirm.yes")));
  d->advance(std::chrono::seconds(2));
  ASSERT_TRUE(other) << "the removal went past the look";
  EXPECT_EQ(status(), "Another change is being written to this vault — try again when it ends.");
  ASSERT_TRUE(fs::exists(vault / "Places/L3.md")) << "the note stays";
  EXPECT_EQ(slurp(vault / "Places/L3.md"), before);
  EXPECT_TRUE(ws().place_index->entries.contains("L3")) << "and so does its entry in memory";
  EXPECT_TRUE(d->app().vault_open());
  EXPECT_FALSE(d->app().reload_in_flight);
  other->end();
  ASSERT_TRUE(pass_tick());
  EXPECT_EQ(status(), "The other change to this vault has ended — you can try again.");
}

// The write here comes from a finished background job, not from a key or a click, and must be
// refused in the same words. Anna's draft and the open review both have to outlast it.
TEST_F(PassBegunAfterTheCheck, PositionsFoundForTheReviewAreRefusedWithTheIndexUnchanged) {
  type_into_a_form();
  d->send(place_review_message(place_review::Open{}));
  PlaceReviewState* state = open_place_review_state(d->app());
  ASSERT_NE(state, nullptr);
  ASSERT_FALSE(state->building);
  const std::string before = slurp(vault / "Places/L3.md");
  // A copy of the review on screen with one sure position added, L3 at 51.5, 17.25. It goes back
  // with the request value the state holds, as the answer to the review's own job.
  Review found = state->review;
  PlaceCoord coord;
  coord.lat = 51.5;
  coord.lon = 17.25;
  coord.source = CoordSource::GeoNames;
  found.sure.emplace_back("L3", coord);
  race_next_write();
  // The review's build job comes back with a sure position for Aaxle.
  d->send(place_review_message(place_review::Built{state->request, std::make_shared<const Review>(found)}));
  ASSERT_TRUE(other) << "the positions went past the look";
  EXPECT_EQ(status(), "Another change is being written to this vault — try again when it ends.");
  EXPECT_EQ(slurp(vault / "Places/L3.md"), before) << "nothing is written";
  EXPECT_FALSE(ws().place_index->entries.at("L3").coord) << "the index in memory does not take the position";
  expect_the_form_kept();
  state = open_place_review_state(d->app());
  ASSERT_NE(state, nullptr) << "the review stays open";
  EXPECT_FALSE(state->building);
  other->end();
  ASSERT_TRUE(pass_tick());
  EXPECT_EQ(status(), "The other change to this vault has ended — you can try again.");
}

// The counterpart of the save refused by the look: the pass begins later, yet the message has the
// same wording, with the person's name in it, unlike the general sentence the other actions give.
TEST_F(PassBegunAfterTheCheck, APersonSaveIsRefusedInTheWordsOfTheLookAndKeepsTheForm) {
  type_into_a_form();
  const std::string before = slurp(vault / "Persons/I2.md");
  race_next_write();
  save_by_keys(d->view({1280, 8000}));
  d->advance(std::chrono::seconds(2));
  ASSERT_TRUE(other) << "the save went past the look";
  EXPECT_EQ(status(), "Anna Smith was not saved: another change is being written to this vault — try again when it "
                      "ends.");
  EXPECT_EQ(slurp(vault / "Persons/I2.md"), before) << "nothing is written";
  expect_the_form_kept();
  EXPECT_EQ(ws().edited_person, "@I2@");
  other->end();
  ASSERT_TRUE(pass_tick());
  EXPECT_EQ(status(), "The other change to this vault has ended — you can try again.");
  save_by_keys(d->view({1280, 8000}));
  d->advance(std::chrono::seconds(2));
  EXPECT_EQ(status(), "Saved.");
  EXPECT_NE(slurp(vault / "Persons/I2.md").find("nickname: Ania"), std::string::npos);
}

// I3 is the second Adam Smith, to be merged with I1. A refusal has to leave both notes and the
// graph alone and also clear the busy flag, so that the window does not look as if the merge were
// still running.
TEST_F(PassBegunAfterTheCheck, AMergeOfTwoPersonsIsRefusedWithNothingMergedOrReloaded) {
  type_into_a_form();
  const std::string before = slurp(vault / "Persons/I1.md");
  race_next_write();
  d->send(m::MergeDuplicate{"@I1@", "@I3@"});
  tk::testing::Simulator& sim = d->view();
  ASSERT_TRUE(sim.click(lookup_text("confirm.yes")));
  ASSERT_TRUE(other) << "the merge went past the look";
  EXPECT_EQ(status(), "Another change is being written to this vault — try again when it ends.");
  EXPECT_TRUE(ws().tree->persons.contains("@I3@")) << "nothing is merged";
  EXPECT_TRUE(fs::exists(vault / "Persons/I3.md"));
  EXPECT_EQ(slurp(vault / "Persons/I1.md"), before);
  EXPECT_FALSE(d->app().import_progress.busy);
  expect_the_form_kept();
  other->end();
  ASSERT_TRUE(pass_tick());
  EXPECT_EQ(status(), "The other change to this vault has ended — you can try again.");
}

// A rename spans the dictionary, the notes that use the term, and their copies in memory. All four
// are compared, since a refusal that came after some of them had changed would leave them at odds.
TEST_F(PassBegunAfterTheCheck, ARenameOfATermIsRefusedWithNothingRenamed) {
  type_into_a_form();
  const std::string note = slurp(vault / "Persons/I3.md"), dictionary = slurp(vault / "vocab.toml");
  race_next_write();
  d->send(m::VocabRenameConfirmed{VocabList::Events, "Army service", "Military service", vault});
  d->advance(std::chrono::seconds(2));
  ASSERT_TRUE(other) << "the rename went past the look";
  EXPECT_EQ(status(), "Another change is being written to this vault — try again when it ends.");
  EXPECT_EQ(slurp(vault / "Persons/I3.md"), note);
  EXPECT_EQ(slurp(vault / "vocab.toml"), dictionary);
  const Person& adam = ws().tree->persons.at("@I3@");
  ASSERT_EQ(adam.events.size(), 1u);
  EXPECT_EQ(adam.events[0].event_type, "Army service") << "the graph keeps the old name";
  // Asserted before the first element is read, because indexing an empty list is undefined.
  ASSERT_FALSE(ws().vocabulary.event_kind.empty());
  EXPECT_EQ(ws().vocabulary.event_kind[0].name, "Army service");
  expect_the_form_kept();
  other->end();
  ASSERT_TRUE(pass_tick());
  // The same message is sent again, and this time the new term must reach I3's note.
  d->send(m::VocabRenameConfirmed{VocabList::Events, "Army service", "Military service", vault});
  d->advance(std::chrono::seconds(2));
  EXPECT_NE(slurp(vault / "Persons/I3.md").find("Military service"), std::string::npos) << status();
}

}  // namespace
}  // namespace corvane::ui
