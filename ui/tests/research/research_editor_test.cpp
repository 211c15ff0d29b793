// The research question editor: drawn from a draft (person matches, kind
// chips, the change count, Save's rule) and, in the window on a copy of the
// example vault, typed and clicked as a person does, saved as a note, and a
// save that meets a note changed on disk or cannot write, which brings the
// editor back with everything typed.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/clock.hpp"
#include "gui/panels/research_log.hpp"
#include "gui/panels/research_log/research_editor.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/text_helpers.hpp"
#include "support/simulated_messages.hpp"
#include "test_support.hpp"
#include "text.hpp"
#include "vault/write_registry.hpp"
#include "tk/text.hpp"
#include "tk/draw.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Ids and names carry the same number, counted from 1 and padded to two digits in the name: n = 20
// gives "@I1@" with "Anna Lis 01" up to "@I20@" with "Anna Lis 20". A drawn name therefore tells
// which id it stands for.
std::vector<PersonListRow> editor_rows(std::size_t n) {
  std::vector<PersonListRow> rows;
  for (std::size_t i = 0; i < n; ++i) {
    PersonListRow row;
    row.id = fmt::format("@I{}@", i + 1);
    row.display_name = fmt::format("Anna Lis {:02}", i + 1);
    row.search_text = fmt::format("anna lis {:02}", i + 1);
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST(ResearchEditorView, OfTheFirstEightMatchesTheChosenOnesAreLeftOutNotReplaced) {
  const std::vector<PersonListRow> rows = editor_rows(20);
  // The tree stays empty, so a chosen person has no name to draw and appears as the bare id.
  FamilyTree tree;
  ResearchDraft draft;
  draft.title = "Lis";
  draft.people = {"@I2@", "@I5@"};
  draft.people_search = "  anna  ";
  // The simulated window is 4000 high so that the whole form is laid out without scrolling. The
  // lambda holds references, and the one draft serves as both arguments, so nothing differs
  // between them.
  tk::testing::Simulator sim([&] { return research_question_editor(rows, tree, draft, draft); }, {360, 4000});
  const std::vector<std::string> texts = testing::texts_of(sim);
  std::vector<std::string> shown;
  for (const std::string& t : texts)
    if (t.starts_with("Anna Lis")) shown.push_back(t);
  // The search "  anna  " matches all 20 rows. The first eight are 01 to 08, and taking out the
  // chosen 02 and 05 leaves six. Numbers 09 and 10 do not move up to fill the gap.
  EXPECT_EQ(shown, (std::vector<std::string>{"Anna Lis 01", "Anna Lis 03", "Anna Lis 04", "Anna Lis 06", "Anna Lis 07",
                                             "Anna Lis 08"}));
  EXPECT_TRUE(std::count(texts.begin(), texts.end(), "@I2@") == 1) << "a chosen id not in the graph shows bare";
  ASSERT_TRUE(sim.click("Anna Lis 03"));
  const auto sent = sim.take_messages();
  // back() on an empty vector is undefined, so an empty list has to end the test here.
  ASSERT_FALSE(sent.empty());
  const Message* m = message_of(sent.back());
  ASSERT_TRUE(m && m->get_if<m::ResearchAddPerson>());
  EXPECT_EQ(m->get_if<m::ResearchAddPerson>()->v0, "@I3@");

  draft.people_search = "   ";
  tk::testing::Simulator blank([&] { return research_question_editor(rows, tree, draft, draft); }, {360, 4000});
  EXPECT_FALSE(blank.find_text("Anna Lis 01")) << "a blank search shows no matches";
}

TEST(ResearchEditorView, SaveNeedsATitleOrAQuestionAndTheCountHasEightParts) {
  EXPECT_FALSE(research_draft_savable(ResearchDraft{}));
  ResearchDraft spaces;
  // A space and a tab are not an empty string, so this proves that a title of blanks alone counts
  // as no title.
  spaces.title = " \t";
  EXPECT_FALSE(research_draft_savable(spaces));
  ResearchDraft question;
  question.question = "q";
  EXPECT_TRUE(research_draft_savable(question));

  ResearchDraft p;
  p.title = "T";
  // The baseline holds one log step and one attempt because the "every part" case below writes to
  // log[0] and attempts[0].
  p.log = {LogRowDraft{"2024", "a", {}}};
  p.attempts = {AttemptRowDraft{}};
  struct Case {
    const char* what;
    // A plain function pointer is enough since none of the lambdas captures anything.
    void (*change)(ResearchDraft&);
    std::uint64_t n;
  };
  // The count is by part, not by edit. Two added log steps are one changed part and the status
  // another, which gives 2. Values are compared with the baseline, so a title set to "T" again
  // gives 0. The eight parts are title, question, conclusion, notes, status, log, people and
  // attempts; the search text, id and aliases do not count.
  const Case cases[] = {
      {"nothing", [](ResearchDraft&) {}, 0},
      {"title and back", [](ResearchDraft& d) { d.title = "T"; }, 0},
      {"two log steps and the status",
       [](ResearchDraft& d) {
         d.log.emplace_back();
         d.log.emplace_back();
         d.status = ResearchStatus::Solved;
       },
       2},
      {"every part",
       [](ResearchDraft& d) {
         d.title += "x";
         d.question = "q";
         d.conclusion = "c";
         d.notes = "n";
         d.status = ResearchStatus::Abandoned;
         d.log[0].text = "b";
         d.people = {"@I1@"};
         d.attempts[0].kinds = {SearchKind::Death};
       },
       8},
      {"search text, id and aliases", [](ResearchDraft& d) { d.people_search = "x"; d.id = "@Q9@"; d.aliases = {"a"}; }, 0},
  };
  for (const Case& c : cases) {
    // Each case changes a fresh copy of the baseline, so no case builds on the one before.
    ResearchDraft d = p;
    c.change(d);
    EXPECT_EQ(research_change_count(d, p), c.n) << c.what;
  }
}

TEST(ResearchEditorView, ANewAttemptIsDatedWithTheLocalDay) {
  // 22:30 UTC on 1 June 2026 is already 2 June two hours east.
  const WallTime wall = std::chrono::sys_days{std::chrono::year{2026} / 6 / 1} + std::chrono::hours(22) +
                        std::chrono::minutes(30);
  FakeClock clock(Instant{} + std::chrono::hours(1000), wall);
  struct Case {
    const char* tz;
    const char* date;
  };
  // In a POSIX TZ string the sign is reversed: "<+02>-2" names a zone that is two hours ahead of
  // UTC. There 22:30 becomes 00:30 of the next day, while "UTC0" keeps the first of June.
  for (const Case& c : {Case{"UTC0", "2026-06-01"}, Case{"<+02>-2", "2026-06-02"}}) {
    corvane::testing::ScopedEnv tz("TZ", c.tz);
    // The C library keeps its own time zone state, so it has to read TZ again after the variable
    // has changed.
    tzset();
    EXPECT_EQ(new_attempt_row(clock).date, c.date) << c.tz;
  }
  // The last ScopedEnv has gone out of scope by now, so this call makes the library take up the TZ
  // that holds outside the loop, for the tests that follow.
  tzset();
}

// In a side panel's width, a whole date shows in the search attempt's and
// the log step's date fields, not "2026" or "2-30" of it.
TEST(ResearchEditorView, ADateFieldShowsTheWholeDate) {
  FamilyTree tree;
  ResearchDraft draft;
  draft.title = "Dates";
  AttemptRowDraft attempt;
  attempt.date = "2026-12-30";
  attempt.portal = "Diocesan archive";
  draft.attempts.push_back(attempt);
  draft.log.push_back(LogRowDraft{"2024-03-02", "Wrote to the parish", {}});
  for (const float width : {300.0f, 360.0f, 640.0f}) {
    SCOPED_TRACE(width);
    tk::testing::Simulator sim([&] { return research_question_editor({}, tree, draft, draft); }, {width, 4000});
    // The test reads the drawing operations instead of the found texts because only these carry
    // the clip rectangle that would cut a date off.
    tk::DrawList list;
    sim.ui().draw(list, sim.theme());
    int seen = 0;
    for (const auto& op : list.ops()) {
      const auto* t = std::get_if<tk::op::Text>(&op);
      if (!t || (t->text.content != "2026-12-30" && t->text.content != "2024-03-02")) continue;
      ++seen;
      // This is the width the whole date takes on one line in the font and size it was drawn with.
      // Text start and text start plus this width must both lie within the clip, with half a pixel
      // allowed for rounding.
      const float need = tk::measure_line(t->text.content, t->text.font, t->text.size).width;
      EXPECT_GE(t->text.bounds.x, t->clip.x - 0.5f) << t->text.content;
      EXPECT_LE(t->text.bounds.x + need, t->clip.right() + 0.5f) << t->text.content << " in " << t->clip.width << " px";
    }
    // Without this count the loop would pass when neither date was drawn at all. One operation is
    // expected for the attempt's date and one for the log step's.
    EXPECT_EQ(seen, 2);
  }
}

// A new log step's placeholder reads whole in a side panel's width, in
// every language, and so does the search attempt's label over its date,
// which stands capitalised as the labels beside it.
TEST(ResearchEditorView, ANewStepsPlaceholderAndTheDateLabelReadWhole) {
  FamilyTree tree;
  ResearchDraft draft;
  draft.title = "Steps";
  AttemptRowDraft attempt;
  attempt.date = "2026-12-30";
  draft.attempts.push_back(attempt);
  // The step's text is left empty so that its placeholder is drawn, while its date is filled in.
  draft.log.push_back(LogRowDraft{"2024-03-02", "", {}});
  for (const char* language : {"en", "de", "es", "fr", "pl"}) {
    // Both the expected strings and the drawn form depend on the locale, so it is set before the
    // lookups and before the Simulator is made.
    set_locale(language);
    const std::string step = lookup_text("research_log.step");
    const std::string date = lookup_text("research_log.date");
    EXPECT_EQ(text::to_upper(date.substr(0, 1)), date.substr(0, 1)) << language << ": " << date;
    for (const float width : {300.0f, 360.0f}) {
      SCOPED_TRACE(fmt::format("{} at {}", language, width));
      tk::testing::Simulator sim([&] { return research_question_editor({}, tree, draft, draft); }, {width, 4000});
      tk::DrawList list;
      sim.ui().draw(list, sim.theme());
      int seen = 0;
      for (const auto& op : list.ops()) {
        const auto* t = std::get_if<tk::op::Text>(&op);
        if (!t || t->text.content != step) continue;
        ++seen;
        const float need = tk::measure_line(t->text.content, t->text.font, t->text.size).width;
        EXPECT_GE(t->text.bounds.x, t->clip.x - 0.5f);
        EXPECT_LE(t->text.bounds.x + need, t->clip.right() + 0.5f) << step << " in " << t->clip.width << " px";
      }
      EXPECT_EQ(seen, 1) << "the placeholder \"" << step << "\" is drawn whole, not cut";
    }
  }
  // The locale outlives this test, so English is put back for the later ones. The loop uses EXPECT
  // checks only, which do not return, so a failed check still reaches this line.
  set_locale("en");
}

// Each test starts with the research log panel open. Helpers look texts up through the locale keys
// and act on the window, while log() gives the panel's state to check the effect.
struct ResearchEditorWindow : testing::ExampleVaultWindow {
  void SetUp() override {
    ExampleVaultWindow::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // asked for here before the driver is used.
    if (HasFatalFailure()) return;
    d.send(m::TogglePanel{PanelId::ResearchLog});
    d.advance(std::chrono::milliseconds(1000));  // the panel slides open
  }
  ResearchLogState& log() { return ws().research_log; }
  // Every helper below goes through this tall view, in which the form needs no scrolling. A test
  // about a smaller window takes its own view from the driver and works on that, as click() and
  // type_at() would ask for the tall one again.
  tk::testing::Simulator& sim() { return d.view({1280, 4000}); }
  bool shows(const std::string& text) { return sim().find_text(text).has_value(); }
  // The ASSERT leaves only this helper, not the test that called it. Tests therefore check the
  // state after a click wherever later lines depend on it.
  void click(const std::string& text) { ASSERT_TRUE(sim().click(text)) << text; }
  // Clicks into the input under `label` (or holding `label` as its
  // placeholder, `below` 0), goes to its end and types.
  void type_at(const std::string& label, std::string_view what, float below = 16, std::size_t erase = 0) {
    tk::testing::Simulator& s = sim();
    const auto found = s.find_text(label);
    ASSERT_TRUE(found) << label;
    // The point is 10 px in from the label's left edge. With `below` 16, a label that ends at y
    // 114 puts the click at y 130, in the input under it; with 0 the click lands halfway down the
    // text itself.
    s.click_at({found->bounds.x + 10, found->bounds.y + (below == 0 ? found->bounds.height / 2
                                                                     : found->bounds.height + below)});
    // The click may put the caret inside existing text, so End comes first: Backspace then erases
    // from the end and new text is appended.
    s.tap_key(tk::NamedKey::End);
    for (std::size_t i = 0; i < erase; ++i) s.tap_key(tk::NamedKey::Backspace);
    s.type(what);
  }
  std::string changes(std::uint64_t n) { return lookup_plural_text("form.changes", n); }
};

TEST_F(ResearchEditorWindow, ANewQuestionIsTypedWithAPersonAFruitlessSearchAndAStepAndSaved) {
  click(lookup_text("research_log.new"));
  ASSERT_TRUE(log().draft);
  EXPECT_TRUE(shows(lookup_text("research_log.edit")));
  // The draft has neither title nor question yet, so the hint about saving is shown. The question
  // typed next is enough to remove it, and the title stays empty through the save.
  EXPECT_TRUE(shows(lookup_text("research_log.needs_save")));
  type_at(lookup_text("research_log.field.question"), "Where was Jan baptised?");
  EXPECT_FALSE(shows(lookup_text("research_log.needs_save")));
  type_at(lookup_text("research_log.add_person"), "zofia", 0);
  ASSERT_EQ(log().draft->people_search, "zofia");
  // The suggestion's label is built from the row itself, so the test does not have to spell out
  // the name and life span. The iterator is checked against end() before it is dereferenced.
  const auto match = std::find_if(ws().people_rows.begin(), ws().people_rows.end(),
                                  [](const PersonListRow& r) { return r.id == "@I16@"; });
  ASSERT_NE(match, ws().people_rows.end());
  click(name_with_life_span(*match));
  EXPECT_EQ(log().draft->people, (std::vector<std::string>{"@I16@"}));
  // Choosing a suggestion does two things: the id joins the chosen people and the search text is
  // cleared.
  EXPECT_TRUE(log().draft->people_search.empty());

  click(lookup_text("research_log.add_attempt"));
  ASSERT_EQ(log().draft->attempts.size(), 1u);
  click(lookup_text("record_kind.death"));
  click(lookup_text("record_kind.birth"));
  click(lookup_text("record_kind.marriage"));
  click(lookup_text("record_kind.marriage"));
  // A chip toggles, so the second click on marriage takes it out again. The remaining kinds stand
  // in the order clicked, death before birth, and the note below keeps that order.
  EXPECT_EQ(log().draft->attempts[0].kinds, (std::vector<SearchKind>{SearchKind::Death, SearchKind::Birth}));
  type_at(lookup_text("research_log.portal"), "Geneteka");
  type_at(lookup_text("research_log.year_from"), "1890");
  click(lookup_text("research_log.add_step"));
  ASSERT_EQ(log().draft->log.size(), 1u);
  EXPECT_TRUE(log().draft->log[0].date.empty());
  type_at(lookup_text("research_log.step"), "Wrote to the parish", 0);
  // The four changed parts are the question, the people, the attempts and the log. The portal,
  // year and kinds all belong to the one attempt and add nothing more.
  EXPECT_TRUE(shows(changes(4)));

  // Saving clears the draft, so the attempt's date is copied first; the expected note needs it
  // because it depends on the current day.
  const std::string date = log().draft->attempts[0].date;
  click(lookup_text("action.save"));
  EXPECT_FALSE(log().draft);
  EXPECT_EQ(log().open_note, "@Q2@");
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("msg.saved"));
  // The whole file is compared, which also fixes what is left out: the log step without a date has
  // no date key, and the attempt without an end year has no key for it. An empty title is written
  // as '' and leaves a bare "# " heading.
  EXPECT_EQ(slurp(vault / "Research" / "Q2.md"),
            fmt::format("---\n"
                        "type: research\n"
                        "title: ''\n"
                        "question: Where was Jan baptised?\n"
                        "status: open\n"
                        "people:\n"
                        "- '[[I16|Zofia Baran]]'\n"
                        "log:\n"
                        "- text: Wrote to the parish\n"
                        "searches:\n"
                        "- date: {}\n"
                        "  portal: Geneteka\n"
                        "  kinds:\n"
                        "  - death\n"
                        "  - birth\n"
                        "  from: 1890\n"
                        "gedcom_id: '@Q2@'\n"
                        "---\n"
                        "\n"
                        "# \n",
                        date));
}

// A long question (a title, a question, a person, a search attempt and a log
// step) in windows of ordinary and small sizes: the footer with Save and
// Cancel stays inside the window and takes a click, and Ctrl+S saves too.
TEST_F(ResearchEditorWindow, ALongQuestionKeepsItsFooterInTheWindowAndSavesByClickOrCtrlS) {
  struct Case {
    tk::Size window;
    bool by_key;
  } cases[] = {{{1024, 768}, false}, {{1024, 768}, true}, {{800, 600}, false}, {{1280, 800}, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.window.width << "x" << c.window.height << (c.by_key ? " Ctrl+S" : " click"));
    click(lookup_text("research_log.new"));
    ASSERT_TRUE(log().draft);
    // The number gives every round its own title, while the common beginning lets the count at the
    // end find them all.
    const std::string title = "Long question " + std::to_string(++n);
    type_at(lookup_text("research_log.field.title"), title);
    type_at(lookup_text("research_log.field.question"), "Where was Jan baptised?");
    type_at(lookup_text("research_log.add_person"), "zofia", 0);
    const auto match = std::find_if(ws().people_rows.begin(), ws().people_rows.end(),
                                    [](const PersonListRow& r) { return r.id == "@I16@"; });
    ASSERT_NE(match, ws().people_rows.end());
    click(name_with_life_span(*match));
    click(lookup_text("research_log.add_attempt"));
    click(lookup_text("research_log.add_step"));
    ASSERT_EQ(log().draft->log.size(), 1u);

    // The form is filled in the tall view and only then shown at the size under test, so filling
    // it does not depend on scrolling.
    tk::testing::Simulator& small = d.view(c.window);
    const auto save = small.find_text(lookup_text("action.save"));
    const auto cancel = small.find_text(lookup_text("action.cancel"));
    ASSERT_TRUE(save && cancel);
    // The lower edge of each label has to lie within the window's height, since the layout can
    // place text below the visible part.
    EXPECT_LE(save->bounds.y + save->bounds.height, c.window.height) << "Save lies inside the window";
    EXPECT_LE(cancel->bounds.y + cancel->bounds.height, c.window.height) << "Cancel lies inside the window";
    EXPECT_LE(save->bounds.x + save->bounds.width, c.window.width);
    if (c.by_key) small.tap_char("s", tk::Modifiers{tk::Modifiers::kControl});
    else small.click_at(save->bounds.center());
    ASSERT_FALSE(log().draft) << "saved";
    EXPECT_EQ(testing::status_text(d.app()), lookup_text("msg.saved"));
    click(lookup_text("action.back"));  // from the saved question to the list
  }
  std::size_t written = 0;
  for (const auto& entry : fs::directory_iterator(vault / "Research"))
    if (slurp(entry.path()).find("title: Long question") != std::string::npos) ++written;
  // One note is expected for each of the four rounds. A round that overwrote an earlier note would
  // leave fewer.
  EXPECT_EQ(written, 4u);
}

// The rectangles of the widgets that hold the keyboard focus.
std::vector<tk::Rect> focused_rects(tk::testing::Simulator& sim) {
  struct Focused : tk::Operation {
    std::vector<tk::Rect> rects;
    void focusable(tk::Focusable& f, const std::string*, tk::Rect bounds) override {
      if (f.is_focused()) rects.push_back(bounds);
    }
  } op;
  sim.ui().operate(op);
  return op.rects;
}

// Whether the one focused widget is the button labelled `label`.
bool focus_is_on(tk::testing::Simulator& sim, const std::string& label) {
  const auto found = sim.find_text(label);
  const std::vector<tk::Rect> rects = focused_rects(sim);
  return found && rects.size() == 1 && rects[0].contains(found->bounds.center());
}

// From the last input of the form, Tab goes to Cancel and then to Save,
// Shift+Tab back to Cancel and to the input (typing reaches it), and Enter
// on Save writes the note; in a tall window and at 1024x768, where the
// input is scrolled to first.
TEST_F(ResearchEditorWindow, TabReachesCancelAndSaveFromTheLastInputAndEnterSaves) {
  const tk::Size windows[] = {{1280, 4000}, {1024, 768}};
  int n = 0;
  for (const tk::Size window : windows) {
    SCOPED_TRACE(::testing::Message() << window.width << "x" << window.height);
    click(lookup_text("research_log.new"));
    ASSERT_TRUE(log().draft);
    const std::string title = "Keyboard question " + std::to_string(++n);
    type_at(lookup_text("research_log.field.title"), title);
    tk::testing::Simulator& s = d.view(window);
    const std::string notes_label = lookup_text("research_log.field.notes");
    auto notes = s.find_text(notes_label);
    ASSERT_TRUE(notes);
    // Scrolls until the label's bottom is at least 160 px above the window's end, which leaves 40
    // for the input and 120 for the footer. At 768 high the label has to end at 608 or above. The
    // limit of 40 turns ends the loop if scrolling does not get there.
    for (int turns = 0; notes && notes->bounds.bottom() + 40 > window.height - 120 && turns < 40; ++turns) {
      s.scroll_at({notes->bounds.x + 10, window.height / 3.f}, -3);
      // Scrolling moves the label, so the old bounds are of no use for the next test of the loop
      // or for the click after it.
      notes = s.find_text(notes_label);
    }
    ASSERT_TRUE(notes);
    s.click_at({notes->bounds.x + 10, notes->bounds.bottom() + 16});
    s.type("By keys");
    ASSERT_EQ(log().draft->notes, "By keys") << "the last input has the caret";

    s.tap_key(tk::NamedKey::Tab);
    EXPECT_TRUE(focus_is_on(s, lookup_text("action.cancel")));
    s.tap_key(tk::NamedKey::Tab);
    EXPECT_TRUE(focus_is_on(s, lookup_text("action.save")));
    s.tap_key(tk::NamedKey::Tab, tk::Modifiers{tk::Modifiers::kShift});
    EXPECT_TRUE(focus_is_on(s, lookup_text("action.cancel")));
    // The first Shift+Tab went from Save to Cancel, and this second one goes from Cancel to the
    // notes. Text typed now joins "By keys", which shows that the input has its caret again.
    s.tap_key(tk::NamedKey::Tab, tk::Modifiers{tk::Modifiers::kShift});
    s.type(" only");
    EXPECT_EQ(log().draft->notes, "By keys only") << "Shift+Tab came back to the input";
    s.tap_key(tk::NamedKey::Tab);
    s.tap_key(tk::NamedKey::Tab);
    ASSERT_TRUE(focus_is_on(s, lookup_text("action.save")));
    s.tap_key(tk::NamedKey::Enter);
    ASSERT_FALSE(log().draft) << "saved";
    EXPECT_EQ(testing::status_text(d.app()), lookup_text("msg.saved"));
    // The example vault already has question 1, so the first round saves as "@Q2@" and the second
    // as "@Q3@"; the file names below follow the same count.
    EXPECT_EQ(log().open_note, fmt::format("@Q{}@", n + 1));
    const fs::path note = vault / "Research" / fmt::format("Q{}.md", n + 1);
    const std::string written = slurp(note);
    EXPECT_NE(written.find("title: " + title), std::string::npos) << written;
    EXPECT_NE(written.find("By keys only"), std::string::npos) << written;
    click(lookup_text("action.back"));
  }
}

// Enter on "+ search attempt", "+ log step" or a person's suggestion keeps
// the keyboard where the user works: on the first field of the row just
// added, or on the search for the next person. Typing goes there, and one
// more Tab reaches the next control of the form, not the window's rail.
TEST_F(ResearchEditorWindow, EnterOnAnAddingButtonFocusesTheRowItAdded) {
  click(lookup_text("research_log.new"));
  ASSERT_TRUE(log().draft);
  type_at(lookup_text("research_log.field.title"), "Keys only");
  // From here on the test uses only the keyboard on this view. The helper click() would move to
  // the tall window and put the focus where it clicked.
  tk::testing::Simulator& s = d.view({1024, 768});
  // Tabs from the title to the control labelled `label`.
  auto tab_to = [&](const std::string& label) {
    for (int i = 0; i < 40; ++i) {
      if (focus_is_on(s, label)) return true;
      s.tap_key(tk::NamedKey::Tab);
    }
    return focus_is_on(s, label);
  };

  ASSERT_TRUE(tab_to(lookup_text("research_log.add_attempt")));
  s.tap_key(tk::NamedKey::Enter);
  ASSERT_EQ(log().draft->attempts.size(), 1u);
  EXPECT_TRUE(s.ui().is_focused(research_attempt_field_id(0, AttemptField::Date)));
  // The new attempt comes with a date, so it is kept here and one character is appended to show
  // where typing lands. The new log step further down has an empty date and needs no such copy.
  const std::string dated = log().draft->attempts[0].date;
  s.tap_key(tk::NamedKey::End);
  s.type("!");
  EXPECT_EQ(log().draft->attempts[0].date, dated + "!") << "typing reaches the new row's date";
  s.tap_key(tk::NamedKey::Tab);
  EXPECT_TRUE(s.ui().is_focused(research_attempt_field_id(0, AttemptField::Portal)));

  ASSERT_TRUE(tab_to(lookup_text("research_log.add_step")));
  s.tap_key(tk::NamedKey::Enter);
  ASSERT_EQ(log().draft->log.size(), 1u);
  EXPECT_TRUE(s.ui().is_focused(research_log_date_id(0)));
  s.type("1890");
  EXPECT_EQ(log().draft->log[0].date, "1890");
  // A second step goes below the first, and the focus with it.
  ASSERT_TRUE(tab_to(lookup_text("research_log.add_step")));
  s.tap_key(tk::NamedKey::Enter);
  ASSERT_EQ(log().draft->log.size(), 2u);
  // Field ids carry the row's index, so the second step's date is number 1. Focus left on number 0
  // would mean that it went to the old row.
  EXPECT_TRUE(s.ui().is_focused(research_log_date_id(1)));

  // Back up to the persons' search: type, Tab onto the suggestion, Enter.
  s.tap_key(tk::NamedKey::Tab, tk::Modifiers{tk::Modifiers::kShift});
  // The search is reached backwards because it comes before the attempts and steps in the Tab
  // order. It is known by its id, as its label belongs to no button.
  for (int i = 0; i < 40 && !s.ui().is_focused(kResearchPersonSearchId); ++i)
    s.tap_key(tk::NamedKey::Tab, tk::Modifiers{tk::Modifiers::kShift});
  ASSERT_TRUE(s.ui().is_focused(kResearchPersonSearchId));
  s.type("zofia");
  const auto match = std::find_if(ws().people_rows.begin(), ws().people_rows.end(),
                                  [](const PersonListRow& r) { return r.id == "@I16@"; });
  ASSERT_NE(match, ws().people_rows.end());
  ASSERT_TRUE(tab_to(name_with_life_span(*match)));
  EXPECT_FALSE(s.ui().text_focused()) << "the search gives up its caret to the suggestion";
  s.tap_key(tk::NamedKey::Enter);
  EXPECT_EQ(log().draft->people, (std::vector<std::string>{"@I16@"}));
  EXPECT_TRUE(s.ui().is_focused(kResearchPersonSearchId));
  s.type("jan");
  // The text is "jan" and not "zofiajan", so choosing the suggestion emptied the search before the
  // focus came back to it.
  EXPECT_EQ(log().draft->people_search, "jan");
}

// Without a title or a question Save is disabled: Tab passes from Cancel
// over it, and Shift+Tab from Cancel goes back to the input.
TEST_F(ResearchEditorWindow, TabSkipsADisabledSave) {
  click(lookup_text("research_log.new"));
  ASSERT_TRUE(log().draft);
  tk::testing::Simulator& s = sim();
  ASSERT_TRUE(s.find_text(lookup_text("research_log.needs_save")));
  const auto notes = s.find_text(lookup_text("research_log.field.notes"));
  ASSERT_TRUE(notes);
  s.click_at({notes->bounds.x + 10, notes->bounds.bottom() + 16});
  s.type("n");
  s.tap_key(tk::NamedKey::Tab);
  ASSERT_TRUE(focus_is_on(s, lookup_text("action.cancel")));
  s.tap_key(tk::NamedKey::Tab);
  EXPECT_FALSE(focus_is_on(s, lookup_text("action.save")));
  // After Cancel the focus may be on another widget or on none, but never on two.
  EXPECT_LE(focused_rects(s).size(), 1u);
  s.tap_key(tk::NamedKey::Tab, tk::Modifiers{tk::Modifiers::kShift});
  ASSERT_TRUE(focus_is_on(s, lookup_text("action.cancel")));
  s.tap_key(tk::NamedKey::Tab, tk::Modifiers{tk::Modifiers::kShift});
  s.type("o");
  // The "n" was typed before the Tabs and the "o" after them, so "no" shows that the caret came
  // back to the end of the same input.
  EXPECT_EQ(log().draft->notes, "no");
  EXPECT_FALSE(fs::exists(vault / "Research" / "Q2.md"));
}

TEST_F(ResearchEditorWindow, ANoteChangedOnDiskIsLeftAloneTheDraftComesBackAndASecondSaveWrites) {
  click("Zofia's birth parents");
  click(lookup_text("action.edit"));
  ASSERT_TRUE(log().draft);
  type_at(lookup_text("research_log.field.conclusion"), "Not yet known");
  const fs::path note = vault / "Research" / "Q1.md";
  std::string outside = slurp(note);
  // "status: open" is 12 characters long, so exactly that text is replaced. If the note did not
  // hold it, find would give npos and replace would throw.
  outside.replace(outside.find("status: open"), 12, "status: solved");
  outside += "A line typed in another editor.\n";
  spit(note, outside);
  // The file time is moved 5 seconds on, so that it differs from the one before even if the file
  // system's clock is too coarse to tell the two writes apart.
  fs::last_write_time(note, fs::last_write_time(note) + std::chrono::seconds(5));

  click(lookup_text("action.save"));
  EXPECT_EQ(slurp(note), outside) << "the outside edit stays";
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  EXPECT_NE(testing::status_text(d.app()).find("changed on disk"), std::string::npos) << testing::status_text(d.app());
  ASSERT_TRUE(log().draft) << "the editor is back";
  EXPECT_EQ(log().draft->conclusion, "Not yet known");
  // Only the conclusion counts as a change. The status that was solved outside is not taken for an
  // edit of the user's, although the draft was opened while it was still open.
  EXPECT_TRUE(shows(changes(1)));
  EXPECT_EQ(ws().tree->research_notes.at("@Q1@").status, ResearchStatus::Solved) << "the graph reads the file";

  d.advance(std::chrono::seconds(7));  // the error line has been read
  click(lookup_text("action.save"));
  EXPECT_FALSE(log().draft);
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("msg.saved"));
  const std::string written = slurp(note);
  EXPECT_NE(written.find("conclusion: Not yet known"), std::string::npos) << written;
  // The second save adds the typed conclusion to the note as it now stands on disk. Writing the
  // draft's older status, or a body read at the start, would undo the outside edit.
  EXPECT_NE(written.find("status: solved"), std::string::npos) << "the outside change stays: " << written;
  EXPECT_NE(written.find("A line typed in another editor."), std::string::npos) << written;
}

