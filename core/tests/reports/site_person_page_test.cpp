// One person's page body of the static site, case by case.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <array>
#include <functional>
#include <random>

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "i18n/thread_locale.hpp"
#include "notes/titles.hpp"
#include "reports/pdf_tools.hpp"
#include "reports/site_files.hpp"
#include "reports/site_person_page.hpp"
#include "reports/site_test_support.hpp"
#include "text.hpp"

namespace corvane::site_person_page_test {
namespace {

using testing::event_of;

// The same context with the export's persons' table (fill_site_people)
// in place of its maps: every person in id order, a page where page_stems
// gives one.
SiteContext with_people_table(const SiteContext& each) {
  std::vector<const Person*> persons;
  for (const auto& [id, person] : each.tree.persons) persons.push_back(&person);
  std::sort(persons.begin(), persons.end(), [](const Person* a, const Person* b) { return a->id < b->id; });
  std::vector<std::optional<std::string_view>> stems;
  for (const Person* person : persons) {
    auto stem = each.page_stems.find(person->id);
    stems.push_back(stem == each.page_stems.end() ? std::nullopt : std::optional<std::string_view>(stem->second));
  }
  SiteContext table = each;
  fill_site_people(table, std::move(persons), stems);
  return table;
}

// A person's whole page, its frame included, as an export writes it.
std::string whole_page(const SiteContext& context, const Person& person) {
  std::string page;
  std::string scratch;
  append_site_page_head(page, context.options, site_person_name(context, person, scratch), "../style.css", false,
                        &context);
  append_site_person_page(page, context, person);
  append_site_page_tail(page, &context);
  return page;
}

struct Fixture {
  FamilyTree tree;
  SiteOptions options{"Hill & Dale", std::nullopt, 0};

