// The pieces of the person edit form on their own, drawn through the
// headless simulator: the date readings and their lines, the field looks and
// markers, the place fields, the key stops, the citations, the evidence-gap
// editor, the pick lists and the message constructors.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dates/custom.hpp"
#include "dates/historical.hpp"
#include "edit/draft.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/edit/citations.hpp"
#include "gui/edit/evidence_gap.hpp"
#include "gui/edit/field_messages.hpp"
#include "gui/edit/fields.hpp"
#include "gui/edit/life.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

using Kind = DateInputHint::Kind;

// Base fixture for these tests. The locale and the custom calendar live outside the fixture and
// outlast a test, so both are put back around each one. The helpers pair a simulator with the
// messages it queues: a test builds one element, acts on it, and compares what the app would
// receive.
struct EditFields : ::testing::Test {
  void SetUp() override { set_locale("en"); }
  void TearDown() override {
    // Date readings consult the loaded calendar, so one left behind would change the hints of
    // whichever test runs next.
    set_custom_calendar(std::nullopt);
    set_locale("en");
  }

  // The element that `build` makes, redrawn on every rebuild.
  static std::unique_ptr<tk::testing::Simulator> sim_of(std::function<tk::Element()> build,
                                                        tk::Size window = {520, 1600}) {
    // The builder is kept and run again on rebuild. Tests pass lambdas that capture their locals
    // by reference, so a changed local shows only after a rebuild, and those locals must outlive
    // the simulator.
    return std::make_unique<tk::testing::Simulator>(std::move(build), window);
  }
  static std::vector<Message> click(tk::testing::Simulator& sim, const std::string& text) {
    // Empties the queue first, so the result holds only what this click sent.
    sim.take_messages();
    EXPECT_TRUE(sim.click(text)) << text;
    return testing::app_messages(sim);
  }
  // Types into the input right under the label `label`, as a person does.
  static std::vector<Message> type_under(tk::testing::Simulator& sim, const std::string& label, std::string_view what) {
    sim.take_messages();
    const auto found = sim.find_text(label);
    EXPECT_TRUE(found) << label;
    // EXPECT_TRUE records a failure but carries on, so the empty optional must be caught here
    // before it is dereferenced.
    if (!found) return {};
    // Aims 20 to the right of the label's left edge and 16 below its bottom, which must land
    // inside the input. A change to the field's spacing can make this miss.
    sim.click_at({found->bounds.x + 20, found->bounds.y + found->bounds.height + 16});
    sim.type(what);
    return testing::app_messages(sim);
  }
  // Two months of 30 days and an era that adds 1000, so "AE 3" is year 1003. "Lights" is month 1,
  // day 3. "Odd" names month 5 on purpose, which this calendar lacks, to exercise the fallback to
  // the year.
  static CustomCalendar fixture_calendar() {
    CustomCalendar c;
    c.month = {{"Thaw", 30}, {"Frost", 30}};
    c.era = {{"AE", 1000}};
    c.day = {{"Lights", 1, 3}, {"Odd", 5, 2}};
    return c;
  }
};