TEST_F(ResearchEditorWindow, AFailedWriteBringsTheEditorBackUnderTheIdItDrew) {
  // A plain file takes the folder's name, so no note can be created under that path and the save
  // has to fail. The folder must be removed first, since a file cannot be written over it.
  fs::remove_all(vault / "Research");
  spit(vault / "Research", "not a folder");
  click(lookup_text("research_log.new"));
  type_at(lookup_text("research_log.field.title"), "Lost");
  click(lookup_text("action.save"));
  // Only the beginning is compared because the rest of the message is the error's own text.
  EXPECT_TRUE(testing::status_text(d.app()).starts_with("Failed to write the note “Lost”: IO error: "))
      << testing::status_text(d.app());
  ASSERT_TRUE(log().draft);
  EXPECT_EQ(log().draft->id, "@Q2@");
  EXPECT_EQ(log().draft->title, "Lost");
  fs::remove(vault / "Research");
  // The plain file had to be removed before a folder could be made under the same name.
  fs::create_directory(vault / "Research");
  d.advance(std::chrono::seconds(7));
  click(lookup_text("action.save"));
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("msg.saved"));
  EXPECT_TRUE(fs::exists(vault / "Research" / "Q2.md"));
  // The draft kept "@Q2@" from the failed save. Drawing a new id on the second try would have
  // written Q3.md.
  EXPECT_FALSE(fs::exists(vault / "Research" / "Q3.md"));
}

}  // namespace
}  // namespace corvane::ui
