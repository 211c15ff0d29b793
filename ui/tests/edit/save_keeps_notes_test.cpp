// What a save of the person form leaves in the notes, driven on the drawn
// form: the example vault copied into a scratch git repository with
// autocommit on, the inspector's Edit pressed, clicks and keys on the form.
// A save writes only the notes whose content changes, in the order their
// lists already had; a second fact of a kind is refused by name; after a
// refusal the form takes the note as it stands on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/vault.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/state/refresh.hpp"
#include "history/git_vault.hpp"
#include "i18n/locale.hpp"
#include "importer/import_file.hpp"
#include "notes/changed_note.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault_ops/vault_ops_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

std::string swapped_in(std::string text, std::string_view first, std::string_view second) {
  const std::size_t a = text.find(first), b = text.find(second);
  EXPECT_NE(a, std::string::npos) << first;
  EXPECT_NE(b, std::string::npos) << second;
  EXPECT_EQ(a + first.size(), b) << "the two parts lie one after the other";
  text.replace(a, first.size() + second.size(), std::string(second) + std::string(first));
  return text;
}

std::string all_replaced(std::string text, std::string_view from, std::string_view to) {
  return corvane::testing::replaced_all(std::move(text), from, to);
}

struct SaveKeepsNotes : ::testing::Test {
  fs::path vault;
  // Called before the first commit: the notes as another program wrote them.
  std::function<void(const fs::path&)> shape;
  std::unique_ptr<testing::Driver> d;

  void open() {
    d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      vault = home.root() / "Example";
      fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
      if (shape) shape(vault);
      testing::commit_all(vault, "first");
      home.write_settings(fmt::format(
          "update_check = false\nautocommit = true\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
          vault.string()));
    });
    d->start();
    ASSERT_TRUE(d->app().vault_open());
  }
  VaultWorkspace& ws() { return *d->app().workspace(); }
  EditState& state() { return ws().edit_states.at(*ws().edited_person); }
  std::string status() const { return testing::status_text(d->app()); }
  std::string note(const fs::path& rel) { return slurp(vault / rel); }
  std::size_t commits() { return testing::commits_of(vault).size(); }
  std::string last_commit_files() {
    return vault_ops_testing::git_in(vault, {"show", "--name-only", "--format=", "HEAD"});
  }
  tk::testing::Simulator& edit(const std::string& id) {
    ws().selected_person = id;
    d->send(m::BeginEdit{});
    d->advance(std::chrono::milliseconds(1000));
    return d->view({1280, 8000});
  }
  static void click(tk::testing::Simulator& sim, const std::string& text) { ASSERT_TRUE(sim.click(text)) << text; }
  // I1's form with a nickname typed; its note then deleted outside, and
  // the watcher's word of it read in.
  tk::testing::Simulator* type_a_nickname_then_delete_the_note_outside() {
    tk::testing::Simulator* sim = &edit("@I1@");
    click(*sim, lookup_text("section.identity"));
    sim = &d->view({1280, 4000});
    type_under(*sim, lookup_text("field.nickname"), "Wojtek");
    fs::remove(vault / "Persons/I1.md");
    d->send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(
        TreeEventBatch{std::vector<TreeEvent>{WatchRemoved{"Persons/I1.md"}}})});
    d->advance(std::chrono::seconds(2));
    return sim;
  }
  static void type_under(tk::testing::Simulator& sim, const std::string& label, std::string_view what) {
    const auto found = sim.find_text(label);
    ASSERT_TRUE(found) << label;
    sim.click_at({found->bounds.x + 20, found->bounds.y + found->bounds.height + 16});
    sim.tap_key(tk::NamedKey::End);
    sim.type(what);
  }
  static void save_by_keys(tk::testing::Simulator& sim) { sim.tap_char("s", tk::Modifiers{tk::Modifiers::kControl}); }
  // The drawn text `label` nearest above `below`: the field of the card
  // just over a button.
  static std::optional<tk::testing::Found> last_above(tk::testing::Simulator& sim, const std::string& label,
                                                      const tk::testing::Found& below) {
    std::optional<tk::testing::Found> best;
    for (const auto& found : sim.all_texts())
      if (found.text == label && found.bounds.y < below.bounds.y && (!best || found.bounds.y > best->bounds.y))
        best = found;
    return best;
  }
  static void type_into(tk::testing::Simulator& sim, const tk::testing::Found& label, std::string_view what) {
    sim.click_at({label.bounds.x + 20, label.bounds.y + label.bounds.height + 16});
    sim.tap_key(tk::NamedKey::End);
    sim.type(what);
  }
  // The watcher hands the window the file another editor wrote.
  void read_in(const fs::path& rel) {
    const fs::path file = vault / rel;
    auto read = read_changed_note(file);
    ASSERT_TRUE(read && *read) << rel;
    std::vector<TreeEvent> events{WatchUpdated{*read, rel.stem().string(), rel.generic_string(), fs::last_write_time(file)}};
    d->send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(TreeEventBatch{std::move(events)})});
  }
  // The form of the example's I1, S1 or Q1 opened by its Edit.
  enum class Form { Person, Source, Research };
  static fs::path form_note(Form form) {
    return form == Form::Person ? "Persons/I1.md" : form == Form::Source ? "Sources/S1.md" : "Research/Q1.md";
  }
  tk::testing::Simulator& open_form(Form form) {
    if (form == Form::Person) {
      tk::testing::Simulator& sim = edit("@I1@");
      click(sim, lookup_text("section.identity"));
      return d->view({1280, 4000});
    }
    d->send(m::TogglePanel{form == Form::Source ? PanelId::Sources : PanelId::ResearchLog});
    d->advance(std::chrono::milliseconds(1000));
    tk::testing::Simulator* sim = &d->view({1280, 4000});
    if (form == Form::Source) d->send(m::ViewSource{"@S1@"});
    else click(*sim, "Zofia's birth parents");
    sim = &d->view({1280, 4000});
    click(*sim, lookup_text("action.edit"));
    return d->view({1280, 4000});
  }
  bool form_open(Form form) {
    return form == Form::Person ? ws().edited_person.has_value()
           : form == Form::Source ? ws().sources.draft.has_value()
                                  : ws().research_log.draft.has_value();
  }
  // "+ Add a fact of the couple" under the first union, then its kind and
  // date typed into the new card.
  void add_couple_fact(tk::testing::Simulator& sim, std::string_view kind, std::string_view date) {
    auto add = sim.find_text(lookup_text("action.add_couple_event"));
    ASSERT_TRUE(add);
    sim.click_at({add->bounds.x + 4, add->bounds.y + add->bounds.height / 2});
    sim.rebuild();
    add = sim.find_text(lookup_text("action.add_couple_event"));
    ASSERT_TRUE(add);
    auto kind_label = last_above(sim, lookup_text("label.kind"), *add);
    ASSERT_TRUE(kind_label);
    type_into(sim, *kind_label, kind);
    sim.tap_key(tk::NamedKey::Escape);
    sim.rebuild();
    add = sim.find_text(lookup_text("action.add_couple_event"));
    auto date_label = last_above(sim, lookup_text("label.date"), *add);
    ASSERT_TRUE(date_label);
    type_into(sim, *date_label, date);
  }
};

// Marianna's note lists her mother first and her later husband first, as
// an importer may have written it.
void mother_first_and_later_husband_first(const fs::path& vault) {
  const fs::path file = vault / "Persons" / "I6.md";
  std::string text = slurp(file);
  text = swapped_in(text, "- '[[I1|Wojciech Wrona]]'\n", "- '[[I2|Katarzyna Wrona]]'\n");
  const std::size_t first = text.find("- spouse: '[[I10|"), second = text.find("- spouse: '[[I9|");
  const std::size_t end = text.find("parent_unions:");
  text = swapped_in(text, text.substr(first, second - first), text.substr(second, end - second));
  spit(file, text);
}