  Person& person(const std::string& id, const std::string& given, std::optional<std::string> born = std::nullopt) {
    Person p = Person::create(id);
    p.name.given = given;
    if (born) p.birth = event_of(EventKind::Birth, born);
    return tree.persons.insert_or_assign(id, std::move(p)).first->second;
  }
  Family& family(const std::string& id, std::optional<std::string> p1, std::optional<std::string> p2,
                 std::vector<std::string> children = {}) {
    Family f;
    f.id = id;
    f.partner1 = std::move(p1);
    f.partner2 = std::move(p2);
    f.children = std::move(children);
    return tree.families.insert_or_assign(id, std::move(f)).first->second;
  }
  // Pages for everyone but the ids given.
  std::string page(const std::string& id, std::vector<std::string> without = {}) {
    tree.rebuild_family_memberships();
    SiteContext context{tree, {}, options, nullptr, {}, {}, {}, {}, {}, {}};
    for (const auto& [pid, p] : tree.persons)
      if (std::find(without.begin(), without.end(), pid) == without.end())
        context.page_stems[pid] = p.name.given.value_or("Unknown");
    // The names and links made once per export give the page made at each use.
    SiteContext once = context;
    fill_site_page_links(once);
    std::string made = site_person_page(context, tree.persons.at(id));
    EXPECT_EQ(site_person_page(once, tree.persons.at(id)), made) << id;
    EXPECT_EQ(site_person_page(with_people_table(context), tree.persons.at(id)), made) << id;
    return made;
  }
};

std::string after_header(const std::string& page) { return page.substr(page.find("</header>") + 9); }

constexpr std::string_view kCrumb = "<p class=\"crumb\"><a href=\"../index.html\">← Hill &amp; Dale</a></p>";

std::string with_crumb(std::string_view rest) { return fmt::format("{}{}", kCrumb, rest); }

TEST(SitePersonPage, NameOnly) {
  Fixture f;
  f.person("@I1@", "Anna \"Ann\" <A>");
  EXPECT_EQ(f.page("@I1@"), with_crumb("<header><h1>Anna \"Ann\" &lt;A&gt;</h1></header>"));
}

TEST(SitePersonPage, Facts) {
  struct Case {
    std::string name;
    std::function<void(Person&)> set;
    std::string facts;  // the dl, or "" for none
  };
  const Case cases[] = {
      {"death without details", [](Person& p) { p.death = event_of(EventKind::Death); },
       "<dl class=\"facts\"><dt>Died</dt><dd>—</dd></dl>"},
      {"birth without details", [](Person& p) { p.birth = event_of(EventKind::Birth); }, ""},
      {"maiden trimmed with a surname",
       [](Person& p) {
         p.name.maiden = "  Nowak ";
         p.name.surname = "Kowalska";
       },
       "<dl class=\"facts\"><dt>Birth surname</dt><dd>Nowak</dd></dl>"},
      {"maiden with a blank surname",
       [](Person& p) {
         p.name.maiden = "Nowak";
         p.name.surname = "  ";
       },
       ""},
      {"born and died with details",
       [](Person& p) {
         p.birth = event_of(EventKind::Birth, "1901", "Hill <Farm>");
         p.death = event_of(EventKind::Death, "ABT 1980");
       },
       "<dl class=\"facts\"><dt>Born</dt><dd>1901, Hill &lt;Farm&gt;</dd><dt>Died</dt><dd>about 1980</dd></dl>"},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.set(f.person("@I1@", "Anna"));
    std::string page = f.page("@I1@");
    std::size_t header_end = page.find("</header>") + 9;
    EXPECT_EQ(page.substr(header_end), c.facts) << c.name;
  }
}

TEST(SitePersonPage, EventDetails) {
  Event e = event_of(EventKind::Census, "1901", "Hill Farm");
  e.value = "farmer";
  e.texts_mut().age = "45";
  EXPECT_EQ(site_event_details(e), "1901, Hill Farm · farmer · age: 45");
  e.texts_mut().cause = "c";
  e.texts_mut().agency = "clerk";
  e.texts_mut().address = "Main St";
  e.texts_mut().note = "n";
  EXPECT_EQ(site_event_details(e), "1901, Hill Farm · farmer · cause: c · age: 45 · recorded by: clerk · address: Main St — n");
  Event only_note = event_of(EventKind::Burial);
  only_note.texts_mut().note = "in the <old> yard";
  EXPECT_EQ(site_event_details(only_note), "in the <old> yard");
  Event dated = event_of(EventKind::Burial, "BEF 1900");
  dated.texts_mut().note = "n";
  EXPECT_EQ(site_event_details(dated), "before 1900 — n");
  EXPECT_EQ(site_event_details(event_of(EventKind::Burial, std::nullopt, "Yard")), "Yard");
  EXPECT_EQ(site_event_details(event_of(EventKind::Burial)), "");
}

TEST(SitePersonPage, EventsAndAttributes) {
  Fixture f;
  Person& p = f.person("@I1@", "Anna");
  Event christening = event_of(EventKind::Other, "1897-05-02", "Kraków");
  christening.event_type = " Christening ";
  p.events = {christening, event_of(EventKind::Census)};
  Attribute job;
  job.kind = AttributeKind::Occupation;
  job.value = "carpenter";
  job.date = "1925";
  job.place = PlaceRef{std::nullopt, "  "};
  job.texts_mut().note = "not shown";
  Attribute place_only;
  place_only.kind = AttributeKind::Other;
  place_only.place = PlaceRef{std::nullopt, "Tarnów"};
  p.attributes = {job, place_only};
  EXPECT_EQ(after_header(f.page("@I1@")),
            "<h2>Events</h2><dl class=\"facts\"><dt>Christening</dt><dd>1897-05-02, Kraków</dd>"
            "<dt>Census</dt><dd></dd></dl><h2>Attributes</h2><dl class=\"facts\"><dt>Occupation</dt>"
            "<dd>carpenter · 1925</dd><dt>Other</dt><dd>Tarnów</dd></dl>");
}

TEST(SitePersonPage, ParentsAndFamilies) {
  Fixture f;
  f.person("@I1@", "Anna");
  f.person("@I2@", "Mother & <Co>");
  f.person("@I3@", "Old", "1900");
  f.person("@I4@", "Young", "1950");
  f.person("@I5@", "Nopage");
  f.person("@I6@", "Quote's \"x\"");
  f.family("@F1@", std::nullopt, "@I2@", {"@I1@"});
  f.family("@F2@", "@I1@", std::nullopt, {"@I9@", "@I8@", "@I4@", "@I3@", "@I5@"});
  Family& second = f.family("@F3@", "@I6@", "@I1@");
  second.events = {event_of(EventKind::Marriage, "1920", "Kraków"), event_of(EventKind::Divorce)};
  EXPECT_EQ(after_header(f.page("@I1@", {"@I5@"})),
            "<h2>Parents</h2><ul class=\"kin\"><li><a href=\"Mother%20&amp;%20&lt;Co&gt;.html\">"
            "Mother &amp; &lt;Co&gt;</a></li></ul>"
            "<h2>Family</h2><ul class=\"kin\">"
            "<li>(unknown) · Children:<ul><li><a href=\"Old.html\">Old</a></li><li><a href=\"Young.html\">Young</a></li>"
            "<li>Nopage</li><li>@I8@</li><li>@I9@</li></ul></li>"
            "<li>Spouse: <a href=\"Quote&#39;s%20&quot;x&quot;.html\">Quote's \"x\"</a> · Marriage 1920, Kraków</li>"
            "</ul>");
}

TEST(SitePersonPage, TwoUnionsOfOneCoupleAreNumbered) {
  Fixture f;
  f.person("@I1@", "Anna");
  f.person("@I2@", "Jan");
  // Two records of one couple, each its own union.
  Family& later = f.family("@F1@", "@I2@", "@I1@");
  later.events = {event_of(EventKind::Marriage, "1896")};
  later.union_id = UnionId{1};
  Family& earlier = f.family("@F2@", "@I2@", "@I1@");
  earlier.events = {event_of(EventKind::Marriage, "1895")};
  earlier.union_id = UnionId{2};
  std::string page = f.page("@I1@");
  EXPECT_NE(page.find("<li>Spouse: <a href=\"Jan.html\">Jan</a> · Union 2 (1896) · Marriage 1896</li>"
                      "<li>Spouse: <a href=\"Jan.html\">Jan</a> · Union 1 (1895) · Marriage 1895</li>"),
            std::string::npos)
      << page;
}

TEST(SitePersonPage, MediaAndNotes) {
  Fixture f;
  Person& p = f.person("@I1@", "Anna");
  p.media = {"scan.pdf", "photos/farm 100%.JPG", "it's \"here\".png"};
  p.notes = "\n  First <line>\n\nthird & last  \n";
  EXPECT_EQ(f.page("@I1@"),
            with_crumb(
                "<header><h1>Anna</h1><img class=\"portrait\" src=\"../photos/farm%20100%25.JPG\" alt=\"\"></header>"
                "<h2>Photos</h2><div class=\"gallery\"><a href=\"../photos/farm%20100%25.JPG\">"
                "<img src=\"../photos/farm%20100%25.JPG\" loading=\"lazy\" alt=\"\"></a>"
                "<a href=\"../it&#39;s%20&quot;here&quot;.png\"><img src=\"../it&#39;s%20&quot;here&quot;.png\" "
                "loading=\"lazy\" alt=\"\"></a></div>"
                "<h2>Notes</h2><p class=\"note\">First &lt;line&gt;\n\nthird &amp; last</p>"));
  p.notes = " \n ";
  EXPECT_EQ(f.page("@I1@").find("Notes"), std::string::npos);
}


// Random families with hostile names, equal and missing birth years,
// children who have no record, couples with several unions, persons
// with up to four families and ids of persons and families spelt in
// several ways: every whole page (frame included) and the
// index's rows made with the export's tables equal those made at each use,
// in two languages; the rows come sorted by key, then markup, also when
// most persons are placeholders of one name whose rows differ only late.
TEST(SitePersonPage, PagesMadeWithTheExportsTablesEqualThoseMadeAtEachUse) {
  const std::string names[] = {"Anna",   "Jan & <Syn>", "Quote's \"x\"", "Zo\u00EB", "\u05D0\u05D1\u05D2",
                               "\xF0\x9F\x8C\xB3 Oak", "bad \x01\xFF", "",          "Living", "100% #1?",
                               "ctl \x01", "It's", "tab\there"};
  const std::string dates[] = {"1850", "ABT 1850", "1850-03-01", "1901", "BEF 1700", "nonsense", "1850"};
  const std::string titles[] = {"Hill & Dale", "<T> \"quoted\" 'x'", "\x02odd\xC3", ""};
  std::mt19937 random(4049);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const SiteTreeCards cards = testing::fake_tree_cards();
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::optional<ThreadLocaleOverride> german;
    if (round % 2) german.emplace(build_locale_table("de"));
    FamilyTree tree = FamilyTree::new_empty();
    const bool crowd = round % 4 == 3;
    const std::size_t count = crowd ? 100 + pick(200) : 2 + pick(24);
    // Most ids spelt as the vault numbers its notes, some otherwise: with a
    // leading zero, numbered far beyond the persons, without the "@", with
    // another letter (a family's), by no number at all.
    auto spelt = [round](char letter, std::size_t i) {
      switch ((i * 5 + static_cast<std::size_t>(round)) % 11) {
        case 0: return fmt::format("@{}0{}@", letter, i);
        case 1: return fmt::format("@{}{}@", letter, 90000000 + i);
        case 2: return fmt::format("{}{}", letter, i);
        case 3: return fmt::format("@{}{}@", letter == 'I' ? 'F' : 'I', i);
        case 4: return fmt::format("@{}{}x@", letter, i);
        default: return fmt::format("@{}{}@", letter, i);
      }
    };
    auto id = [&spelt](std::size_t i) { return spelt('I', i); };
    for (std::size_t i = 0; i < count; ++i) {
      Person p = Person::create(id(i));
      if (crowd && pick(5)) {
        p.name.given = "Living";
        tree.persons.emplace(p.id, std::move(p));
        continue;
      }
      p.name.given = names[pick(std::size(names))];
      if (pick(2)) p.name.surname = names[pick(std::size(names))];
      if (pick(3) == 0) p.name.maiden = names[pick(std::size(names))];
      if (pick(3)) p.birth = event_of(EventKind::Birth, pick(4) ? std::optional(dates[pick(std::size(dates))]) : std::nullopt);
      if (pick(3) == 0) p.death = event_of(EventKind::Death, dates[pick(std::size(dates))], names[pick(std::size(names))]);
      if (pick(5) == 0) p.notes = names[pick(std::size(names))];
      tree.persons.emplace(p.id, std::move(p));
    }
    // Partners and children from a pool a little larger than the persons:
    // some ids have no record.
    auto someone = [&] { return id(pick(count + 2)); };
    const std::size_t families = pick(12);
    for (std::size_t f = 0; f < families; ++f) {
      Family family;
      family.id = spelt('F', f);
      // Now and then the same couple again, as another union.
      if (f > 0 && pick(3) == 0) {
        const Family& before = tree.families.at(spelt('F', pick(f)));
        family.partner1 = before.partner1;
        family.partner2 = before.partner2;
        if (pick(2)) family.union_id = UnionId{static_cast<std::uint32_t>(1 + pick(3))};
      } else {
        if (pick(5)) family.partner1 = someone();
        if (pick(5)) family.partner2 = someone();
      }
      if (pick(2)) family.events.push_back(event_of(EventKind::Marriage, dates[pick(std::size(dates))]));
      for (std::size_t c = pick(6); c > 0; --c) family.children.push_back(someone());
      tree.families.emplace(family.id, std::move(family));
    }
    tree.rebuild_family_memberships();
    // Now and then a person lists a family it is no partner or child of (or
    // one the tree lacks), as a note may: its line names no spouse.
    if (families > 0 && pick(2))
      for (std::size_t k = pick(4); k > 0; --k) {
        Person& listing = tree.persons.at(id(pick(count)));
        (pick(2) ? listing.families_as_spouse : listing.families_as_child).push_back(spelt('F', pick(families + 1)));
      }
    SiteOptions options{titles[pick(std::size(titles))], std::nullopt, static_cast<std::uint32_t>(pick(2) * 2)};
    SiteContext each{tree, {}, options, &cards, {}, {}, {}, {}, {}, {}};
    std::vector<const Person*> persons;
    for (const auto& [pid, person] : tree.persons) {
      persons.push_back(&person);
      if (pick(6)) each.page_stems[pid] = fmt::format("{} {}", person.name.given.value_or(""), pid);
    }
    std::sort(persons.begin(), persons.end(), [](const Person* a, const Person* b) { return a->id < b->id; });
    SiteContext once = each;
    fill_site_page_links(once);
    const SiteContext table = with_people_table(each);
    for (const Person* person : persons) {
      const std::string page = whole_page(each, *person);
      EXPECT_EQ(whole_page(once, *person), page) << person->id;
      EXPECT_EQ(whole_page(table, *person), page) << person->id;
      for (const SiteContext* context : std::array<const SiteContext*, 3>{&each, &once, &table}) {
        std::string document;
        append_site_person_document(document, *context, *person);
        EXPECT_EQ(document, page) << person->id;
      }
    }
    const auto rows = site_people_rows(once, persons);
    EXPECT_EQ(rows, site_people_rows(each, persons));
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    // Whatever order the persons come in.
    std::shuffle(persons.begin(), persons.end(), random);
    EXPECT_EQ(site_people_rows(once, persons), rows);
  }
}

// A whole export against its pieces made at each use: the person pages
// of build_site_files are those made from maps of the note titles' pass
// (a title that is no plain file name leaves its person without a page),
// in id order, and the index lists site_people_rows' rows. On random
// families (some married, some couples again in another union) of
// namesakes (their titles collide and are numbered), names apart sharing
// a sort key, hostile names, the privacy view's placeholders, births with
// and without places, in two languages, on one thread and two.
TEST(SitePersonPage, AnExportsFilesEqualThoseMadeAtEachUse) {
  // Names apart that share a sort key ("Anna", "ANNA"; "Zoë", "Zoe").
  const std::string givens[] = {"Anna", "ANNA", "Jan & <Syn>", "Quote's \"x\"", "Zo\u00EB", "Zoe", "bad \x01\xFF",
                                "Living", "", "a/b"};
  const std::string surnames[] = {"Nowak", "Nowak", "\u05D0\u05D1", "100% #1?", "", "x\\y"};
  const std::string places[] = {"Hill & Dale", "<Town>", "\xF0\x9F\x8C\xB3"};
  std::mt19937 random(4950);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const SiteTreeCards cards = testing::fake_tree_cards();
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    std::optional<ThreadLocaleOverride> german;
    if (round % 3 == 1) german.emplace(build_locale_table("de"));
    FamilyTree tree = FamilyTree::new_empty();
    // Now and then enough persons for the table's texts to be made in several runs.
    const std::size_t count = round % 6 == 4 ? 2100 + pick(1500) : 10 + pick(round % 4 == 3 ? 400 : 60);
    auto id = [](std::size_t i) { return fmt::format("@I{}@", i); };
    for (std::size_t i = 0; i < count; ++i) {
      Person p = Person::create(id(i));
      p.name.given = givens[pick(std::size(givens))];
      if (p.name.given == "Living" && pick(2)) {
        tree.persons.emplace(p.id, std::move(p));  // a placeholder
        continue;
      }
      if (pick(4)) p.name.surname = surnames[pick(std::size(surnames))];
      if (pick(2)) {
        p.birth = event_of(EventKind::Birth, fmt::format("{}", 1800 + pick(5)));
        if (pick(2)) p.birth->place = PlaceRef{std::nullopt, places[pick(std::size(places))]};
      }
      if (pick(4) == 0) p.death = event_of(EventKind::Death, "1900");
      tree.persons.emplace(p.id, std::move(p));
    }
    for (std::size_t f = 0, families = count / 3; f < families; ++f) {
      Family family;
      family.id = fmt::format("@F{}@", f);
      if (f > 0 && pick(8) == 0) {
        // The same couple again, as another union: the lines are numbered.
        const Family& before = tree.families.at(fmt::format("@F{}@", pick(f)));
        family.partner1 = before.partner1;
        family.partner2 = before.partner2;
        family.union_id = UnionId{static_cast<std::uint32_t>(1 + pick(3))};
      } else {
        if (pick(6)) family.partner1 = id(pick(count + 2));
        if (pick(6)) family.partner2 = id(pick(count + 2));
      }
      if (pick(3) == 0) family.events.push_back(event_of(EventKind::Marriage, fmt::format("{}", 1820 + pick(30))));
      for (std::size_t c = pick(5); c > 0; --c) family.children.push_back(id(pick(count + 2)));
      tree.families.emplace(family.id, std::move(family));
    }
    tree.rebuild_family_memberships();
    const SiteOptions options{pick(2) ? "Hill & Dale" : "T", std::nullopt, static_cast<std::uint32_t>(pick(2) * 2)};
    const std::vector<SiteFile> files = build_site_files(tree, options, &cards, 1 + round % 2);

    SiteContext each{tree, {}, options, &cards, {}, {}, {}, {}, {}, {}};
    for (auto& [pid, stem] : assign_person_note_titles(tree.persons))
      if (stem.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos) each.page_stems[pid] = stem;
    std::vector<const Person*> persons;
    for (const auto& [pid, person] : tree.persons) persons.push_back(&person);
    std::sort(persons.begin(), persons.end(), [](const Person* a, const Person* b) { return a->id < b->id; });
    // A title the links' escapes would change names its page by its
    // replacement, numbered in id order where another page has it.
    std::set<std::string> taken;
    for (const auto& [pid, stem] : each.page_stems) taken.insert(stem);
    for (const Person* person : persons) {
      auto stem = each.page_stems.find(person->id);
      if (stem == each.page_stems.end()) continue;
      const std::optional<std::string> replaced = site_page_stem_replacement(stem->second);
      if (!replaced) continue;
      std::string unique = *replaced;
      for (int n = 2; taken.contains(unique); ++n) unique = fmt::format("{} {}", *replaced, n);
      taken.insert(unique);
      stem->second = unique;
    }
    // A name that an earlier page's (in id order) differs from only in
    // letter case is numbered too, by the first number whose name no page
    // has in any case.
    std::set<std::string> lowered;
    for (const auto& [pid, stem] : each.page_stems) lowered.insert(text::to_lower(stem));
    std::set<std::string> seen;
    for (const Person* person : persons) {
      auto stem = each.page_stems.find(person->id);
      if (stem == each.page_stems.end() || seen.insert(text::to_lower(stem->second)).second) continue;
      std::string unique;
      for (int n = 2; unique.empty() || lowered.contains(text::to_lower(unique)); ++n)
        unique = fmt::format("{} {}", stem->second, n);
      lowered.insert(text::to_lower(unique));
      stem->second = unique;
    }
    std::vector<SiteFile> expected;
    for (const Person* person : persons)
      if (auto stem = each.page_stems.find(person->id); stem != each.page_stems.end())
        expected.push_back({"persons/" + stem->second + ".html", whole_page(each, *person)});
    std::vector<SiteFile> pages;
    const SiteFile* index = nullptr;
    for (const SiteFile& file : files) {
      if (file.path.generic_string().starts_with("persons/")) pages.push_back(file);
      if (file.path == "index.html") index = &file;
    }
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].path, expected[i].path);
      EXPECT_EQ(pages[i].contents, expected[i].contents) << expected[i].path;
    }
    ASSERT_NE(index, nullptr);
    std::string rows;
    for (const auto& [key, markup] : site_people_rows(each, persons)) rows += markup;
    const std::string_view listed = "<ul id=\"people\">";
    const std::size_t from = index->contents.find(listed);
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(index->contents.substr(from + listed.size(), rows.size() + 13), rows + "</ul><script>");
    EXPECT_NE(index->contents.find(fmt::format(">{}</p>", xml_escape(lookup_plural_text("count.people", expected.size())))),
              std::string::npos);
  }
}