TEST_F(EditFields, DateHintsReadCalendarsDisplayFormsAndMissingYears) {
  set_custom_calendar(fixture_calendar());
  struct Case {
    const char* language;
    const char* text;
    Kind kind;
    const char* shown;
  };
  // Worked readings: "1750/51" takes the later year, 1751. The Sunday after Christmas 1582 is 30
  // December Julian, and ten days more give 9 January 1583 Gregorian. The feast written with 1583
  // gets a single date although it falls on 1582-12-26, so the written year picks the calendar,
  // not the resulting one.
  const Case cases[] = {
      {"en", "", Kind::Empty, ""},
      {"en", "   ", Kind::Empty, ""},
      {"en", "1920-03-15", Kind::AsTyped, ""},
      {"en", " 1920-03-15 ", Kind::AsTyped, ""},
      {"en", "Smith", Kind::Unrecognized, "No year found \xE2\x80\x94 saved as typed."},
      // Qualifiers of other languages, shown in the display form.
      {"en", "oko\xC5\x82o 1900", Kind::Interpreted, "\xE2\x86\x92 "},
      {"en", "etwa 1900", Kind::Interpreted, "\xE2\x86\x92 "},
      {"en", "12 III 1750/51", Kind::Interpreted, "= 1751 (new style)"},
      // A feast before 1583 is reckoned in the Julian calendar.
      {"en", "niedziela po Bo\xC5\xBCym Narodzeniu 1582", Kind::Interpreted,
       "= 1582-12-30 (Julian) \xC2\xB7 1583-01-09 (Gregorian)"},
      {"en", "niedziela przed nowym roku 1583", Kind::Interpreted, "= 1582-12-26"},
      {"en", "12 Thaw AE 3", Kind::Interpreted, "= year 1003 \xC2\xB7 Thaw 12"},
      {"en", "Feast of Lights 1203", Kind::Interpreted, "= year 1203 \xC2\xB7 Thaw 3 \xC2\xB7 Lights"},
      {"en", "Thaw 1203", Kind::Interpreted, "= year 1203"},
      {"en", "Odd 1203", Kind::Interpreted, "= year 1203"},  // month 5 of a calendar of 2
  };
  for (const Case& c : cases) {
    // Every row runs in English, including those with Polish and German words, so recognising a
    // qualifier does not depend on the interface language.
    set_locale(c.language);
    const DateInputHint hint = date_input_hint(c.text, &date_text_year);
    EXPECT_EQ(hint.kind, c.kind) << c.text;
    // A row holding just the arrow and a space is a pattern, not a full expected text: only the
    // start of the hint is compared.
    if (std::string_view(c.shown) == "\xE2\x86\x92 ") {
      // A qualifier of the language read, shown in its display form.
      EXPECT_TRUE(hint.text.starts_with(c.shown)) << c.text << " → " << hint.text;
      // Arrow plus unchanged input would mean the qualifier was merely echoed and not translated.
      EXPECT_NE(hint.text, std::string(c.shown) + c.text) << c.text;
    } else {
      EXPECT_EQ(hint.text, c.shown) << c.text;
    }
  }
}

// A numeric date whose month or day no calendar has is one that cannot be
// read (the reader would keep it as words with a year); a real date, a
// range of years, a decimal or either order of day and month is not.
TEST_F(EditFields, ANumericDateThatNamesNoDayCannotBeRead) {
  set_locale("en");
  struct Case {
    const char* text;
    bool marked;
  };
  // Slashed dates pass if either order works: "13/12/1890" is day 13 of month 12 and "12/13/1890"
  // the reverse, but "45/13/1890" fits neither. A qualifier or brackets around a bad date do not
  // hide it, and "1880-1890" must not be taken for a year and a month.
  const Case cases[] = {
      {"1890-13-45", true},  {"1890-00", true},     {"1890-12-32", true},  {"ABT 1890-13", true},
      {"45/13/1890", true},  {"31.13.1890", true},  {"(1890-13-01)", true}, {"1890-12-31", false},
      {"1890-02", false},    {"1880-1890", false},  {"13/12/1890", false}, {"12/13/1890", false},
      {"1.50 m 1890", false}, {"-0044-03-15", false}, {"1890", false},      {"Smith", false},
  };
  const std::string said = lookup_text("hint.date_no_such_day");
  for (const Case& c : cases) {
    const DateInputHint hint = date_input_hint(c.text, &date_text_year);
    // The text is compared because the kind is not enough: "Smith" is Unrecognized too, but with
    // the other message. Comparing two booleans checks both directions, so unmarked rows must not
    // show this line.
    EXPECT_EQ(hint.text == said, c.marked) << c.text << " \u2192 " << hint.text;
    if (c.marked) {
      EXPECT_EQ(hint.kind, Kind::Unrecognized) << c.text;
    }
  }
}