TEST_F(SaveKeepsNotes, ASaveWithoutAChangeWritesNothingAndCommitsNothing) {
  shape = mother_first_and_later_husband_first;
  open();
  const std::string before = note("Persons/I6.md");
  ASSERT_LT(before.find("I2|Katarzyna"), before.find("I1|Wojciech"));
  ASSERT_LT(before.find("spouse: '[[I9|"), before.find("spouse: '[[I10|"));
  const std::size_t held = commits();

  tk::testing::Simulator& sim = edit("@I6@");
  save_by_keys(sim);
  EXPECT_EQ(status(), lookup_text("msg.nothing_to_save")) << "no save is reported that did not happen";
  EXPECT_EQ(note("Persons/I6.md"), before) << "the lists keep the note's own order";
  EXPECT_EQ(commits(), held) << last_commit_files();
}

// Renaming Jan rewrites the notes that link him, each only where it links
// him: his wife's note keeps its own parents in its own order.
TEST_F(SaveKeepsNotes, ARenameRewritesOnlyTheLinksToTheRenamedPerson) {
  shape = [](const fs::path& v) {
    const fs::path file = v / "Persons" / "I8.md";
    spit(file, swapped_in(slurp(file), "- '[[I3|Jakub Lis]]'\n", "- '[[I4|Rozalia Lis]]'\n"));
    mother_first_and_later_husband_first(v);
  };
  open();
  const std::string wife = note("Persons/I8.md"), sister = note("Persons/I6.md");
  tk::testing::Simulator& sim = edit("@I5@");
  click(sim, lookup_text("section.identity"));
  type_under(sim, lookup_text("field.given_name"), "ek");
  ASSERT_EQ(state().draft.given, "Janek");
  save_by_keys(sim);

  EXPECT_EQ(status(), "Saved.");
  EXPECT_EQ(note("Persons/I8.md"), all_replaced(wife, "[[I5|Jan Wrona]]", "[[I5|Janek Wrona]]"));
  EXPECT_EQ(note("Persons/I6.md"), sister) << "a sister's note does not link him";
  const std::string files = last_commit_files();
  EXPECT_EQ(files.find("Persons/I6.md"), std::string::npos) << files;
  EXPECT_NE(files.find("Persons/I8.md"), std::string::npos) << files;
}

// A second fact of a kind the union already has, its kind typed, is
// refused as two new ones are, instead of the save keeping only one.
TEST_F(SaveKeepsNotes, ASecondCoupleFactOfAStoredKindIsNeverDropped) {
  open();
  tk::testing::Simulator* sim = &edit("@I1@");
  click(*sim, lookup_text("section.family"));
  add_couple_fact(*sim, "Engagement", "1855");
  ASSERT_EQ(state().draft.unions[0].event_rows.back().date, "1855");
  save_by_keys(*sim);
  ASSERT_EQ(status(), "Saved.");
  ASSERT_NE(note("Persons/I1.md").find("kind: engagement"), std::string::npos) << note("Persons/I1.md");
  const std::string once = note("Persons/I1.md");

  d->advance(std::chrono::seconds(7));
  sim = &edit("@I1@");
  click(*sim, lookup_text("section.family"));
  add_couple_fact(*sim, "Engagement", "1856");
  save_by_keys(*sim);
  const std::string after = note("Persons/I1.md");
  EXPECT_NE(status().find("“Engagement” is entered twice for this union"), std::string::npos) << status();
  EXPECT_TRUE(d->app().status && d->app().status->is_error());
  EXPECT_EQ(after, once) << "a refused save writes nothing";
  EXPECT_TRUE(ws().edited_person) << "the form stays";
}

// Wojciech's note is changed in another editor while his form is open.
void change_outside(const fs::path& file, std::string_view died) {
  std::string text = all_replaced(slurp(file), "died: 1905-11-02", std::string("died: ") + std::string(died));
  text += "A line typed in another editor.\n";
  spit(file, text);
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
}

TEST_F(SaveKeepsNotes, AfterARefusalTheFormTakesTheFileAndTheNextSaveKeepsTheOutsideChange) {
  open();
  tk::testing::Simulator* sim = &edit("@I1@");
  click(*sim, lookup_text("section.identity"));
  type_under(*sim, lookup_text("field.nickname"), "Wojtek");
  const fs::path file = vault / "Persons" / "I1.md";
  change_outside(file, "1906-01-01");
  const std::string outside = note("Persons/I1.md");
  save_by_keys(*sim);

  EXPECT_EQ(note("Persons/I1.md"), outside) << "the refused save writes nothing";
  EXPECT_TRUE(d->app().status && d->app().status->is_error());
  ASSERT_EQ(ws().edited_person, "@I1@");
  EXPECT_EQ(state().draft.death_date, "1906-01-01") << "the form shows the file's date";
  EXPECT_EQ(state().draft.nickname, "Wojtek") << "and keeps what was typed";
  EXPECT_NE(state().draft.notes.find("A line typed in another editor."), std::string::npos);
  EXPECT_EQ(status().find("died"), std::string::npos) << "no field changed both ways: " << status();

  d->advance(std::chrono::seconds(7));
  sim = &d->view({1280, 8000});
  save_by_keys(*sim);
  EXPECT_EQ(status(), "Saved.");
  const std::string written = note("Persons/I1.md");
  EXPECT_EQ(written, all_replaced(outside, "married_name: Wrona\n", "married_name: Wrona\nnickname: Wojtek\n"))
      << "the typed field is written, nothing else changes";
}

TEST_F(SaveKeepsNotes, AFieldChangedBothInTheFormAndOutsideIsNamedWithTheFilesValue) {
  open();
  tk::testing::Simulator* sim = &edit("@I1@");
  click(*sim, lookup_text("section.life"));
  type_under(*sim, lookup_text("field.death_date"), "");
  sim->tap_key(tk::NamedKey::Backspace);
  sim->type("3");
  ASSERT_EQ(state().draft.death_date, "1905-11-03");
  change_outside(vault / "Persons" / "I1.md", "1906-01-01");
  const std::string outside = note("Persons/I1.md");
  save_by_keys(*sim);

  EXPECT_EQ(note("Persons/I1.md"), outside);
  EXPECT_NE(status().find("died (in the file: 1906-01-01)"), std::string::npos) << status();
  EXPECT_TRUE(d->app().status && d->app().status->is_error());
  EXPECT_EQ(state().draft.death_date, "1905-11-03") << "the form keeps what the user typed, for the user to decide";
  EXPECT_EQ(state().baseline.death_date, "1906-01-01") << "and marks it changed against the file";
  EXPECT_NE(state().draft.notes.find("A line typed in another editor."), std::string::npos);
}

// One edit of a note's text, as another editor makes it.
struct TextEdit {
  const char* what;
  std::string_view from;
  std::string_view to;  // with `from` empty: a line added to the body
};

std::string edited(std::string text, const TextEdit& e) {
  if (e.from.empty()) return text + std::string(e.to);
  const std::size_t at = text.find(e.from);
  EXPECT_NE(at, std::string::npos) << e.what;
  if (at != std::string::npos) text.replace(at, e.from.size(), e.to);
  return text;
}

// What the user types into a form, and the line it adds or changes.
struct FormEdit {
  const char* what;
  const char* label;  // the field's label key
  std::string_view typed;
  TextEdit written;  // how the saved note differs from the one on disk
  std::string_view added_line = {};  // instead: the one line the save adds, wherever the writer puts it
};

