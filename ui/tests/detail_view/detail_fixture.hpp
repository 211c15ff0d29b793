/*
 * Builds family records in memory, writes media files below a test folder and draws the resulting
 * inspector in a headless simulator. Tests first fill the tree, adding persons before the families
 * that name them, because a family links back only to persons already present. Opening a simulator
 * then rebuilds the indexes in the shared dashboard from the tree as it stands. The simulator's
 * view reads tree, folder and dashboard through the fixture, which must therefore outlive it.
 * Clicks return the messages they caused, so a test can compare them directly.
 */
#pragma once
// A small vault in memory with a real folder for its media, the dashboard's
// indexes built from it, and the inspector drawn through the headless
// simulator in either mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/detail_view/items.hpp"
#include "gui/detail_view/link.hpp"
#include "gui/detail_view/person_view.hpp"
#include "gui/state/back_references.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "support/simulated_messages.hpp"
#include "test_support.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui::detail_testing {

namespace fs = std::filesystem;

// A 4 × 6 picture, so that thumbnails have a size to be pressed at.
inline constexpr std::string_view kTinyPng{
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x06\x08\x02"
    "\x00\x00\x00\x6b\x5b\xa8\x22\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63\xd8\x52\x11\x05\x47\x0c\x94\x72"
    "\x00\x9a\xf9\x24\x91\xf5\x22\x9e\x01\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73};

struct DetailFixture : ::testing::Test {
  fs::path root = corvane::testing::fresh_test_dir("detail_view");
  FamilyTree tree;
  VaultDashboard dashboard;

  void SetUp() override { set_locale("en"); }

  // An id that is already in the tree is replaced whole, with its events, media and family links,
  // so a loop can call this each round and start from a fresh person. Empty name parts stay unset
  // rather than becoming empty strings.
  Person& add(const std::string& id, const std::string& given = {}, const std::string& surname = {}) {
    Person p;
    p.id = id;
    if (!given.empty()) p.name.given = given;
    if (!surname.empty()) p.name.surname = surname;
    return tree.persons.insert_or_assign(id, std::move(p)).first->second;
  }
  Family& family(const std::string& id, std::optional<std::string> p1, std::optional<std::string> p2,
                 std::vector<std::string> children) {
    Family f;
    f.id = id;
    f.partner1 = p1;
    f.partner2 = p2;
    f.children = children;
    // Writes the person's side of the link as well as the family's. A partner or child not yet in
    // the tree is skipped here, though the family still names that id.
    for (const auto* p : {&p1, &p2})
      if (*p && tree.persons.contains(**p)) tree.persons[**p].families_as_spouse.push_back(id);
    for (const std::string& c : children)
      if (tree.persons.contains(c)) tree.persons[c].families_as_child.push_back(id);
    return tree.families.insert_or_assign(id, std::move(f)).first->second;
  }
  void file(std::string_view relative, std::string_view bytes = "x") {
    const fs::path path = root / fs::path(std::string(relative));
    fs::create_directories(path.parent_path());
    corvane::testing::spit(path, bytes);
  }
  // The bytes are the same PNG whatever the name says, so a path ending in .jpg still holds PNG
  // data.
  void picture(std::string_view relative) { file(relative, kTinyPng); }
  // A snapshot of the tree: records changed afterwards reach the indexes only through another
  // call.
  void index() {
    dashboard.shared_events = std::make_shared<const SharedEventIndex>(shared_event_index(tree));
    dashboard.relation_backrefs = relation_backref_index(tree);
  }

  // The id is captured by value because the lambda runs after this call has returned; the tree is
  // read again at each run.
  std::unique_ptr<tk::testing::Simulator> plain(std::string id, tk::Size window = {520, 6000}) {
    index();
    return std::make_unique<tk::testing::Simulator>(
        [this, id] { return person_detail_view(tree, id, root, dashboard); }, window);
  }
  std::unique_ptr<tk::testing::Simulator> panel(std::string id, tk::Size window = {520, 6000}) {
    index();
    return std::make_unique<tk::testing::Simulator>(
        [this, id] {
          // Panel mode needs an existing person: at() throws for an unknown id.
          const Person& person = tree.persons.at(id);
          const PersonLinkMaker link = go_to_detail_link;
          return tk::element(
              tk::column(person_detail_items(tree, person, id, root, link, dashboard, true)).spacing(6).width(tk::fill()));
        },
        window);
  }

  static std::vector<std::string> texts(tk::testing::Simulator& sim) { return ui::testing::texts_of(sim); }
  static bool has(tk::testing::Simulator& sim, std::string_view text) { return ui::testing::has(texts(sim), text); }
  static std::vector<Message> press(tk::testing::Simulator& sim, std::string_view text) {
    // Taken and dropped, so that the returned list does not mix in messages from before the click.
    // A failed click is reported without ending the test.
    sim.take_messages();
    EXPECT_TRUE(sim.click(text)) << text;
    return ui::testing::app_messages(sim);
  }
  static std::vector<Message> press_id(tk::testing::Simulator& sim, std::string_view id) {
    sim.take_messages();
    EXPECT_TRUE(sim.click_id(id)) << id;
    return ui::testing::app_messages(sim);
  }
};

}  // namespace corvane::ui::detail_testing