TEST_F(EditFields, JulianReadingsConvertInSixtyFourBitsAndCustomDatesFallBackToTheYear) {
  // The JulianFeast kind is what makes the hint print both calendars; the empty second argument
  // stands for the typed text, which these readings do not need.
  const auto julian = [](std::int32_t y, std::uint8_t m, std::uint8_t d) {
    return calendar_date_hint(CalendarDate{y, m, d, CalendarDate::Kind::JulianFeast}, "").text;
  };
  // The gap between the calendars depends on the date: ten days forward here and in October 1582,
  // but two days back in the year -44.
  EXPECT_EQ(julian(1700, 2, 18), "= 1700-02-18 (Julian) \xC2\xB7 1700-02-28 (Gregorian)");
  EXPECT_EQ(julian(1582, 10, 5), "= 1582-10-05 (Julian) \xC2\xB7 1582-10-15 (Gregorian)");
  EXPECT_EQ(julian(-44, 3, 15), "= -0044-03-15 (Julian) \xC2\xB7 -0044-03-13 (Gregorian)");
  // The year is the largest 32-bit signed value. Its Gregorian counterpart lies some 16 million
  // days, about 44,000 years, later, so that year no longer fits in 32 bits. Only the Julian half
  // is compared.
  EXPECT_TRUE(julian(2147483647, 12, 31).starts_with("= 2147483647-12-31 (Julian)")) << "no overflow near the limit";

  const CalendarDate custom{1203, 1, 12, CalendarDate::Kind::CustomDate};
  set_custom_calendar(std::nullopt);
  EXPECT_EQ(calendar_date_hint(custom, "12 Thaw 1203").text, "= year 1203") << "no calendar loaded";
  // The same date value now gains its month name, so the calendar is looked up when the hint is
  // made and is not stored in the date.
  set_custom_calendar(fixture_calendar());
  EXPECT_EQ(calendar_date_hint(custom, "12 Thaw 1203").text, "= year 1203 \xC2\xB7 Thaw 12");
  EXPECT_EQ(calendar_date_hint(CalendarDate{1203, 1, 0, CalendarDate::Kind::CustomDate}, "Thaw 1203").text,
            "= year 1203")
      << "day 0";
  EXPECT_EQ(calendar_date_hint(CalendarDate{1203, 3, 4, CalendarDate::Kind::CustomDate}, "x").text, "= year 1203")
      << "a month past the calendar's last";
}

TEST_F(EditFields, TheDateFieldShowsItsLineTheWarningLookAndTheMarker) {
  std::string value;
  bool changed = false;
  auto sim = sim_of([&] {
    return form_date_field("Birth date", std::string("hint"), value, changed, &date_text_year,
                           text_message<m::EditBirthDate>());
  });
  // Rebuilds before reading, so each assignment to value or changed below is visible in the next
  // call.
  const auto texts = [&] {
    sim->rebuild();
    return testing::texts_of(*sim);
  };
  // Measured while the marker is empty, to compare with the height once "CHANGED" is drawn.
  const float empty_height = sim->find_text("Birth date")->bounds.height;
  // The third text is the marker's slot, drawn even when blank. The count of three further down
  // relies on it: "CHANGED" fills the slot, so a fourth text could only be a reading line.
  EXPECT_EQ(texts(), (std::vector<std::string>{"Birth date", "\xE2\x93\x98", ""})) << "an empty marker";

  value = "Smith";
  EXPECT_TRUE(testing::has(texts(), "No year found \xE2\x80\x94 saved as typed.")) << "also unchanged";
  value = "1920-03-15";
  changed = true;
  const auto shown = texts();
  EXPECT_TRUE(testing::has(shown, "CHANGED"));
  EXPECT_EQ(shown.size(), 3u) << "no reading line for a date typed in its stored form";
  EXPECT_EQ(sim->find_text("Birth date")->bounds.height, empty_height) << "the marker keeps the row's height";

  // Typing sends the whole new text on every key.
  value.clear();
  changed = false;
  // Plays the part of the app's update step by writing each edit back to value. The second key is
  // therefore added to "1" and sends "18".
  sim->set_update([&](const tk::Message& sent) {
    if (const Message* mine = message_of(sent))
      if (const auto* edit = mine->get_if<m::EditBirthDate>()) value = edit->v0;
  });
  // Draws the cleared value and settles the layout before the input is located by its label's
  // position.
  sim->rebuild();
  const std::vector<Message> sent = type_under(*sim, "Birth date", "18");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], Message(m::EditBirthDate{"1"}));
  EXPECT_EQ(sent[1], Message(m::EditBirthDate{"18"}));
}