// Any field of the note changed outside while the form is open, any field
// typed in the form: the first save is refused and writes nothing, the
// second writes the typed field into the note as it stands on disk,
// byte for byte otherwise. Rounds drawn from a fixed seed.
TEST_F(SaveKeepsNotes, ARandomOutsideEditBetweenOpeningAndSavingSurvivesAndOnlyTheTypedFieldIsAdded) {
  const TextEdit person_outside[] = {
      {"death date", "died: 1905-11-02", "died: 1906-01-01"},
      {"birth date", "born: 1840-04-23", "born: 1840-04-24"},
      {"birth citation page", "  page: '8'", "  page: '9'"},
      {"body line", "", "A line typed in another editor.\n"},
      {"sex", "sex: male", "sex: unknown"},
      {"death place", "deathplace: '[[L1|Lipowiec]]'", "deathplace: '[[L2|Dębnica]]'"},
      {"body rewritten", "Wojciech ran the mill", "Wojciech kept the mill"},
  };
  const FormEdit person_typed[] = {
      {"nickname", "field.nickname", "Wojtek", {"", "married_name: Wrona\n", "married_name: Wrona\nnickname: Wojtek\n"}},
      {"birth surname", "field.maiden_name", "Nowak", {"", "given: Wojciech\n", "given: Wojciech\nmaiden_name: Nowak\n"}},
  };
  const TextEdit source_outside[] = {
      {"repository", "repository: Diocesan archive", "repository: Diocesan archive of Tarnów"},
      {"abbreviation", "abbreviation: PR Lipowiec", "abbreviation: PR Lip."},
      {"body line", "", "A line typed in another editor.\n"},
      {"body rewritten", "A fictional register", "An invented register"},
  };
  const FormEdit source_typed[] = {
      {"call number", "sources.field.call_number", "/7", {"", "call_number: AD 14/3", "call_number: AD 14/3/7"}},
  };
  const TextEdit research_outside[] = {
      {"status", "status: open", "status: solved"},
      {"question", "Who were the birth parents", "Who were the parents"},
      {"log step", "Asked the parish office", "Wrote to the parish office"},
      {"body line", "", "A line typed in another editor.\n"},
  };
  const FormEdit research_typed[] = {
      {"conclusion", "research_log.field.conclusion", "Not yet known", {}, "conclusion: Not yet known\n"},
  };
  std::mt19937 draw(20261228);
  for (int round = 0; round < 15; ++round) {
    enum { Person, Source, Research } const kind = round % 3 == 0 ? Person : round % 3 == 1 ? Source : Research;
    const auto pick = [&](const auto& table) -> const auto& { return table[draw() % std::size(table)]; };
    const TextEdit& outside_edit = kind == Person   ? pick(person_outside)
                                   : kind == Source ? pick(source_outside)
                                                    : pick(research_outside);
    const FormEdit& typed = kind == Person ? pick(person_typed) : kind == Source ? pick(source_typed) : pick(research_typed);
    SCOPED_TRACE(fmt::format("round {}: {} outside, {} typed", round, outside_edit.what, typed.what));
    d.reset();
    open();
    const fs::path file = vault / (kind == Person ? "Persons/I1.md" : kind == Source ? "Sources/S1.md" : "Research/Q1.md");
    const bool person = kind == Person;
    tk::testing::Simulator* sim = nullptr;
    if (person) {
      sim = &edit("@I1@");
      click(*sim, lookup_text("section.identity"));
    } else {
      d->send(m::TogglePanel{kind == Source ? PanelId::Sources : PanelId::ResearchLog});
      d->advance(std::chrono::milliseconds(1000));
      sim = &d->view({1280, 4000});
      if (kind == Source) d->send(m::ViewSource{"@S1@"});
      else click(*sim, "Zofia's birth parents");
      sim = &d->view({1280, 4000});
      click(*sim, lookup_text("action.edit"));
      sim = &d->view({1280, 4000});
    }
    type_under(*sim, lookup_text(typed.label), typed.typed);
    const std::string outside = edited(slurp(file), outside_edit);
    spit(file, outside);
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));

    if (person) save_by_keys(*sim);
    else click(*sim, lookup_text("action.save"));
    EXPECT_EQ(slurp(file), outside) << "the refused save writes nothing";
    EXPECT_TRUE(d->app().status && d->app().status->is_error()) << status();

    d->advance(std::chrono::seconds(7));
    sim = &d->view({1280, 4000});
    if (person) save_by_keys(*sim);
    else click(*sim, lookup_text("action.save"));
    EXPECT_EQ(status(), "Saved.");
    const std::string written = slurp(file);
    if (typed.added_line.empty()) {
      EXPECT_EQ(written, edited(outside, typed.written));
    } else {
      const std::size_t at = written.find(typed.added_line);
      ASSERT_NE(at, std::string::npos) << written;
      EXPECT_EQ(std::string(written).erase(at, typed.added_line.size()), outside);
    }
  }
}

// Another editor changes the note while its form is open and the window
// reads the change in (the graph now holds the file's record and stamp):
// the form's save is still refused, since the form was filled from the
// note as it was; the second save writes the typed field into the file as
// it now stands.
TEST_F(SaveKeepsNotes, AnOutsideEditReadInWhileAFormIsOpenIsNeitherOverwrittenNorLost) {
  struct Case {
    Form form;
    const char* label;
    std::string_view typed;
    TextEdit outside;
    std::string_view written;  // a line of the second save's note
  };
  const Case cases[] = {
      {Form::Person, "field.nickname", "Wojtek", {"death date", "died: 1905-11-02", "died: 1906-01-01"}, "nickname: Wojtek\n"},
      {Form::Source, "sources.field.call_number", "/7", {"author", "repository: Diocesan archive", "repository: Diocesan archive of Tarnów"},
       "call_number: AD 14/3/7\n"},
      {Form::Research, "research_log.field.question", " Q?", {"status", "status: open", "status: solved"},
       "question: Who were the birth parents of Zofia Baran (born Nowicka)? Q?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(form_note(c.form).string());
    d.reset();
    open();
    const fs::path rel = form_note(c.form);
    tk::testing::Simulator* sim = &open_form(c.form);
    type_under(*sim, lookup_text(c.label), c.typed);
    const std::string outside = edited(note(rel), c.outside) + "A line typed in another editor.\n";
    spit(vault / rel, outside);
    fs::last_write_time(vault / rel, fs::last_write_time(vault / rel) + std::chrono::seconds(5));
    read_in(rel);

    sim = &d->view({1280, 4000});
    save_by_keys(*sim);
    EXPECT_EQ(note(rel), outside) << "the refused save writes nothing";
    EXPECT_TRUE(d->app().status && d->app().status->is_error()) << status();
    EXPECT_NE(status().find("changed on disk"), std::string::npos) << status();
    EXPECT_TRUE(form_open(c.form)) << "the form stays with what was typed";

    d->advance(std::chrono::seconds(7));
    sim = &d->view({1280, 4000});
    save_by_keys(*sim);
    EXPECT_EQ(status(), "Saved.");
    const std::string written = note(rel);
    EXPECT_NE(written.find(c.written), std::string::npos) << written;
    EXPECT_NE(written.find(c.outside.to), std::string::npos) << "the outside change stays: " << written;
    EXPECT_NE(written.find("A line typed in another editor."), std::string::npos) << written;
  }
}

// Save with nothing typed after an outside edit was read in: nothing to
// write, so nothing is written and nothing is reported as a failure.
TEST_F(SaveKeepsNotes, ASaveWithNothingTypedAfterAnOutsideEditWritesNothingAndSaysNoFailure) {
  for (const Form form : {Form::Person, Form::Source, Form::Research}) {
    SCOPED_TRACE(form_note(form).string());
    d.reset();
    open();
    const fs::path rel = form_note(form);
    tk::testing::Simulator* sim = &open_form(form);
    const std::string outside = note(rel) + "A line typed in another editor.\n";
    spit(vault / rel, outside);
    fs::last_write_time(vault / rel, fs::last_write_time(vault / rel) + std::chrono::seconds(5));
    read_in(rel);

    sim = &d->view({1280, 4000});
    save_by_keys(*sim);
    EXPECT_EQ(note(rel), outside);
    EXPECT_FALSE(d->app().status && d->app().status->is_error()) << status();
    EXPECT_EQ(status(), lookup_text("msg.nothing_to_save"));
    EXPECT_FALSE(form_open(form)) << "the form closes as after a save";
  }
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// The wedding's date corrected in one partner's note while the window is
// open: the partners' notes now disagree on it. A save of either partner
// writes what was typed and leaves the wedding as each note has it: one
// wedding each, the corrected date where it was corrected.
TEST_F(SaveKeepsNotes, AWeddingDateCorrectedOutsideInOnePartnersNoteIsNotWrittenBackNorDoubled) {
  open();
  const fs::path rel = "Persons/I1.md";
  const std::string outside = all_replaced(note(rel), "    date: 1862-10-12", "    date: 1863-01-01");
  spit(vault / rel, outside);
  fs::last_write_time(vault / rel, fs::last_write_time(vault / rel) + std::chrono::seconds(5));
  read_in(rel);
  d->advance(std::chrono::seconds(2));
  const std::string wife = note("Persons/I2.md");

  for (const char* id : {"@I1@", "@I2@"}) {
    SCOPED_TRACE(id);
    tk::testing::Simulator* sim = &edit(id);
    click(*sim, lookup_text("section.identity"));
    sim = &d->view({1280, 4000});
    type_under(*sim, lookup_text("field.nickname"), "X");
    save_by_keys(*sim);
    d->advance(std::chrono::seconds(7));
    if (ws().edited_person) {  // refused once: the second save writes
      sim = &d->view({1280, 4000});
      save_by_keys(*sim);
      d->advance(std::chrono::seconds(7));
    }
    EXPECT_FALSE(ws().edited_person) << status();
  }
  const std::string husband_now = note(rel), wife_now = note("Persons/I2.md");
  EXPECT_EQ(husband_now, all_replaced(outside, "married_name: Wrona\n", "married_name: Wrona\nnickname: X\n"));
  EXPECT_EQ(wife_now, all_replaced(wife, "married_name: Wrona\n", "married_name: Wrona\nnickname: X\n"));
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// The edited person's note is deleted outside while the form holds typing:
// the form stays with what was typed and says that the note is gone; Save
// writes the note again, Cancel lets it go.
TEST_F(SaveKeepsNotes, ANoteDeletedOutsideWhileItsFormHoldsTypingKeepsTheForm) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "saved" : "cancelled");
    d.reset();
    open();
    tk::testing::Simulator* sim = type_a_nickname_then_delete_the_note_outside();

    ASSERT_EQ(ws().edited_person, "@I1@") << "the form stays";
    EXPECT_EQ(state().draft.nickname, "Wojtek");
    EXPECT_NE(status().find("Wojciech Wrona"), std::string::npos) << status();
    EXPECT_NE(status().find("deleted"), std::string::npos) << status();
    sim = &d->view({1280, 4000});
    if (save) {
      d->advance(std::chrono::seconds(7));  // the line has been read
      sim = &d->view({1280, 4000});
      save_by_keys(*sim);
      d->advance(std::chrono::seconds(2));
      EXPECT_EQ(status(), "Saved.");
      ASSERT_TRUE(fs::exists(vault / "Persons/I1.md"));
      const std::string written = note("Persons/I1.md");
      EXPECT_NE(written.find("nickname: Wojtek"), std::string::npos) << written;
      EXPECT_NE(written.find("given: Wojciech"), std::string::npos) << written;
    } else {
      ASSERT_TRUE(sim->click(lookup_text("action.cancel")));
      d->advance(std::chrono::seconds(1));
      sim = &d->view({1280, 4000});
      // Cancel of a form with typing asks first; the discard is confirmed.
      if (ws().edited_person) {
        ASSERT_TRUE(sim->click(lookup_text("confirm.yes")));
      }
      d->advance(std::chrono::seconds(1));
      EXPECT_FALSE(ws().edited_person);
      EXPECT_FALSE(fs::exists(vault / "Persons/I1.md"));
    }
  }
}

