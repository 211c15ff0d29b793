// The person pages of a site composed on several threads: the same files in
// the same order as on one, in the caller's language, a refusal or a
// failure ending the work where one thread would have ended it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>
#include <sched.h>

#include "i18n/locale.hpp"
#include "reports/site_files.hpp"
#include "reports/site_test_support.hpp"

namespace corvane::site_threads_test {
namespace {

// Couples with children over a few generations, enough persons for many
// runs of pages; every third person dead with dates, some married with a
// dated marriage, so that the pages hold translated labels.
FamilyTree threaded_site_family(int persons) {
  FamilyTree tree = FamilyTree::new_empty();
  auto id = [](int i) { return fmt::format("@I{}@", i); };
  for (int i = 0; i < persons; ++i) {
    Person& p = tree.persons[id(i)];
    p.id = id(i);
    p.name.given = fmt::format("Given{}", i);
    p.name.surname = fmt::format("Line{}", i % 7);
    p.sex = i % 2 == 0 ? Sex::Male : Sex::Female;
    p.birth = Event{};
    p.birth->kind = EventKind::Birth;
    p.birth->date = fmt::format("{}", 1800 + i % 90);
    if (i % 3 == 0) {
      p.death = Event{};
      p.death->kind = EventKind::Death;
      p.death->date = fmt::format("{}", 1870 + i % 90);
    }
  }
  for (int i = 0; 2 * i + 3 < persons; i += 2) {
    const std::string fid = fmt::format("@F{}@", i);
    Family& f = tree.families[fid];
    f.id = fid;
    f.partner1 = id(i);
    f.partner2 = id(i + 1);
    Event marriage;
    marriage.kind = EventKind::Marriage;
    marriage.date = fmt::format("{}", 1825 + i % 60);
    f.events.push_back(marriage);
    tree.persons[id(i)].families_as_spouse.push_back(fid);
    tree.persons[id(i + 1)].families_as_spouse.push_back(fid);
    for (int c : {2 * i + 2, 2 * i + 3}) {
      f.children.push_back(id(c));
      tree.persons[id(c)].families_as_child.push_back(fid);
    }
  }
  return tree;
}

SiteOptions threaded_site_options() {
  SiteOptions options;
  options.site_title = "Threads";
  options.mini_tree_generations = 2;
  return options;
}

// Threads take the pages in runs of neighbours: families of fewer pages
// than one run, than one per thread, of whole runs, one page more or less.
TEST(SiteThreads, EveryNumberOfThreadsGivesTheFilesOfOne) {
  const SiteTreeCards cards = testing::fake_tree_cards();
  for (int persons : {1, 2, 7, 31, 32, 33, 64, 97, 203}) {
    const FamilyTree tree = threaded_site_family(persons);
    const std::vector<SiteFile> one = build_site_files(tree, threaded_site_options(), &cards, 1);
    ASSERT_EQ(std::count_if(one.begin(), one.end(),
                            [](const SiteFile& file) { return file.path.parent_path() == "persons"; }),
              persons);
    for (std::size_t threads : {2u, 3u, 4u, 8u, 0u}) {
      SCOPED_TRACE(fmt::format("{} persons, {} threads", persons, threads));
      EXPECT_EQ(build_site_files(tree, threaded_site_options(), &cards, threads), one);
    }
  }
}

// Every thread kept to the one core the caller is on, as a machine whose
// other cores are all busy would keep them: each helper finds an earlier
// thread on its core between its runs of pages, steps aside, and finds it
// there again when woken. The files are still those of one thread.
TEST(SiteThreads, ThreadsSharingOneCoreGiveTheFilesOfOne) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  const int cpu = ::sched_getcpu();
  ASSERT_GE(cpu, 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);  // this thread, and the threads it starts
  struct Restore {
    cpu_set_t set;
    ~Restore() { ::sched_setaffinity(0, sizeof set, &set); }
  } restore{before};
  const SiteTreeCards cards = testing::fake_tree_cards();
  // Runs of 32 pages: about twenty per thread, so that each steps aside
  // again and again.
  const FamilyTree tree = threaded_site_family(1500);
  const std::vector<SiteFile> files_of_one = build_site_files(tree, threaded_site_options(), &cards, 1);
  for (std::size_t threads : {2u, 3u, 8u}) {
    SCOPED_TRACE(fmt::format("{} threads", threads));
    EXPECT_EQ(build_site_files(tree, threaded_site_options(), &cards, threads), files_of_one);
  }
}

// A caller's language override holds for the pages other threads compose.
TEST(SiteThreads, PagesOnOtherThreadsSpeakTheCallersLanguage) {
  const FamilyTree tree = threaded_site_family(120);
  const SiteTreeCards cards = testing::fake_tree_cards();
  ThreadLocaleOverride german(build_locale_table("de"));
  const std::vector<SiteFile> one = build_site_files(tree, threaded_site_options(), &cards, 1);
  ASSERT_NE(one.back().contents.find(lookup_text("relation.children")), std::string::npos);
  ASSERT_NE(lookup_text("relation.children"), build_locale_table("en").get("relation.children"));
  EXPECT_EQ(build_site_files(tree, threaded_site_options(), &cards, 3), one);
}

// `take` refusing a file: nothing more is handed out and nothing hangs;
// composing failing: the failure reaches the caller after the files
// before it, in order, whichever thread met it.
TEST(SiteThreads, ARefusalOrAFailureEndsTheFilesWhereOneThreadWould) {
  const FamilyTree tree = threaded_site_family(150);
  const SiteTreeCards plain = testing::fake_tree_cards();
  SiteOptions options = threaded_site_options();
  options.root_person = "@I5@";  // the tree page's focus, never the failing one
  const std::vector<SiteFile> all = build_site_files(tree, options, &plain, 1);
  struct Case {
    std::size_t refuse_at;  // the file `take` refuses; none past the end
    std::optional<std::string> failing_focus;
  } cases[] = {{0, std::nullopt}, {3, std::nullopt}, {4, std::nullopt}, {77, std::nullopt}, {152, std::nullopt},
               {1000, std::string("@I0@")}, {1000, std::string("@I57@")}, {1000, std::string("@I99@")}};
  for (const Case& c : cases) {
    for (std::size_t threads : {1u, 3u}) {
      SCOPED_TRACE(fmt::format("refuse {} fail {} threads {}", c.refuse_at, c.failing_focus.value_or("-"), threads));
      SiteTreeCards cards = plain;
      if (c.failing_focus)
        cards.lay_out = [&, inner = plain.lay_out](const FamilyTree& t, const std::string& focus, std::int32_t g) {
          if (focus == *c.failing_focus) throw std::runtime_error("no layout for " + focus);
          return inner(t, focus, g);
        };
      std::vector<SiteFile> taken;
      std::atomic<int> offered = 0;
      std::string failure;
      try {
        build_site_files_each(
            tree, options, &cards,
            [&](SiteFile&& file) {
              ++offered;
              if (taken.size() == c.refuse_at) return false;
              taken.push_back(std::move(file));
              return true;
            },
            threads);
      } catch (const std::runtime_error& e) {
        failure = e.what();
      }
      std::size_t expected = std::min(c.refuse_at, all.size());
      if (c.failing_focus) {
        EXPECT_EQ(failure, "no layout for " + *c.failing_focus);
        // The files before the first that draws the failing person in focus.
        const std::string focus_rect = "class=\"focus\" data-id=\"" + *c.failing_focus + "\"";
        expected = 0;
        while (expected < all.size() && all[expected].contents.find(focus_rect) == std::string::npos) ++expected;
        ASSERT_LT(expected, all.size());
      } else {
        EXPECT_EQ(failure, "");
      }
      EXPECT_EQ(taken.size(), expected);
      EXPECT_EQ(offered.load(), static_cast<int>(expected + (c.refuse_at < all.size() ? 1 : 0)));
      for (std::size_t i = 0; i < taken.size() && i < all.size(); ++i) EXPECT_EQ(taken[i], all[i]) << i;
    }
  }
}

// The files as made for a writer on several threads: the first ones in
// order, then every page once under its number, the same bytes as the
// ordered files, in the caller's language; a refusal or a failure stops
// the pages soon (each thread ends after the page it holds) and a
// failure reaches the caller.
TEST(SiteThreads, PagesAsMadeEqualTheOrderedFiles) {
  const FamilyTree tree = threaded_site_family(203);
  const SiteTreeCards plain = testing::fake_tree_cards();
  ThreadLocaleOverride german(build_locale_table("de"));
  const std::vector<SiteFile> all = build_site_files(tree, threaded_site_options(), &plain, 1);
  const std::size_t first = 3;  // style.css, index.html, tree.html
  ASSERT_EQ(all[2].path, "tree.html");
  struct Case {
    std::size_t threads;
    std::optional<std::size_t> refused_page;
    std::optional<std::string> failing_focus;
    std::optional<std::size_t> refused_first;  // no page may follow it
  } cases[] = {{1, {}, {}, {}},   {2, {}, {}, {}},  {3, {}, {}, {}},         {0, {}, {}, {}},
               {3, 0, {}, {}},    {3, 150, {}, {}}, {1, 40, {}, {}},         {2, {}, "@I120@", {}},
               {1, {}, "@I7@", {}}, {3, {}, {}, 0},   {2, {}, {}, 1},          {3, {}, {}, 2},
               {1, {}, {}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("threads {} refuse {} fail {} refuse first {}", c.threads, c.refused_page.value_or(999),
                             c.failing_focus.value_or("-"), c.refused_first.value_or(999)));
    SiteTreeCards cards = plain;
    if (c.failing_focus)
      cards.lay_out = [&, inner = plain.lay_out](const FamilyTree& t, const std::string& focus, std::int32_t g) {
        if (focus == *c.failing_focus) throw std::runtime_error("no layout for " + focus);
        return inner(t, focus, g);
      };
    std::vector<SiteFile> firsts;
    std::mutex mutex;
    std::vector<std::optional<SiteFile>> pages(all.size() - first);
    std::size_t offered = 0;
    std::atomic<std::size_t> firsts_handed = 0;  // pages may be made before, but handed only after
    std::string failure;
    try {
      build_site_files_as_made(
          tree, threaded_site_options(), &cards,
          [&](SiteFile&& file) {
            if (c.refused_first == firsts.size()) return false;
            firsts.push_back(std::move(file));
            ++firsts_handed;
            return true;
          },
          [&](std::size_t index, const std::string& path, std::string_view bytes) {
            std::lock_guard lock(mutex);
            EXPECT_EQ(firsts_handed.load(), first) << "page " << index << " before the first files";
            ++offered;
            EXPECT_LT(index, pages.size());
            if (index >= pages.size()) return false;
            EXPECT_FALSE(pages[index].has_value()) << index;
            if (c.refused_page == index) return false;
            pages[index] = SiteFile{path, std::string(bytes)};
            return true;
          },
          c.threads);
    } catch (const std::runtime_error& e) {
      failure = e.what();
    }
    if (c.refused_first) {
      EXPECT_EQ(firsts, std::vector<SiteFile>(all.begin(), all.begin() + *c.refused_first));
      EXPECT_EQ(offered, 0u);
      EXPECT_EQ(failure, "");
      continue;
    }
    EXPECT_EQ(firsts, std::vector<SiteFile>(all.begin(), all.begin() + first));
    std::size_t made = 0;
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (pages[i]) {
        EXPECT_EQ(*pages[i], all[first + i]) << i;
        ++made;
      }
    if (c.failing_focus) {
      EXPECT_EQ(failure, "no layout for " + *c.failing_focus);
      EXPECT_LT(made, pages.size());
    } else {
      EXPECT_EQ(failure, "");
    }
    if (c.refused_page) {
      EXPECT_FALSE(pages[*c.refused_page].has_value());
      // On one thread nothing comes after it; other threads may still
      // hand out the pages they hold.
      if (c.threads == 1) {
        EXPECT_EQ(offered, *c.refused_page + 1);
      }
    }
    if (!c.refused_page && !c.failing_focus) {
      EXPECT_EQ(made, pages.size());
    }
  }
}


// A provider that binds with the pages' links has the pages named and the
// index's rows made on another thread beside its cards: the same files as
// the plain provider's, in the caller's language, on one thread or two; a
// provider that fails while binding fails the export and leaves nothing
// running.
TEST(SiteThreads, APageLinkedProviderGivesThePlainProvidersFiles) {
  const FamilyTree tree = threaded_site_family(150);
  const SiteTreeCards plain = testing::fake_tree_cards();
  SiteTreeCards linked = plain;
  bool fail_binding = false;
  linked.bind = [lay_out = plain.lay_out](const FamilyTree& t) {
    return [&t, lay_out](const std::string& focus, std::int32_t generations) { return lay_out(t, focus, generations); };
  };
  linked.bind_pages = [&fail_binding, lay_out = plain.lay_out](
                          const FamilyTree& t,
                          const std::function<std::optional<std::string_view>(const std::string&)>& page_link) {
    // As a provider keeping each card's link does: every person's link asked once.
    for (const auto& [id, person] : t.persons) (void)page_link(id);
    if (fail_binding) throw std::runtime_error("no cards");
    return std::function<SiteTreeLayout(const std::string&, std::int32_t)>(
        [&t, lay_out](const std::string& focus, std::int32_t generations) { return lay_out(t, focus, generations); });
  };
  linked.append_page_linked = [render = plain.render](
                                  std::string& out, const SiteTreeLayout& layout,
                                  const std::function<std::optional<std::string_view>(const std::string&)>& link_of) {
    std::unordered_map<std::string, std::string> links;
    for (const std::string_view card : layout.card_person_ids)
      if (const std::string id(card); auto link = link_of(id)) links.emplace(id, std::string(*link));
    out += render(layout, links);
  };
  for (const char* language : {"en", "de"}) {
    SCOPED_TRACE(language);
    ThreadLocaleOverride speaking(build_locale_table(language));
    const std::vector<SiteFile> expected = build_site_files(tree, threaded_site_options(), &plain, 1);
    for (std::size_t threads : {1u, 2u}) EXPECT_EQ(build_site_files(tree, threaded_site_options(), &linked, threads), expected);
  }
  fail_binding = true;
  EXPECT_THROW(build_site_files(tree, threaded_site_options(), &linked, 2), std::runtime_error);
}

// What the export bound its provider to stands until the last page is
// handed over, whichever thread hands it: helpers slower than the caller
// still make and hand over their pages with it, the same bytes as on one
// thread, and it goes once the export returns.
TEST(SiteThreads, TheBoundProviderOutlastsEveryPageHandedOver) {
  const FamilyTree tree = threaded_site_family(203);
  const SiteTreeCards plain = testing::fake_tree_cards();
  const std::vector<SiteFile> all = build_site_files(tree, threaded_site_options(), &plain, 1);
  const std::size_t first = 3;  // style.css, index.html, tree.html
  struct Binding {
    explicit Binding(std::atomic<int>& standing) : standing(standing) { ++standing; }
    ~Binding() { --standing; }
    std::atomic<int>& standing;
  };
  std::atomic<int> standing{0};
  SiteTreeCards cards = plain;
  cards.bind = [&standing, lay_out = plain.lay_out](const FamilyTree& t) {
    auto binding = std::make_shared<Binding>(standing);
    return std::function<SiteTreeLayout(const std::string&, std::int32_t)>(
        [&t, &standing, lay_out, binding](const std::string& focus, std::int32_t generations) {
          EXPECT_EQ(standing.load(), 1) << "laid out after the provider went: " << focus;
          return lay_out(t, focus, generations);
        });
  };
  for (std::size_t threads : {2u, 3u}) {
    SCOPED_TRACE(threads);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::optional<SiteFile>> pages(all.size() - first);
    build_site_files_as_made(
        tree, threaded_site_options(), &cards, [](SiteFile&&) { return true; },
        [&](std::size_t index, const std::string& path, std::string_view bytes) {
          // The helpers lag behind: the caller makes the last pages of
          // every run but theirs and is done long before them.
          if (std::this_thread::get_id() != caller) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          EXPECT_EQ(standing.load(), 1) << "page " << index << " handed over after the provider went";
          std::lock_guard lock(mutex);
          if (index >= pages.size() || pages[index]) return false;
          pages[index] = SiteFile{path, std::string(bytes)};
          return true;
        },
        threads);
    EXPECT_EQ(standing.load(), 0);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      ASSERT_TRUE(pages[i].has_value()) << i;
      EXPECT_EQ(*pages[i], all[first + i]) << i;
    }
  }
}

