// The site's tree provider: the export's quick path (cards copied from a
// set made once, the image written into the page's text) against the
// plainest one (each tree laid out on its own, its image returned and
// copied in, its links read from a map), on random graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>

#include "gui/views/tree/site_cards.hpp"
#include "reports/site_files.hpp"
#include "tree_fixture.hpp"

namespace corvane::ui {
namespace {

using testing::TreeBuilder;
using testing::links_from;

// A random graph of 6 to `most` persons with hostile names, unions of
// several years and ids of nobody among partners and children.
FamilyTree random_family(std::mt19937& rng, int most = 35) {
  TreeBuilder b;
  const int n = 6 + static_cast<int>(rng() % static_cast<unsigned>(most - 5));
  const std::string long_name(300, 'w');
  const char* names[] = {"Ann",
                         "Maximiliana Josephina Theresia",
                         "Jo & <Lee>",
                         "Bartholomew Fitzgerald",
                         "Zo\u00eb \x01 \u00dcnal \U0001F333 \\\"q\"",
                         "\u05d0\u05d1\u05e8\u05d4\u05dd \u05d1\u05df \u05d3\u05d5\u05d3 \u05d4\u05db\u05d4\u05df",
                         long_name.c_str()};
  const Sex sexes[] = {Sex::Male, Sex::Female, Sex::Unknown};
  const char* years[] = {"1850", "ABT 1851", "", "1850-03-02"};
  for (int i = 0; i < n; ++i) {
    const std::string born = years[rng() % std::size(years)];
    Person& p = b.person("@I" + std::to_string(i) + "@", sexes[rng() % std::size(sexes)],
                         born.empty() ? std::nullopt : std::optional(born), names[rng() % std::size(names)]);
    p.name.surname = "Line" + std::to_string(i % 5);
    if (rng() % 3 == 0) p.media.push_back("Media/" + p.id + ".jpg");
    if (rng() % 3 == 0) {
      Attribute job;
      job.kind = AttributeKind::Occupation;
      job.value = "weaver";
      p.attributes.push_back(std::move(job));
    }
  }
  auto pick = [&] { return "@I" + std::to_string(rng() % (n + 1)) + "@"; };  // some ids are nobody
  // Unions of several years, so that a couple's label and the order of
  // a person's unions depend on reading the right one.
  const std::optional<std::string> wed[] = {std::nullopt, "1890", "ABT 1885", "1901-05-06", "BEF 1870", "1862"};
  const int families = 1 + static_cast<int>(rng() % static_cast<unsigned>(std::max(20, (most - 5) * 2 / 3)));
  for (int f = 0; f < families; ++f) {
    std::vector<std::string> kids;
    for (int k = static_cast<int>(rng() % 4); k > 0; --k) kids.push_back(pick());
    b.family("@F" + std::to_string(f) + "@", rng() % 5 ? std::optional(pick()) : std::nullopt,
             rng() % 4 ? std::optional(pick()) : std::nullopt, kids, wed[rng() % std::size(wed)]);
  }
  return std::move(b.tree);
}

std::vector<std::string> ids_of(const SiteTreeLayout& layout) {
  return {layout.card_person_ids.begin(), layout.card_person_ids.end()};
}

TEST(SiteTreeCards, QuickPathWritesThePlainPathsFiles) {
  const std::shared_ptr<const SiteTreeCards> quick = site_tree_cards();
  SiteTreeCards plain = *quick;
  plain.bind = nullptr;
  plain.render_linked = nullptr;
  plain.append_linked = nullptr;
  plain.bind_pages = nullptr;
  plain.append_page_linked = nullptr;
  // Graphs large enough that every thread composes runs of pages, and so
  // lays out trees into what its own earlier trees left.
  struct Case {
    std::size_t threads;
    int most_persons;
    int rounds;
  };
  const Case cases[] = {{2, 35, 12}, {2, 400, 3}, {3, 400, 3}, {8, 400, 3}};
  std::mt19937 rng(4903);
  for (const Case& c : cases) {
    std::size_t pages_with_trees = 0;
    for (int round = 0; round < c.rounds; ++round) {
      const FamilyTree tree = random_family(rng, c.most_persons);
      SiteOptions options;
      options.site_title = "Random";
      options.mini_tree_generations = 1 + static_cast<std::uint32_t>(rng() % 3);
      const std::vector<SiteFile> expected = build_site_files(tree, options, &plain, 1);
      const std::vector<SiteFile> got = build_site_files(tree, options, quick.get(), c.threads);
      ASSERT_EQ(got.size(), expected.size()) << c.threads << " threads, round " << round;
      for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].path, expected[i].path) << c.threads << " threads, round " << round;
        ASSERT_EQ(got[i].contents, expected[i].contents)
            << c.threads << " threads, round " << round << " " << got[i].path;
      }
      pages_with_trees += std::count_if(got.begin(), got.end(), [](const SiteFile& f) {
        return f.path.parent_path() == "persons" && f.contents.find("<svg") != std::string::npos;
      });
    }
    EXPECT_GT(pages_with_trees, 50u) << c.threads << " threads";
  }
}