// A person without a name is told of in words when the note goes, not by
// the id the note carried.
TEST_F(SaveKeepsNotes, ANamelessPersonsNoteDeletedOutsideIsToldOfInWords) {
  shape = [](const fs::path& v) {
    std::string text = slurp(v / "Persons/I1.md");
    for (std::string_view line : {"aliases:\n- Wojciech Wrona\n", "given: Wojciech\n", "married_name: Wrona\n"})
      text = all_replaced(std::move(text), line, "");
    spit(v / "Persons/I1.md", text);
  };
  open();
  type_a_nickname_then_delete_the_note_outside();

  ASSERT_EQ(ws().edited_person, "@I1@") << "the form stays";
  EXPECT_EQ(state().draft.nickname, "Wojtek");
  EXPECT_EQ(status(), lookup_text("edit.note_deleted_outside_unnamed"));
  EXPECT_EQ(status().find("I1"), std::string::npos) << status();
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// Another editor corrects the wedding date, the date of death and a body
// line of the open person's note, and the window has not read the change
// in: the save is refused, and the repeated save writes what was typed
// into the note as it now stands, every outside change kept.
TEST_F(SaveKeepsNotes, ARefusedSaveRepeatedKeepsAnOutsideWeddingDateAndTheOtherChanges) {
  open();
  const fs::path rel = "Persons/I1.md";
  tk::testing::Simulator* sim = &edit("@I1@");
  click(*sim, lookup_text("section.identity"));
  sim = &d->view({1280, 4000});
  type_under(*sim, lookup_text("field.nickname"), "Wojtek");
  std::string outside = all_replaced(note(rel), "    date: 1862-10-12", "    date: 1863-01-01");
  outside = all_replaced(outside, "died: 1905-11-02", "died: 1905-11-03") + "A line typed in another editor.\n";
  spit(vault / rel, outside);
  fs::last_write_time(vault / rel, fs::last_write_time(vault / rel) + std::chrono::seconds(5));
  const std::string wife = note("Persons/I2.md");

  save_by_keys(*sim);
  EXPECT_EQ(note(rel), outside) << "the refused save writes nothing";
  EXPECT_TRUE(d->app().status && d->app().status->is_error()) << status();
  d->advance(std::chrono::seconds(7));
  ASSERT_EQ(ws().edited_person, "@I1@");
  sim = &d->view({1280, 4000});
  save_by_keys(*sim);
  d->advance(std::chrono::seconds(2));
  EXPECT_EQ(status(), "Saved. · The union of Wojciech Wrona + Katarzyna Wrona was left as each partner’s note has it: "
                      "the two notes disagree");
  EXPECT_EQ(note(rel), all_replaced(outside, "married_name: Wrona\n", "married_name: Wrona\nnickname: Wojtek\n"));
  EXPECT_EQ(note("Persons/I2.md"), wife) << "the wife's note keeps its own date";
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// A field changed both in the form and in the file is marked on the field
// itself, and its section is opened even when the user had closed it.
TEST_F(SaveKeepsNotes, AFieldChangedBothWaysIsMarkedOnTheFieldInAnOpenedSection) {
  open();
  tk::testing::Simulator* sim = &edit("@I1@");
  click(*sim, lookup_text("section.life"));
  type_under(*sim, lookup_text("field.death_date"), "");
  sim->tap_key(tk::NamedKey::Backspace);
  sim->type("3");
  ASSERT_EQ(state().draft.death_date, "1905-11-03");
  click(*sim, lookup_text("section.life"));  // closed again
  sim->rebuild();
  ASSERT_FALSE(sim->find_text(lookup_text("field.death_date")));
  change_outside(vault / "Persons" / "I1.md", "1906-01-01");
  save_by_keys(*sim);

  d->advance(std::chrono::milliseconds(500));
  sim = &d->view({1280, 8000});
  const std::string marked = lookup_text("field.death_date") + " \u00b7 " + lookup_text("edit.changed_both_ways_mark");
  EXPECT_TRUE(sim->find_text(marked)) << "the field is marked, its section open";
  EXPECT_FALSE(sim->find_text(lookup_text("field.nickname") + " \u00b7 " + lookup_text("edit.changed_both_ways_mark")));
}

// The note's text has no label of its own: changed both in the form and in
// the file, it is marked on its section's title, the section opened.
TEST_F(SaveKeepsNotes, TheNotesTextChangedBothWaysIsMarkedOnItsSection) {
  open();
  tk::testing::Simulator* sim = &edit("@I1@");
  if (state().sections.contains(static_cast<std::uint8_t>(FormSection::Notes))) click(*sim, lookup_text("section.notes"));
  ASSERT_FALSE(state().sections.contains(static_cast<std::uint8_t>(FormSection::Notes)));
  type_under(*sim, lookup_text("section.notes"), "");
  sim->type(" Mill ");
  ASSERT_NE(state().draft.notes.find("Mill"), std::string::npos);
  click(*sim, lookup_text("section.notes"));  // closed again
  change_outside(vault / "Persons" / "I1.md", "1905-11-02");
  save_by_keys(*sim);

  d->advance(std::chrono::milliseconds(500));
  sim = &d->view({1280, 8000});
  const std::string mark = " \u00b7 " + lookup_text("edit.changed_both_ways_mark");
  EXPECT_TRUE(sim->find_text(lookup_text("section.notes") + mark)) << "the section is marked";
  EXPECT_FALSE(state().sections.contains(static_cast<std::uint8_t>(FormSection::Notes))) << "and open";
  EXPECT_FALSE(sim->find_text(lookup_text("section.life") + mark));
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// A person note renamed outside, which the other notes still link to by
// its id, is no note of the old format: a save asks nothing, writes the
// note where it now lies with only what was typed, and commits it.
struct RenamedOutside : SaveKeepsNotes {
  void save_nickname(const std::string& id, std::string_view nickname) {
    tk::testing::Simulator* sim = &edit(id);
    click(*sim, lookup_text("section.identity"));
    sim = &d->view({1280, 4000});
    type_under(*sim, lookup_text("field.nickname"), nickname);
    save_by_keys(*sim);
    d->advance(std::chrono::seconds(2));
  }
  bool migration_question_shown() {
    tk::testing::Simulator& sim = d->view({1024, 768});
    return sim.find_text(lookup_text("confirm.migrate_title")).has_value();
  }
  std::string git_status() { return vault_ops_testing::git_in(vault, {"status", "--porcelain", "--", "Persons"}); }
  std::string committed_notes() {
    const std::string files = last_commit_files();
    std::string notes;
    for (std::size_t at = files.find("Persons/"); at != std::string::npos; at = files.find("Persons/", at + 1))
      notes += files.substr(at, files.find('\n', at) + 1 - at);
    return notes;
  }
  static std::string with_nickname(const std::string& text, std::string_view nickname) {
    return all_replaced(text, "married_name: Wrona\n", fmt::format("married_name: Wrona\nnickname: {}\n", nickname));
  }
};

TEST_F(RenamedOutside, ASaveAsksNothingAndWritesTheNoteWhereItLies) {
  shape = [](const fs::path& v) { fs::rename(v / "Persons/I5.md", v / "Persons/Jan Wrona.md"); };
  open();
  EXPECT_FALSE(d->app().migration_pending);
  const std::string jan = note("Persons/Jan Wrona.md"), wife = note("Persons/I8.md");
  const std::size_t held = commits();

  save_nickname("@I5@", "Jasiek");
  EXPECT_FALSE(migration_question_shown());
  EXPECT_EQ(status(), "Saved.");
  EXPECT_FALSE(ws().edited_person);
  EXPECT_FALSE(fs::exists(vault / "Persons/I5.md"));
  EXPECT_EQ(note("Persons/Jan Wrona.md"), with_nickname(jan, "Jasiek"));
  EXPECT_EQ(note("Persons/I8.md"), wife);
  EXPECT_EQ(commits(), held + 1);
  EXPECT_EQ(committed_notes(), "Persons/Jan Wrona.md\n");
  EXPECT_EQ(git_status(), "");

  // His wife's save leaves his note as it is.
  save_nickname("@I8@", "Aga");
  EXPECT_FALSE(migration_question_shown());
  EXPECT_EQ(status(), "Saved.");
  EXPECT_EQ(note("Persons/I8.md"), with_nickname(wife, "Aga"));
  EXPECT_EQ(note("Persons/Jan Wrona.md"), with_nickname(jan, "Jasiek"));
  EXPECT_EQ(committed_notes(), "Persons/I8.md\n");
  EXPECT_EQ(git_status(), "");
}

// Renamed while the window is open: the watcher's batch brings the rename,
// and the save still goes to the note where it lies, without a question.
TEST_F(RenamedOutside, RenamedWhileOpenTheSaveStillAsksNothing) {
  open();
  const std::string jan = note("Persons/I5.md");
  fs::rename(vault / "Persons/I5.md", vault / "Persons/Jan Wrona.md");
  auto read = read_changed_note(vault / "Persons/Jan Wrona.md");
  ASSERT_TRUE(read && *read);
  std::vector<TreeEvent> events{WatchRemoved{"Persons/I5.md"},
                                WatchUpdated{*read, "Jan Wrona", "Persons/Jan Wrona.md",
                                             fs::last_write_time(vault / "Persons/Jan Wrona.md")}};
  d->send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(TreeEventBatch{std::move(events)})});
  d->advance(std::chrono::seconds(2));
  EXPECT_FALSE(d->app().migration_pending);

  save_nickname("@I5@", "Jasiek");
  EXPECT_FALSE(migration_question_shown());
  EXPECT_EQ(status(), "Saved.");
  EXPECT_FALSE(fs::exists(vault / "Persons/I5.md"));
  EXPECT_EQ(note("Persons/Jan Wrona.md"), with_nickname(jan, "Jasiek"));
}

// A note of the old format, named after its person and linked by nobody
// by its id, still asks for the migration first, and the save writes
// nothing until it is answered.
TEST_F(RenamedOutside, ANoteOfTheOldFormatStillAsks) {
  shape = [](const fs::path& v) {
    fs::rename(v / "Persons/I5.md", v / "Persons/Jan Wrona.md");
    spit(v / "Persons/Ewa Berg.md", "---\ntype: person\ngedcom_id: '@I99@'\ngiven: Ewa\nsurname: Berg\n---\n");
  };
  open();
  EXPECT_TRUE(d->app().migration_pending);
  // Asked at the open; put off with Escape, and asked again by the save.
  ASSERT_TRUE(migration_question_shown());
  d->view({1024, 768}).tap_key(tk::NamedKey::Escape);
  d->advance(std::chrono::seconds(1));
  ASSERT_FALSE(migration_question_shown());
  const std::string jan = note("Persons/Jan Wrona.md");
  save_nickname("@I5@", "Jasiek");
  EXPECT_TRUE(migration_question_shown());
  EXPECT_EQ(note("Persons/Jan Wrona.md"), jan);
  EXPECT_EQ(git_status(), "");
}

// Another editor has put a comment line and a key of its own in the middle
// of the note's front matter, and a comment at the end of a line the form
// does not touch; either before the form opened or while it is open. The
// save writes the typed field and leaves those where they stand.
TEST_F(SaveKeepsNotes, AnEditorsCommentsAndOwnKeyStayWhereTheyStandThroughASave) {
  struct Case {
    Form form;
    const char* label;
    std::string_view typed;
    std::vector<TextEdit> outside;
    TextEdit written;  // the typed change, in the note as it stands
  };
  const Case cases[] = {
      {Form::Person, "field.nickname", "Wojtek",
       {{"comment and key", "deathplace: '[[L1|Lipowiec]]'\n",
         "deathplace: '[[L1|Lipowiec]]'\n# checked against the register\nlot: 7  # the mill's plot\n"},
        {"trailing comment", "sex: male\n", "sex: male  # as baptised\n"},
        {"comment inside a list", "  union_id: U1\n", "  union_id: U1\n  # the only marriage\n"}},
       {"", "married_name: Wrona\n", "married_name: Wrona\nnickname: Wojtek\n"}},
      {Form::Source, "sources.field.call_number", "/7",
       {{"comment and key", "abbreviation: PR Lipowiec\n", "abbreviation: PR Lipowiec\n# seen in May\nshelf: B-2\n"},
        {"trailing comment", "repository: Diocesan archive\n", "repository: Diocesan archive  # in Tarnów\n"}},
       {"", "call_number: AD 14/3\n", "call_number: AD 14/3/7\n"}},
      {Form::Research, "research_log.field.question", " Q?",
       {{"comment and key", "status: open\n", "status: open\n# asked again in June\nbox: 12  # the archive's box\n"},
        {"trailing comment in a list", "1900 baptisms.\n", "1900 baptisms.  # by letter\n"}},
       {"", "(born Nowicka)?\n", "(born Nowicka)? Q?\n"}},
  };
  for (const bool while_open : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{}, {}", form_note(c.form).string(), while_open ? "while open" : "before"));
      const fs::path rel = form_note(c.form);
      const auto shaped = [&](std::string text) {
        for (const TextEdit& e : c.outside) text = edited(std::move(text), e);
        return text;
      };
      shape = [&](const fs::path& v) {
        if (!while_open) spit(v / rel, shaped(slurp(v / rel)));
      };
      d.reset();
      open();
      tk::testing::Simulator* sim = &open_form(c.form);
      type_under(*sim, lookup_text(c.label), c.typed);
      const std::string outside = while_open ? shaped(note(rel)) : note(rel);
      if (while_open) {
        spit(vault / rel, outside);
        fs::last_write_time(vault / rel, fs::last_write_time(vault / rel) + std::chrono::seconds(5));
        sim = &d->view({1280, 4000});
        save_by_keys(*sim);
        EXPECT_EQ(note(rel), outside) << "the refused save writes nothing";
        d->advance(std::chrono::seconds(7));
        sim = &d->view({1280, 4000});
      }
      save_by_keys(*sim);
      d->advance(std::chrono::seconds(2));
      EXPECT_EQ(status(), "Saved.");
      EXPECT_EQ(note(rel), edited(outside, c.written));
    }
  }
  shape = nullptr;
}