TEST_F(EditFields, LooksFollowTheAccentsOfTheThemeAndTheLightWarningIsFixed) {
  const tk::Theme light = tk::Theme::light();
  // Only the three accents differ from the light palette. Any difference from the light theme's
  // looks must therefore come from an accent, which is why the plain input has to match it
  // exactly.
  tk::Palette p = tk::Palette::light();
  p.primary = tk::Color::rgb8(10, 120, 200);
  p.danger = tk::Color::rgb8(200, 10, 10);
  p.warning = tk::Color::rgb8(1, 2, 3);
  const tk::Theme custom = tk::Theme::custom("custom", p);
  const auto rest = tk::Status::Active;
  EXPECT_EQ(form_text_input_style(custom, rest).background.color, form_text_input_style(light, rest).background.color);
  EXPECT_EQ(form_text_input_style(custom, rest).border.color, form_text_input_style(light, rest).border.color);
  EXPECT_EQ(error_text_input_style(custom, rest).border.color, p.danger);
  // The error tint is the danger colour at 6% opacity, and it applies at rest; the focused state
  // below drops it.
  EXPECT_EQ(error_text_input_style(custom, rest).background.color, p.danger.with_alpha(0.06f));
  EXPECT_EQ(error_text_input_style(custom, tk::Status::Focused).background.color,
            form_text_input_style(custom, tk::Status::Focused).background.color)
      << "focused keeps the raised background";
  EXPECT_EQ(accent_text_input_style(custom, rest).border.color, custom.extended().primary.base.color);
  // The accent border is for the resting state only; hovering gives the ordinary input's border.
  EXPECT_EQ(accent_text_input_style(custom, tk::Status::Hovered).border.color,
            form_text_input_style(custom, tk::Status::Hovered).border.color);
  // The custom theme's own warning, rgb 1, 2, 3, is ignored because its palette is a light one.
  // The dark theme does use its palette's warning.
  EXPECT_EQ(*warning_text_color(custom), tk::Color::rgb8(0x8A, 0x5A, 0x17));
  EXPECT_EQ(*warning_text_color(light), tk::Color::rgb8(0x8A, 0x5A, 0x17));
  EXPECT_EQ(*warning_text_color(tk::Theme::dark()), tk::Theme::dark().palette().warning);
  EXPECT_EQ(*success_text_color(custom), p.success);
}