// The index's rows come sorted by key, then markup, where keys agree in
// their first eight or sixteen bytes and differ after, are starts of one
// another, hold NUL bytes or repeat (placeholders, equal names with and
// without years), in any order of the persons.
TEST(SitePersonPage, IndexRowsSortByKeyThenMarkup) {
  const std::string names[] = {"Maximilian Adler",  "Maximilian Bauer", "Maximilian Adle",  "Maximilian Adlers",
                               "Maximilian Adler X", "Maximilian Adlerx", "Maximilian",       "Maximilia",
                               std::string("ab", 2), std::string("ab\0", 3), std::string("ab\0\0", 4),
                               std::string("ab\0b", 4), "Living",         "Zo\u00EB Adler",   "Zoe Adler",
                               "Jan & <Syn> Zo\u00EB", "Jan & <Syn> Anna", "",                  "aaaaaaaaaaaaaaaa",
                               "aaaaaaaaaaaaaaaab", "aaaaaaaaaaaaaaa"};
  std::mt19937 random(4951);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    FamilyTree tree = FamilyTree::new_empty();
    std::vector<const Person*> persons;
    // The later rounds: a crowd of placeholders, their pages numbered as
    // the note titles number namesakes ("Living", "Living 2", ...).
    const bool crowd = round >= 8;
    const std::size_t count = crowd ? 300 + random() % 3000 : 40 + random() % 200;
    for (std::size_t i = 0; i < count; ++i) {
      Person p = Person::create(fmt::format("@I{}@", i));
      if (crowd && random() % 10) {
        p.name.given = "Living";
        tree.persons.emplace(p.id, std::move(p));
        continue;
      }
      p.name.given = names[random() % std::size(names)];
      if (random() % 3 == 0) p.birth = event_of(EventKind::Birth, std::to_string(1800 + random() % 3));
      tree.persons.emplace(p.id, std::move(p));
    }
    SiteContext context{tree, {}, SiteOptions{"T", std::nullopt, 0}, nullptr, {}, {}, {}, {}, {}, {}};
    for (const auto& [id, person] : tree.persons) {
      persons.push_back(&person);
      const std::string number = id.substr(2, id.size() - 3);
      context.page_stems[id] = crowd ? (number == "0" ? "Living" : fmt::format("Living {}", number))
                                     : fmt::format("p{}", number);
    }
    std::shuffle(persons.begin(), persons.end(), random);
    fill_site_page_links(context);
    const auto rows = site_people_rows(context, persons);
    ASSERT_EQ(rows.size(), persons.size());
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
  }
}

}  // namespace
}  // namespace corvane::site_person_page_test