// The wedding date corrected outside in one partner's note: the inspector
// says, at the union, that the two notes give different dates, and a save
// of that partner says it left the union as each note has it; both notes
// keep their own date.
TEST_F(SaveKeepsNotes, AWeddingTheTwoNotesGiveDifferentDatesForIsShownAndTheSaveSaysItLeftIt) {
  open();
  const fs::path rel = "Persons/I1.md";
  spit(vault / rel, all_replaced(note(rel), "    date: 1862-10-12", "    date: 1863-01-01"));
  fs::last_write_time(vault / rel, fs::last_write_time(vault / rel) + std::chrono::seconds(5));
  read_in(rel);
  d->advance(std::chrono::seconds(2));
  const auto notice_on = [&](tk::testing::Simulator& sim) -> std::string {
    for (const auto& found : sim.all_texts())
      if (found.text.find("different wedding dates") != std::string::npos) return found.text;
    return {};
  };
  for (const char* id : {"@I1@", "@I2@"}) {
    SCOPED_TRACE(id);
    ws().selected_person = id;
    const std::string shown = notice_on(d->view({1280, 4000}));
    EXPECT_NE(shown.find("1862"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1863"), std::string::npos) << shown;
  }
  ws().selected_person = "@I3@";
  EXPECT_EQ(notice_on(d->view({1280, 4000})), "") << "a person whose union's notes agree";

  const std::string husband = note(rel), wife = note("Persons/I2.md");
  tk::testing::Simulator* sim = &edit("@I1@");
  click(*sim, lookup_text("section.identity"));
  sim = &d->view({1280, 4000});
  type_under(*sim, lookup_text("field.nickname"), "X");
  save_by_keys(*sim);
  d->advance(std::chrono::seconds(1));
  if (ws().edited_person) {  // refused once: the second save writes
    sim = &d->view({1280, 4000});
    save_by_keys(*sim);
    d->advance(std::chrono::seconds(1));
  }
  EXPECT_FALSE(ws().edited_person) << status();
  EXPECT_TRUE(status().starts_with("Saved.")) << status();
  EXPECT_NE(status().find("was left as each partner’s note has it"), std::string::npos) << status();
  EXPECT_NE(status().find("Wojciech Wrona"), std::string::npos) << status();
  EXPECT_EQ(note(rel), all_replaced(husband, "married_name: Wrona\n", "married_name: Wrona\nnickname: X\n"));
  EXPECT_EQ(note("Persons/I2.md"), wife);
  EXPECT_NE(note(rel).find("    date: 1863-01-01"), std::string::npos);
  EXPECT_NE(wife.find("    date: 1862-10-12"), std::string::npos);
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// A form opened and left untyped while another program rewrites the note
// (a command's replacing import): the form follows the file, shows no
// change of the user's, and a save writes nothing. A form with typing
// keeps what was typed.
TEST_F(SaveKeepsNotes, AFormNobodyTypedInFollowsTheFileChangedOutside) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "a nickname typed" : "nothing typed");
    d.reset();
    open();
    tk::testing::Simulator* sim = &open_form(Form::Person);
    if (typed) type_under(*sim, lookup_text("field.nickname"), "Wojtek");
    const fs::path file = vault / "Persons/I1.md";
    spit(file, all_replaced(all_replaced(slurp(file), "given: Wojciech\n", "given: Wojciec\n"), "died: 1905-11-02",
                            "died: 1906-01-01"));
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    const std::string outside = note("Persons/I1.md");
    read_in("Persons/I1.md");
    d->advance(std::chrono::seconds(1));
    sim = &d->view({1280, 4000});

    EXPECT_EQ(state().draft.nickname, typed ? "Wojtek" : "");
    if (!typed) {
      EXPECT_EQ(person_field_diff(state().baseline, state().draft).total(), 0u) << "no change is the user's";
      EXPECT_EQ(state().draft.given, "Wojciec") << "the form shows the file's name";
      EXPECT_EQ(state().draft.death_date, "1906-01-01");
      save_by_keys(*sim);
      EXPECT_EQ(note("Persons/I1.md"), outside) << "nothing typed: nothing written";
      EXPECT_EQ(status(), lookup_text("msg.nothing_to_save"));
    }
  }
}