TEST_F(EditFields, PlaceOptionsExistOnlyWhileTheirComboIsOpenAndTheAddButtonSendsEvenEmptyText) {
  const std::vector<std::string> places{"Lublin", "Lipowiec", "Kraków"};
  PersonDraft draft;
  PersonFieldDiff diff;
  // Holds at most one combo id, so opening one place list leaves the other closed.
  std::optional<ComboId> open;
  auto sim = sim_of([&] {
    return tk::element(tk::column(life_section_body(draft, diff, open, places, &date_text_year)));
  });
  EXPECT_FALSE(sim->find_text("Lublin")) << "closed: no options";
  open = combo_id(ComboTag::BirthPlace);
  sim->rebuild();
  ASSERT_TRUE(sim->find_text("Lublin"));
  EXPECT_TRUE(sim->find_text("Kraków"));
  // The option's text does not say which field it belongs to, so its height on the page does: it
  // must sit above the "Death date" label.
  const float lublin_y = sim->find_text("Lublin")->bounds.y;
  EXPECT_LT(lublin_y, sim->find_text("Death date")->bounds.y) << "under the birth place, not the death place";
  std::vector<Message> picked = click(*sim, "Lublin");
  ASSERT_EQ(picked.size(), 1u);
  // A pick arrives wrapped: ComboPick carries the field's own message in a Box, so the receiver
  // can treat the choice as a combo event and still apply the edit inside.
  EXPECT_EQ(picked[0], Message(m::ComboPick{Box<Message>(Message(m::PlacePicked{place_field::BirthPlace{}, "Lublin"}))}));

  open.reset();
  sim->rebuild();
  sim->take_messages();
  // The first "+ place" is the birth place's.
  std::optional<tk::testing::Found> adds;
  // The same label appears on more than one button, so the loop keeps the first match and the
  // click goes by position.
  for (const auto& f : sim->all_texts())
    if (!adds && f.text == lookup_text("place.add_short")) adds = f;
  ASSERT_TRUE(adds);
  sim->click_at({adds->bounds.x + 2, adds->bounds.y + 2});
  const std::vector<Message> sent = testing::app_messages(*sim);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(debug_text(sent[0]), debug_text(m::OpenPlaceEditor{"", place_field::BirthPlace{}}));
}

TEST_F(EditFields, TheDeathKeyStopNeedsSomethingKnownOfTheDeath) {
  struct Case {
    const char* name;
    std::function<void(PersonDraft&)> set;
    bool enabled;
  };
  // One known thing is enough, and the deceased flag counts by itself. A date made of spaces
  // counts as nothing. Each row starts from a fresh draft, so no row helps another.
  const Case cases[] = {
      {"nothing", [](PersonDraft&) {}, false},
      {"deceased alone", [](PersonDraft& d) { d.deceased = true; }, true},
      {"a date of spaces", [](PersonDraft& d) { d.death_date = "   "; }, false},
      {"a date", [](PersonDraft& d) { d.death_date = "1905"; }, true},
      {"a place", [](PersonDraft& d) { d.death_place = "Lublin"; }, true},
      {"a note", [](PersonDraft& d) { d.death_note = "x"; }, true},
      {"a cause", [](PersonDraft& d) { d.death_cause = "fever"; }, true},
      {"a citation", [](PersonDraft& d) { d.death_citations.emplace_back(); }, true},
  };
  const std::string needs = lookup_text("edit.highlight_death_needs");
  for (const Case& c : cases) {
    PersonDraft draft;
    c.set(draft);
    PersonFieldDiff diff;
    auto sim = sim_of([&] {
      return tk::element(tk::column(life_section_body(draft, diff, std::nullopt, {}, &date_text_year)));
    });
    // The rule, the explanatory line and the button are checked against the same flag, so they
    // cannot drift apart unnoticed.
    EXPECT_EQ(death_key_stop_enabled(draft), c.enabled) << c.name;
    EXPECT_EQ(sim->find_text(needs).has_value(), !c.enabled) << c.name;
    // The second key stop is the death's: press it as a person would.
    std::vector<tk::testing::Found> boxes;
    for (const auto& f : sim->all_texts())
      if (f.text == lookup_text("edit.highlight")) boxes.push_back(f);
    // Must stop the test on failure, since boxes[1] is read right after. The first match belongs
    // to the birth.
    ASSERT_EQ(boxes.size(), 2u) << c.name;
    sim->take_messages();
    sim->click_at({boxes[1].bounds.x + boxes[1].bounds.width / 2, boxes[1].bounds.y + boxes[1].bounds.height / 2});
    const std::vector<Message> sent = testing::app_messages(*sim);
    if (c.enabled) {
      ASSERT_EQ(sent.size(), 1u) << c.name;
      // The draft's highlight starts off, so a press asks for true.
      EXPECT_EQ(sent[0], Message(m::EditFactHighlight{fact::Death{}, 0, true})) << c.name;
    } else {
      EXPECT_TRUE(sent.empty()) << c.name << ": a disabled key stop sends nothing";
    }
  }
}