// The person pages come in id order, byte by byte, also for ids that share
// long starts, are starts of others, or hold bytes past ASCII.
TEST(SiteThreads, PersonPagesComeInIdOrder) {
  const std::vector<std::string> ids = {"@I1@",           "@I10@",          "@I2@",       "@Ilong-start-10@",
                                        "@Ilong-start-1@", "@Ilong-start-2@", "@Ilong-start", "@Ilong-start-\xC3\xA9@",
                                        "@Ilong-start-\x01@", "@I\xFF@",       "X",          "@Ilong-start-10@a", "@I\x80@"};
  FamilyTree tree = FamilyTree::new_empty();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Person p = Person::create(ids[i]);
    p.name.given = fmt::format("P{}", i);
    tree.persons.emplace(p.id, std::move(p));
  }
  std::vector<std::size_t> order(ids.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ids[a] < ids[b]; });
  std::vector<std::string> expected;
  for (std::size_t i : order) expected.push_back(fmt::format("persons/P{}.html", i));
  for (std::size_t threads : {1u, 2u}) {
    const std::vector<SiteFile> files = build_site_files(tree, threaded_site_options(), nullptr, threads);
    std::vector<std::string> pages;
    for (const SiteFile& file : files)
      if (file.path.generic_string().starts_with("persons/")) pages.push_back(file.path.generic_string());
    EXPECT_EQ(pages, expected) << threads;
  }
}

}  // namespace
}  // namespace corvane::site_threads_test