// Person notes as other editors leave them. The custom keys of `hand`:
// block scalars with each chomping and an indentation indicator, padded
// texts, a known fact padded and one with its blank lines, numbers and
// nulls spelt otherwise, a tagged text, an anchor and its alias.
constexpr std::string_view kHandKeys =
    "story: |\n  first line\n  second line\n"
    "keep: |+\n  kept\n\n"
    "ind: |2\n    four spaces\n  two\n"
    "pad: '  two leading'\n"
    "blank: '   '\n"
    "occupation: '  padded occ  '\n"
    "religion: |+\n  Catholic\n\n"
    "height: 1.50\n"
    "nothing: ~\n"
    "code: !!str 123\n"
    "base: &b Kraków\n"
    "again: *b\n";

// More shapes another editor may leave: a folded text kept with its blank
// line, a double-quoted padded text, a plain text over two lines, a key
// without a value, a list with a padded item, a mapping holding a kept
// block text, comments on and after a block text, a quoted key, flow
// collections, indentation indicators with chomping, empty block texts,
// spaces and a comment after a plain value.
constexpr std::string_view kExtraKeys =
    "foldkeep: >+\n  folded\n\n"
    "dq: \"double  \"\n"
    "multi: plain\n  continued\n"
    "empty:\n"
    "lst:\n- a\n-   b\n"
    "map:\n  x: 1\n  y: |+\n    z\n\n"
    "cmt: | # why\n  text\n"
    "after: |+\n  kept\n\n# a comment\n"
    "'quoted key': v\n"
    "flow: [a,  b]\n"
    "fmap: {x: 1,  y: 2}\n"
    "tabbed: \"a\\tb\"\n"
    "lit3: |3\n     three\n"
    "keepind: |+2\n    x\n\n"
    "stripkeep: |-\n  a\n\n\n"
    "nested:\n  - |+\n    in list\n\n"
    "emptyblock: |\n"
    "emptykeep: |+\n\n"
    "trail: value   \n"
    "comment_after: value # note\n";

std::string with_body(const std::string& note, std::string_view body, std::string_view keys = {},
                      std::string_view closing = "---\n") {
  const std::size_t end = note.find("\n---\n");
  EXPECT_NE(end, std::string::npos);
  return note.substr(0, end + 1) + std::string(keys) + std::string(closing) + std::string(body);
}

struct HandShape {
  std::string what;
  std::string id;
  std::function<std::string(const std::string&)> shape;
};

// Block texts of each shape; at the end of the front matter a reader keeps
// their last line break and blank lines only with the line break before
// the closing line.
constexpr std::pair<const char*, const char*> kBlockTexts[] = {
    {"clip", "|\n  first line\n  second line\n"}, {"keep one", "|+\n  kept\n\n"},
    {"keep two", "|+\n  kept\n\n\n"},          {"strip", "|-\n  cut text\n"},
    {"folded", ">\n  folded\n  text\n"},        {"indented", "|2\n    four spaces\n  two\n"},
};
enum class BlockPlace { MiddleAndLast, Only, CrlfMiddleAndLast };

// The note with `text` as the value of a key of its own before `sex` and
// as the last key (or as its only key of its own, last).
std::string with_block_text(const std::string& note, std::string_view text, BlockPlace place) {
  const std::size_t end = note.find("\n---\n");
  EXPECT_NE(end, std::string::npos);
  std::string front = note.substr(0, end + 1);
  const std::string rest = note.substr(end + 1);
  if (place == BlockPlace::Only) return front + "solo: " + std::string(text) + rest;
  front = all_replaced(front, "\nsex: ", "\nmid: " + std::string(text) + "sex: ");
  const std::string whole = front + "zend: " + std::string(text) + rest;
  return place == BlockPlace::CrlfMiddleAndLast ? all_replaced(whole, "\n", "\r\n") : whole;
}