// Adds the inputs of the citation editor as members: the known titles and categories, the
// citations, the gap and the open combo. A test changes them and calls sim() again for a fresh
// drawing.
struct CitationCase : EditFields {
  std::vector<std::string> titles{"Parish book", "Census 1900"};
  std::vector<std::string> categories{"Birth record", "Census"};
  std::vector<SourceCitation> cites;
  std::optional<NoEvidence> gap;
  bool with_gap = true;
  std::optional<ComboId> open;

  static SourceCitation cite(std::string source) {
    SourceCitation c;
    c.target = std::move(source);
    return c;
  }
  std::unique_ptr<tk::testing::Simulator> sim() {
    return sim_of([this] {
      // A null gap pointer means the group has no gap editor at all, while a pointer to an empty
      // optional means a gap is allowed but no reason is given yet.
      return citation_editor(fact::Birth{}, cites, with_gap ? &gap : nullptr, {titles, categories}, open);
    });
  }
};

TEST_F(CitationCase, TheSourceTestDecidesWhatFollowsACitation) {
  const std::string existing = lookup_text("cite.links_existing");
  const std::string category = lookup_text("sources.field.category");
  struct Case {
    const char* source;
    bool note;
    bool category_field;
  };
  // Matching trims the source but respects case: "  Parish book " links to the known title, while
  // "parish book" is a new source and gets the category field. Blank text gets neither.
  const Case cases[] = {
      {"", false, false},
      {"   ", false, false},
      {"  Parish book ", true, false},
      {"parish book", false, true},
      {"A new register", false, true},
  };
  for (const Case& c : cases) {
    cites = {cite(c.source)};
    auto s = sim();
    EXPECT_EQ(s->find_text(existing).has_value(), c.note) << '"' << c.source << '"';
    EXPECT_EQ(s->find_text(category).has_value(), c.category_field) << '"' << c.source << '"';
  }
}

TEST_F(CitationCase, GapEditorShowsForAFactWithoutCitationsOrWithAReason) {
  const std::string no_proof = lookup_text("evidence_gap.label");
  cites.clear();
  EXPECT_TRUE(sim()->find_text(no_proof)) << "no citations";
  cites = {cite("Parish book")};
  EXPECT_FALSE(sim()->find_text(no_proof)) << "cited, no reason";
  gap = NoEvidence{std::nullopt, SearchOutcome::Destroyed};
  auto s = sim();
  EXPECT_TRUE(s->find_text(no_proof)) << "cited, with a reason";
  EXPECT_TRUE(s->find_text(lookup_text("evidence_gap.destroyed")));
  EXPECT_TRUE(s->find_text(lookup_text("evidence_gap.note_placeholder"))) << "the note input, empty";
  // The gap still holds Destroyed and the citations are emptied next, so both grounds for showing
  // the editor are met; only the null pointer hides it.
  with_gap = false;
  cites.clear();
  auto person = sim();
  EXPECT_FALSE(person->find_text(no_proof)) << "the person-level group has no gap";
  EXPECT_EQ(click(*person, lookup_text("sources.add_cite")), (std::vector<Message>{m::AddCitation{fact::Birth{}, 0}}));
}