// A bound tree's cards are mostly numbers into the export's kept cards, its
// focus and persons the graph lacks made whole between them: its ids, read
// where it keeps them, are the ids of the tree laid out on its own, in the
// same order, and stay readable after the layout is moved.
TEST(SiteTreeCards, BoundTreesNameTheCardsOfTreesLaidOutAlone) {
  const std::shared_ptr<const SiteTreeCards> cards = site_tree_cards();
  std::mt19937 rng(4917);
  std::size_t whole_cards_after_the_first = 0;
  for (int round = 0; round < 20; ++round) {
    const FamilyTree tree = random_family(rng);
    const auto bound = cards->bind(tree);
    const auto bound_pages = cards->bind_pages(tree, [](const std::string& id) -> std::optional<std::string_view> {
      if (id.size() % 2 == 0) return std::nullopt;
      return std::string_view(id);
    });
    std::vector<std::string> foci;
    for (const auto& [id, person] : tree.persons) foci.push_back(id);
    foci.push_back("@I999@");  // nobody
    for (const std::string& focus : foci)
      for (const std::int32_t generations : {1, 2, 3}) {
        SCOPED_TRACE("round " + std::to_string(round) + " focus " + focus + " generations " +
                     std::to_string(generations));
        const std::vector<std::string> expected = ids_of(cards->lay_out(tree, focus, generations));
        SiteTreeLayout moved = bound(focus, generations);
        const SiteTreeLayout layout = std::move(moved);
        EXPECT_EQ(ids_of(layout), expected);
        EXPECT_EQ(ids_of(bound_pages(focus, generations)), expected);
        ASSERT_EQ(layout.card_person_ids.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(layout.card_person_ids[i], expected[i]);
        for (std::size_t i = 1; i < expected.size(); ++i)
          if (!tree.persons.contains(expected[i])) ++whole_cards_after_the_first;
      }
  }
  // Persons the graph lacks are drawn: the whole cards are not only the focus.
  EXPECT_GT(whole_cards_after_the_first, 20u);
}

// A bound export lays each tree out again into what an earlier tree of
// the export left, once the page let go of it. Trees held at once, let go
// in any order, on two threads at once, some on the thread that did not
// lay them out, from two exports of the graph served in turns by each
// thread, and outliving what bound them: each draws what the same tree
// laid out afresh and drawn from a map of links draws.
TEST(SiteTreeCards, TreesLaidOutAgainDrawWhatFreshTreesDraw) {
  const std::shared_ptr<const SiteTreeCards> cards = site_tree_cards();
  std::mt19937 rng(4931);
  for (int round = 0; round < 16; ++round) {
    const FamilyTree tree = random_family(rng);
    // Links for some persons, some of them persons the graph lacks.
    std::unordered_map<std::string, std::string> links;
    auto maybe_link = [&](const std::string& id) {
      if (id.size() % 2 == 1) links.emplace(id, "p/" + id + "?a&b");
    };
    std::vector<std::string> foci;
    for (const auto& [id, person] : tree.persons) {
      foci.push_back(id);
      maybe_link(id);
    }
    for (const auto& [id, family] : tree.families) {
      for (const auto* partner : {&family.partner1, &family.partner2})
        if (*partner) maybe_link(**partner);
      for (const std::string& child : family.children) maybe_link(child);
    }
    auto link_of = links_from(links);
    std::sort(foci.begin(), foci.end());
    foci.push_back("@I999@");  // nobody
    auto bound = cards->bind_pages(tree, link_of);
    auto other = cards->bind_pages(tree, link_of);
    using Held = std::pair<std::string, SiteTreeLayout>;
    // Trees one thread laid out and hands to the other to draw and let go.
    std::mutex handed_mutex;
    std::deque<Held> handed;
    auto check = [&](const Held& held, std::vector<std::string>& failures) {
      const auto& [what, layout] = held;
      std::string got = "<p>";
      cards->append_page_linked(got, layout, link_of);
      const std::string focus = what.substr(1);
      const std::int32_t generations = what[0] - '0';
      const std::string expected = "<p>" + cards->render(cards->lay_out(tree, focus, generations), links);
      if (got != expected) failures.push_back(what);
    };
    // Each thread walks the foci in an order of its own, holding up to
    // four trees and letting a random one go at each step.
    auto walk = [&](std::uint32_t seed, std::vector<std::string>& failures) {
      std::mt19937 order(seed);
      std::deque<Held> held;
      auto draw = [&](std::size_t k) {
        check(held[k], failures);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
      };
      for (int pass = 0; pass < 3; ++pass) {
        std::vector<std::string> mine = foci;
        std::shuffle(mine.begin(), mine.end(), order);
        for (const std::string& focus : mine) {
          const std::int32_t generations = 1 + static_cast<std::int32_t>(order() % 3);
          const auto& binding = order() % 2 ? bound : other;
          held.emplace_back(std::to_string(generations) + focus, binding(focus, generations));
          std::optional<Held> taken;
          {
            std::lock_guard lock(handed_mutex);
            if (order() % 5 == 0) {
              handed.push_back(std::move(held.back()));
              held.pop_back();
            } else if (!handed.empty() && order() % 2 == 0) {
              taken = std::move(handed.front());
              handed.pop_front();
            }
          }
          if (taken) {
            check(*taken, failures);
            taken.reset();
          }
          if (held.size() > 1 + order() % 4) draw(order() % held.size());
        }
      }
      while (!held.empty()) draw(order() % held.size());
    };
    std::vector<std::string> first_failures, second_failures;
    std::thread second([&] { walk(static_cast<std::uint32_t>(round) * 2 + 1, second_failures); });
    walk(static_cast<std::uint32_t>(round) * 2, first_failures);
    second.join();
    for (const Held& left : handed) check(left, first_failures);
    handed.clear();
    EXPECT_EQ(first_failures, std::vector<std::string>{}) << "round " << round;
    EXPECT_EQ(second_failures, std::vector<std::string>{}) << "round " << round;
    // A tree outlives the function that laid it out.
    SiteTreeLayout last = bound(foci.front(), 2);
    bound = nullptr;
    other = nullptr;
    std::string got;
    cards->append_page_linked(got, last, link_of);
    EXPECT_EQ(got, cards->render(cards->lay_out(tree, foci.front(), 2), links)) << "round " << round;
  }
}

}  // namespace
}  // namespace corvane::ui