const std::vector<HandShape>& hand_shapes() {
  static const std::vector<HandShape> shapes = {
      {"custom values of every shape, an indented first body line, trailing blank lines", "@I1@",
       [](const std::string& note) {
         return with_body(note, "    indented first line (code)\nmore\n\n\n", kHandKeys);
       }},
      {"CRLF line ends with a comment", "@I3@",
       [](const std::string& note) {
         return all_replaced(with_body(all_replaced(note, "type: person\n", "type: person\n# kept by hand\n"),
                                       "\n  Body line\n\nsecond\n\n"),
                             "\n", "\r\n");
       }},
      {"a byte-order mark", "@I4@",
       [](const std::string& note) {
         return "\xEF\xBB\xBF" + with_body(all_replaced(note, "sex: ", "# by hand\nsex: "), "\nBody\n");
       }},
      {"front matter closed by \"...\"", "@I5@",
       [](const std::string& note) { return with_body(note, "Body after the end of the document\n", {}, "...\n"); }},
      {"a body without its last line end", "@I7@",
       [](const std::string& note) { return with_body(note, "\nLast line without its end"); }},
      {"words the reader reads through a block scalar", "@I8@",
       [](const std::string& note) {
         return all_replaced(all_replaced(note, "sex: female\n", "sex: >\n  female\n"), "gedcom_id: '@I8@'\n",
                             "gedcom_id: |\n  @I8@\n");
       }},
      {"words the reader does not know", "@I9@",
       [](const std::string& note) {
         return all_replaced(all_replaced(note, "sex: male\n", "sex: M\n"), "  page: '64'\n",
                             "  page: '64'\n  certainty: \"pri\\tmary\"\n");
       }},
      {"a certainty with a tab", "@I26@",
       [](const std::string& note) { return all_replaced(note, "  certainty: primary\n", "  certainty: \"primary\\t\"\n"); }},
      {"padded texts inside lists", "@I13@",
       [](const std::string& note) {
         return all_replaced(all_replaced(note, "  note: Called up in August.\n",
                                          "  note: '  Called up in August.  '\n  ward: '  B  '\n"),
                             "  page: '2'\n", "  page: ' 2 '\n");
       }},
  };
  static const std::vector<HandShape> with_blocks = [] {
    std::vector<HandShape> all = shapes;
    const int ids[] = {2, 6, 11, 12, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30};
    std::size_t next = 0;
    for (const auto& [place, word] : {std::pair{BlockPlace::MiddleAndLast, "in the middle and last"},
                                      std::pair{BlockPlace::Only, "as the only key of its own"},
                                      std::pair{BlockPlace::CrlfMiddleAndLast, "in the middle and last, CRLF"}})
      for (const auto& [name, text] : kBlockTexts)
        all.push_back({fmt::format("a block text ({}) {}", name, word), fmt::format("@I{}@", ids[next++]),
                       [text, place](const std::string& note) { return with_block_text(note, text, place); }});
    // Every custom shape at the start of the front matter and in its
    // middle, LF and CRLF.
    all.push_back({"custom values of every shape first", "@I10@", [](const std::string& note) {
                     return all_replaced(note, "---\ntype: person\n",
                                         "---\n" + std::string(kHandKeys) + std::string(kExtraKeys) + "type: person\n");
                   }});
    all.push_back({"custom values of every shape in the middle", "@I14@", [](const std::string& note) {
                     return all_replaced(note, "\nsex: ", "\n" + std::string(kHandKeys) + std::string(kExtraKeys) + "sex: ");
                   }});
    all.push_back({"custom values of every shape in the middle, CRLF", "@I15@", [](const std::string& note) {
                     return all_replaced(all_replaced(note, "\nsex: ", "\n" + std::string(kHandKeys) + std::string(kExtraKeys) + "sex: "),
                                         "\n", "\r\n");
                   }});
    return all;
  }();
  return with_blocks;
}

fs::path person_rel(std::string_view id) { return fs::path("Persons") / (std::string(id.substr(1, id.size() - 2)) + ".md"); }

// A nickname typed and saved in the form of each hand-shaped note: the
// note gains that one line, in its own line ends, and every other byte
// stays, the custom values, the padded facts and the body among them.
TEST_F(SaveKeepsNotes, ANicknameSaveOfAHandShapedNoteAddsThatLineAndKeepsEveryOtherByte) {
  shape = [](const fs::path& root) {
    for (const HandShape& s : hand_shapes()) spit(root / person_rel(s.id), s.shape(slurp(root / person_rel(s.id))));
  };
  open();
  for (const HandShape& s : hand_shapes()) {
    SCOPED_TRACE(s.what);
    const fs::path rel = person_rel(s.id);
    const std::string before = note(rel);
    tk::testing::Simulator* sim = &edit(s.id);
    click(*sim, lookup_text("section.identity"));
    sim = &d->view({1280, 4000});
    type_under(*sim, lookup_text("field.nickname"), "Nick");
    save_by_keys(*sim);
    d->advance(std::chrono::seconds(2));
    EXPECT_EQ(status(), "Saved.");
    const bool crlf = before.find("\r\n") != std::string::npos;
    const std::string eol = crlf ? "\r\n" : "\n";
    const std::size_t married = before.find("married_name: ");
    ASSERT_NE(married, std::string::npos);
    std::string expected = before;
    expected.insert(before.find('\n', married) + 1, "nickname: Nick" + eol);
    EXPECT_EQ(note(rel), expected);
    d->advance(std::chrono::seconds(7));
  }
}

// A nickname saved for each person of the example vault, one after
// another: each save adds that one line to that person's note, before
// its sex, and no other note of the vault changes.
TEST_F(SaveKeepsNotes, ANicknameSaveOfEachExamplePersonChangesOnlyThatLine) {
  open();
  std::vector<fs::path> rels;
  for (const auto& entry : fs::directory_iterator(vault / "Persons")) rels.push_back(fs::relative(entry.path(), vault));
  std::sort(rels.begin(), rels.end());
  ASSERT_EQ(rels.size(), 30u);
  std::map<fs::path, std::string> notes;
  for (const fs::path& rel : rels) notes[rel] = note(rel);
  for (const fs::path& rel : rels) {
    SCOPED_TRACE(rel.string());
    const std::string id = "@" + rel.stem().string() + "@";
    tk::testing::Simulator* sim = &edit(id);
    click(*sim, lookup_text("section.identity"));
    sim = &d->view({1280, 4000});
    type_under(*sim, lookup_text("field.nickname"), "Nick");
    save_by_keys(*sim);
    d->advance(std::chrono::seconds(2));
    EXPECT_EQ(status(), "Saved.");
    const std::size_t sex = notes[rel].find("\nsex: ");
    ASSERT_NE(sex, std::string::npos);
    notes[rel].insert(sex + 1, "nickname: Nick\n");
    for (const fs::path& other : rels) EXPECT_EQ(note(other), notes[other]) << other;
    d->advance(std::chrono::seconds(7));
  }
}