TEST_F(CitationCase, CertaintyOrderAndNoneAndGapOrder) {
  cites = {cite("Parish book")};
  auto s = sim();
  // The first argument names the value now shown, the second the option to choose. An unset
  // certainty shows as the "none" entry.
  ASSERT_TRUE(s->select(lookup_text("certainty.none"), lookup_text("certainty.primary")));
  std::vector<Message> sent = testing::app_messages(*s);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], Message(m::EditCitationCertainty{fact::Birth{}, 0, 0, Certainty::Primary}));

  cites[0].certainty = Certainty::Questionable;
  s = sim();
  ASSERT_TRUE(s->select(lookup_text("certainty.questionable"), lookup_text("certainty.none")));
  sent = testing::app_messages(*s);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], Message(m::EditCitationCertainty{fact::Birth{}, 0, 0, std::nullopt})) << "none is no certainty";

  // Without citations the gap editor appears, and an unset gap shows as "unexplained".
  cites.clear();
  s = sim();
  ASSERT_TRUE(s->select(lookup_text("evidence_gap.unexplained"), lookup_text("evidence_gap.searched_nothing")));
  sent = testing::app_messages(*s);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], Message(m::EditFactGap{fact::Birth{}, 0, SearchOutcome::SearchedNothing}));
}

TEST_F(CitationCase, CombosComputeOptionsOnlyWhenOpenAndEachCitationKeepsItsIndex) {
  // Two identical citations, so nothing but the index can tell their combos and messages apart.
  cites = {cite("Par"), cite("Par")};
  auto s = sim();
  EXPECT_FALSE(s->find_text("Parish book")) << "no combo open";
  open = citation_combo_id(ComboTag::CitationSource, fact::Birth{}, 1);
  s = sim();
  const auto options = testing::texts_of(*s);
  EXPECT_EQ(std::count(options.begin(), options.end(), "Parish book"), 1) << "only the second citation's list";
  std::vector<Message> sent = click(*s, "Parish book");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0],
            Message(m::ComboPick{Box<Message>(Message(m::EditCitationSource{fact::Birth{}, 0, 1, "Parish book"}))}));

  // The category combo of a new source ends with the vocabulary entries.
  cites = {cite("A new register")};
  // The trimmed text differs from the known "Census" only in case, and adding it is still offered.
  cites[0].new_category = " census ";
  open = citation_combo_id(ComboTag::CitationCategory, fact::Birth{}, 0);
  s = sim();
  // The literal is split after \x9C because the "c" of "census" is a hex digit and would otherwise
  // be read as part of the escape.
  EXPECT_TRUE(s->find_text("+ Add \xE2\x80\x9C" "census\xE2\x80\x9D\xE2\x80\xA6")) << "other case, trimmed";
  EXPECT_TRUE(s->find_text(lookup_text("vocab.manage")));

  // Two citations of one fact differ only in the citation index.
  EXPECT_NE(citation_text_message<m::EditCitationPage>(fact::Birth{}, 0)("3"),
            citation_text_message<m::EditCitationPage>(fact::Birth{}, 1)("3"));
  // The row number in the message comes from the fact itself: Event{4} gives 4, followed by the
  // citation index 1.
  EXPECT_EQ(citation_text_message<m::EditCitationPage>(fact::Event{4}, 1)("3"),
            Message(m::EditCitationPage{fact::Event{4}, 4, 1, "3"}));
}

TEST_F(EditFields, ConstructorsCaptureTheirRowAndSendTheWholeText) {
  EXPECT_EQ(row_text_message<m::EditTag>(2)("emigrant"), Message(m::EditTag{2, "emigrant"}));
  EXPECT_EQ(text_message<m::EditGiven>()(""), Message(m::EditGiven{""}));
  // A couple event sends its second number, 3, as the row. Wedding{2} below sends row 0, its
  // number staying inside the fact, so the row is not simply the fact's first number.
  EXPECT_EQ(fact_highlight_message(fact::CoupleEvent{1, 3})(true),
            Message(m::EditFactHighlight{fact::CoupleEvent{1, 3}, 3, true}));
  EXPECT_EQ(fact_text_message<m::EditFactGapNote>(fact::Wedding{2})("lost"),
            Message(m::EditFactGapNote{fact::Wedding{2}, 0, "lost"}));
}

}  // namespace
}  // namespace corvane::ui