// A saved note keeps its own mode: one its owner closed to others stays
// closed, one opened to a group stays open to it.
TEST_F(SaveKeepsNotes, ANicknameSaveKeepsTheNotesMode) {
  const std::pair<const char*, fs::perms> modes[] = {
      {"@I1@", fs::perms::owner_read | fs::perms::owner_write},
      {"@I3@", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
      {"@I4@", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read},
  };
  shape = [&](const fs::path& root) {
    for (const auto& [id, mode] : modes) fs::permissions(root / person_rel(id), mode);
  };
  open();
  for (const auto& [id, mode] : modes) {
    SCOPED_TRACE(id);
    const fs::path rel = person_rel(id);
    const std::string before = note(rel);
    tk::testing::Simulator* sim = &edit(id);
    click(*sim, lookup_text("section.identity"));
    sim = &d->view({1280, 4000});
    type_under(*sim, lookup_text("field.nickname"), "Nick");
    save_by_keys(*sim);
    d->advance(std::chrono::seconds(2));
    EXPECT_EQ(status(), "Saved.");
    EXPECT_NE(note(rel), before) << "the nickname is written";
    EXPECT_EQ(fs::status(vault / rel).permissions() & fs::perms::mask, mode);
    d->advance(std::chrono::seconds(7));
  }
}

// Persons whose names carry a prefix or a suffix, as a GEDCOM file gives
// them: in the NAME line alone, and with its NPFX, GIVN, SURN and NSFX.
constexpr std::string_view kAffixedNames =
    "0 HEAD\n1 SOUR Check\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME John /Massey/ Sr\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Smith/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Dr. William /Massey/ Jr.\n2 NPFX Dr.\n2 GIVN William\n2 SURN Massey\n2 NSFX Jr.\n"
    "1 SEX M\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME Henry /Massey/ Sr\n2 GIVN Henry\n2 SURN Massey\n2 NSFX Sr\n1 SEX M\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 MARR\n2 TYPE Marriage of Massey, John and Smith, Mary\n"
    "0 TRLR\n";

// A nickname saved in the form of a person whose name has a prefix or a
// suffix adds that one line: no alias of the name without them, and the
// partner's and the child's notes stay as the import wrote them.
TEST_F(SaveKeepsNotes, ANicknameSaveOfAPersonWithANameSuffixAddsNoAlias) {
  shape = [](const fs::path& root) {
    fs::remove_all(root);
    const fs::path ged = root.parent_path() / "affixed.ged";
    spit(ged, kAffixedNames);
    auto imported = replace_import(ged, root, ImportMode::Fresh, {});
    ASSERT_TRUE(imported) << imported.error().message;
    fs::remove_all(root / ".git");  // committed once, as the import left it
  };
  open();
  const std::vector<fs::path> rels = {"Persons/I1.md", "Persons/I2.md", "Persons/I3.md", "Persons/I4.md"};
  for (const char* id : {"@I1@", "@I3@", "@I4@"}) {
    SCOPED_TRACE(id);
    std::map<fs::path, std::string> before;
    for (const fs::path& rel : rels) before[rel] = note(rel);
    const fs::path rel = person_rel(id);
    ASSERT_NE(before[rel].find("name_suffix: "), std::string::npos) << before[rel];
    tk::testing::Simulator* sim = &edit(id);
    click(*sim, lookup_text("section.identity"));
    sim = &d->view({1280, 4000});
    type_under(*sim, lookup_text("field.nickname"), "Nick");
    save_by_keys(*sim);
    d->advance(std::chrono::seconds(2));
    EXPECT_EQ(status(), "Saved.");
    for (const fs::path& other : rels) {
      std::string expected = before[other];
      if (other == rel) {
        const std::size_t after = expected.find("maiden_name: ");
        ASSERT_NE(after, std::string::npos) << expected;
        expected.insert(expected.find('\n', after) + 1, "nickname: Nick\n");
      }
      EXPECT_EQ(note(other), expected) << other;
    }
    d->advance(std::chrono::seconds(7));
  }
}

// A marriage that the importer wrote with a type and no date stays in both
// partners' notes when a partner's nickname is saved.
TEST_F(SaveKeepsNotes, ANicknameSaveKeepsAMarriageThatHasATypeButNoDate) {
  const std::string dated =
      "  - kind: marriage\n    date: 1862-10-12\n    place: '[[L1|Lipowiec]]'\n    sources:\n"
      "    - source: '[[S1|Parish register of Lipowiec, baptisms and marriages 1830–1900]]'\n      page: '3'\n";
  const std::string typed = "  - kind: marriage\n    type: Marriage of Wrona, Wojciech and Sowa, Katarzyna\n";
  shape = [&](const fs::path& root) {
    for (const char* rel : {"Persons/I1.md", "Persons/I2.md"}) spit(root / rel, all_replaced(slurp(root / rel), dated, typed));
  };
  open();
  const std::string husband = note("Persons/I1.md"), wife = note("Persons/I2.md");
  ASSERT_NE(husband.find(typed), std::string::npos);
  ASSERT_NE(wife.find(typed), std::string::npos);
  tk::testing::Simulator* sim = &edit("@I1@");
  click(*sim, lookup_text("section.identity"));
  sim = &d->view({1280, 4000});
  type_under(*sim, lookup_text("field.nickname"), "Wojtek");
  save_by_keys(*sim);
  d->advance(std::chrono::seconds(2));
  EXPECT_EQ(status(), "Saved.");
  EXPECT_EQ(note("Persons/I1.md"), all_replaced(husband, "married_name: Wrona\n", "married_name: Wrona\nnickname: Wojtek\n"));
  EXPECT_EQ(note("Persons/I2.md"), wife);
}

// A child whose two parent links differ (her mother's a step link, kept in
// `parent_kinds`): a nickname save keeps that entry byte for byte, and
// taking the step parent off in the form drops it with her, so that no
// entry is left naming one who is no parent.
TEST_F(SaveKeepsNotes, AStepParentsOwnKindStaysThroughASaveAndGoesWithHer) {
  const std::string unions = "parent_unions:\n- U3\n";
  const std::string kinds = "parent_kinds:\n  '[[I8|Agnieszka Wrona]]': step\n";
  shape = [&](const fs::path& root) {
    const fs::path helena = root / "Persons/I12.md";
    std::string text = slurp(helena);
    ASSERT_NE(text.find(unions), std::string::npos);
    text.insert(text.find(unions) + unions.size(), kinds);
    spit(helena, text);
  };
  open();
  const fs::path rel = "Persons/I12.md";
  const std::string before = note(rel);
  ASSERT_NE(before.find(kinds), std::string::npos);
  auto step_to_mother = [&] {
    const FamilyTree& tree = *ws().tree;
    for (const auto& [id, family] : tree.families)
      if (family.child_kind_to("@I12@", "@I8@") == ChildKind::Step) return true;
    return false;
  };
  ASSERT_TRUE(step_to_mother()) << "the entry was read as her link's own kind";
  {
    tk::testing::Simulator* sim = &edit("@I12@");
    click(*sim, lookup_text("section.identity"));
    sim = &d->view({1280, 4000});
    type_under(*sim, lookup_text("field.nickname"), "Hela");
    save_by_keys(*sim);
    d->advance(std::chrono::seconds(2));
    EXPECT_EQ(status(), "Saved.");
    std::string expected = before;
    expected.insert(expected.find("\nsex: ") + 1, "nickname: Hela\n");
    EXPECT_EQ(note(rel), expected);
    EXPECT_TRUE(step_to_mother());
    d->advance(std::chrono::seconds(7));
  }
  const std::string saved = note(rel);
  const std::string other_child = note("Persons/I13.md");
  tk::testing::Simulator* sim = &edit("@I12@");
  click(*sim, lookup_text("section.family"));
  sim = &d->view({1280, 4000});
  // The × drawn on the step mother's chip, right of her name.
  std::optional<tk::testing::Found> name;
  for (const auto& found : sim->all_texts())
    if (found.text.starts_with("Agnieszka Wrona")) name = found;
  ASSERT_TRUE(name) << "her chip among the parents";
  std::optional<tk::testing::Found> cross;
  for (const auto& found : sim->all_texts())
    if (found.text == "\xC3\x97" && found.bounds.x > name->bounds.x &&
        std::abs(found.bounds.y + found.bounds.height / 2 - (name->bounds.y + name->bounds.height / 2)) < 8 &&
        (!cross || found.bounds.x < cross->bounds.x))
      cross = found;
  ASSERT_TRUE(cross) << "the chip's remove button";
  sim->click_at({cross->bounds.x + cross->bounds.width / 2, cross->bounds.y + cross->bounds.height / 2});
  ASSERT_EQ(state().draft.parent_couples.at(0).partners, std::vector<std::string>{"@I5@"});
  save_by_keys(*sim);
  d->advance(std::chrono::seconds(2));
  EXPECT_EQ(status(), "Saved.");
  const std::string after = note(rel);
  EXPECT_EQ(after.find("parent_kinds"), std::string::npos) << after;
  EXPECT_EQ(after.find("Agnieszka"), std::string::npos) << after;
  EXPECT_NE(after.find("parents:\n- '[[I5|Jan Wrona]]'\n"), std::string::npos) << after;
  EXPECT_NE(saved, after);
  EXPECT_EQ(note("Persons/I13.md"), other_child) << "her brother keeps both parents";
}

}  // namespace
}  // namespace corvane::ui
