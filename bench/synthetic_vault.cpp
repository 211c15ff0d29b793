/*
 * Turns a shape and a seed into a family tree, writes it out as a folder of notes, and loads that
 * folder back, either cached or timed. One seeded random stream drives each generation run, so the
 * order of the draws is part of the result: adding, dropping or moving a draw changes what comes
 * after it. The tree is grown in memory first, couple by couple and generation by generation, then
 * handed whole to the note writer, while place notes are written by a loop of their own. Writers
 * report failure as a text, and the loaders end the program.
 */
#include "synthetic_vault.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <map>

#include <fmt/format.h>

#include "bench_timing.hpp"
#include "load/vault_load.hpp"
#include "notes/note_file.hpp"
#include "notes/place_frontmatter.hpp"
#include "notes/writer.hpp"
#include "text.hpp"

namespace corvane::bench {

namespace {

// splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // Unsigned addition wraps, and because the step is odd the state passes through every 64-bit
    // value before it repeats; a seed of 0 works like any other.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. An n of 0 yields 0 without a draw, which avoids a division by zero.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
  // True for draws 0 to percent - 1, so 30 means 30 in 100. A draw is used up whichever way it
  // falls.
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

constexpr std::array<const char*, 12> kMale = {"Jan", "Piotr", "Józef", "Tomasz", "Adam", "Karol",
                                               "Stanisław", "Franciszek", "Michał", "Wojciech", "Antoni", "Paweł"};
constexpr std::array<const char*, 12> kFemale = {"Anna", "Maria", "Zofia", "Ewa", "Katarzyna", "Agnieszka",
                                                 "Helena", "Jadwiga", "Marianna", "Barbara", "Teresa", "Rozalia"};
constexpr std::array<const char*, 10> kSurnames = {"Kowalski", "Nowak", "Wiśniewski", "Wójcik", "Kamiński",
                                                   "Lewandowski", "Zieliński", "Szymański", "Dąbrowski", "Kozłowski"};
constexpr std::array<const char*, 10> kTowns = {"Kraków", "Tarnów", "Bochnia", "Wieliczka", "Myślenice",
                                                "Nowy Sącz", "Gorlice", "Limanowa", "Brzesko", "Dębica"};

// Holds the state of one generation run. The shape is kept by reference and must outlive the Gen,
// and run() expects the empty tree it is built with, since person ids are counted from the tree's
// size.
struct Gen {
  const SyntheticVaultShape& shape;
  Rng rng;
  FamilyTree tree;
  std::size_t family_count = 0;
  std::uint64_t union_count = 0;

  // Indexes count from 0 and ids from 1, so index 0 is "L1".
  std::string place_id(std::size_t i) const { return fmt::format("L{}", i + 1); }
  std::string place_name(std::size_t i) const { return synthetic_place_name(i); }
  PlaceRef some_place() {
    // One draw serves both the id and the name, so a reference's text agrees with the place it
    // links to.
    std::size_t i = rng.below(shape.places);
    return PlaceRef{PlaceId{place_id(i)}, place_name(i)};
  }
  SourceCitation some_citation() {
    SourceCitation c;
    // The number runs from 1 to shape.sources, the same range run() gives its sources, which are
    // keyed there in the form "@S7@".
    c.target = SourceId{fmt::format("S{}", rng.below(shape.sources) + 1)};
    c.page = fmt::format("{}", rng.below(400) + 1);
    if (rng.chance(30)) c.certainty = Certainty::Primary;
    return c;
  }
  // The second chance applies to what the first leaves: 40% bare years, 12% "ABT" (20% of the
  // other 60%) and 48% full dates. Days stop at 28, so each date exists in any month, February
  // included.
  std::string date(int year) {
    if (rng.chance(40)) return fmt::format("{}", year);
    if (rng.chance(20)) return fmt::format("ABT {}", year);
    return fmt::format("{}-{:02}-{:02}", year, rng.below(12) + 1, rng.below(28) + 1);
  }

  // The id comes from the current number of persons, so it stays unique as long as persons are
  // added and none removed. Returns the key under which the person is stored.
  std::string add_person(bool male, const std::string& surname, int born) {
    Person p = Person::create(fmt::format("@I{}@", tree.persons.size() + 1));
    p.sex = male ? Sex::Male : Sex::Female;
    p.name.given = male ? kMale[rng.below(kMale.size())] : kFemale[rng.below(kFemale.size())];
    p.name.surname = surname;
    Event birth;
    birth.kind = EventKind::Birth;
    birth.date = date(born);
    birth.place = some_place();
    birth.sources.push_back(some_citation());
    p.birth = std::move(birth);
    // The year is tested first, so births from 1900 on use no draw here. A death falls 30 to 79
    // years after the birth.
    if (born < 1900 && rng.chance(80)) {
      Event death;
      death.kind = EventKind::Death;
      death.date = date(born + 30 + static_cast<int>(rng.below(50)));
      death.place = some_place();
      p.death = std::move(death);
    }
    if (rng.chance(50)) {
      Event residence;
      residence.kind = EventKind::Residence;
      residence.date = date(born + 20 + static_cast<int>(rng.below(20)));
      residence.place = some_place();
      p.events.push_back(std::move(residence));
    }
    if (rng.chance(40)) {
      Attribute occupation;
      occupation.kind = AttributeKind::Occupation;
      occupation.value = rng.chance(50) ? "farmer" : "carpenter";
      p.attributes.push_back(std::move(occupation));
    }
    if (rng.chance(30)) p.notes = "Found in the parish books; see the sources.";
    // Copied before the person is moved into the tree, since p.id can't be relied on afterwards.
    std::string id = p.id;
    tree.persons.emplace(id, std::move(p));
    return id;
  }

  // Both spouses must already be in the tree, as at() throws otherwise. Links are set in both
  // directions: the family lists its members, and each member lists the family.
  void add_family(const std::string& husband, const std::string& wife, int year, std::vector<std::string>& next) {
    Family f;
    f.id = fmt::format("@F{}@", ++family_count);
    // Partners are stored in text order, not by role: "@I10@" comes before "@I9@", whoever is the
    // husband.
    f.partner1 = std::min(husband, wife);
    f.partner2 = std::max(husband, wife);
    // The counter moves only when an id is given, so union ids run without gaps while the other
    // families have none.
    if (rng.chance(60)) f.union_id = UnionId{++union_count};
    Event marriage;
    marriage.kind = EventKind::Marriage;
    marriage.date = date(year);
    marriage.place = some_place();
    marriage.sources.push_back(some_citation());
    f.events.push_back(std::move(marriage));
    tree.persons.at(husband).families_as_spouse.push_back(f.id);
    tree.persons.at(wife).families_as_spouse.push_back(f.id);
    // A copy, because the loop below inserts into tree.persons while still using the name. The
    // dereference relies on add_person having set a surname.
    const std::string surname = *tree.persons.at(husband).name.surname;
    std::size_t children = 1 + rng.below(5);
    // The size limit is checked before each child, so the last family may get fewer children than
    // drawn, and the tree doesn't outgrow shape.persons.
    for (std::size_t i = 0; i < children && tree.persons.size() < shape.persons; ++i) {
      // Births are two years apart: a marriage in 1800 gives children born in 1801, 1803 and so
      // on, up to 1809.
      std::string child = add_person(rng.chance(50), surname, year + 1 + static_cast<int>(i) * 2);
      f.children.push_back(child);
      if (rng.chance(3)) f.child_kinds[child] = ChildKind::Adopted;
      tree.persons.at(child).families_as_child.push_back(f.id);
      next.push_back(child);
    }
    tree.families.emplace(f.id, std::move(f));
  }

  void run() {
    for (std::size_t i = 0; i < shape.sources; ++i) {
      Source s;
      s.id = fmt::format("@S{}@", i + 1);
      s.title = fmt::format("Parish register of {} {}", place_name(i % shape.places), 1800 + i);
      s.repository = "Diocesan archive";
      tree.sources.emplace(s.id, std::move(s));
    }
    std::vector<std::string> generation;
    int year = 1800;
    while (tree.persons.size() < shape.persons) {
      // Fresh founders whenever a generation has no couples left to form.
      while (generation.size() < 2 && tree.persons.size() + 2 <= shape.persons) {
        // Founders come in pairs, and the loop condition leaves room for both. In 1800 they are
        // born in 1775 and 1777, so they marry at about 25 and 23.
        generation.push_back(add_person(true, kSurnames[rng.below(kSurnames.size())], year - 25));
        generation.push_back(add_person(false, kSurnames[rng.below(kSurnames.size())], year - 23));
      }
      // Reached when fewer than two places are left and no couple can be formed; the tree then
      // ends one person short. A shape of one person gives an empty tree.
      if (generation.size() < 2) break;
      std::vector<std::string> men, women, next;
      for (const auto& id : generation) (tree.persons.at(id).sex == Sex::Male ? men : women).push_back(id);
      std::size_t couples = std::min(men.size(), women.size());
      // A generation of one sex forms no couple. Clearing it lets the next pass add founders; left
      // as it was, with two or more members, it would repeat this pass forever.
      if (couples == 0) {
        generation.clear();
        continue;
      }
      for (std::size_t i = 0; i < couples && tree.persons.size() < shape.persons; ++i)
        add_family(men[i], women[i], year, next);
      // Only the children go on. Those of 1800 marry in 1825, aged 16 to 24.
      generation = std::move(next);
      year += 25;
    }
    tree.rebuild_family_memberships();
  }
};

}  // namespace

std::string synthetic_place_name(std::size_t i) {
  // The first ten indexes give bare towns and later ones add a number: index 23 is town 3 with 23
  // / 10 + 1, "Wieliczka 3".
  return i < kTowns.size() ? kTowns[i] : fmt::format("{} {}", kTowns[i % kTowns.size()], i / kTowns.size() + 1);
}

namespace {
// Namesakes: place 10k+9 carries the name of place 10k+8.
std::string synthetic_note_name(std::size_t i) { return synthetic_place_name(i % 10 == 9 ? i - 1 : i); }
}  // namespace

void vary_place_texts(FamilyTree& tree, std::size_t places, std::uint64_t seed, bool unlink_all) {
  Rng rng(seed);
  auto vary = [&](std::optional<PlaceRef>& ref) {
    if (!ref) return;
    // Drawn before the form is chosen, even for forms that ignore it.
    std::size_t k = rng.below(places);
    std::string name = synthetic_note_name(k);
    // The limits below are cumulative: 30% linked, 25% bare names, 15% with county and country,
    // 10% in upper case with spaces, 10% unknown names and 10% shared names.
    std::size_t form = rng.below(100);
    PlaceRef out;
    if (form < 30) {
      out = PlaceRef{PlaceId{fmt::format("L{}", k + 1)}, name};
    } else if (form < 55) {
      out.text = name;
    } else if (form < 70) {
      // The county follows the same k % 50 rule as write_synthetic_places, which tells namesakes
      // apart: places 8 and 9 are both "Brzesko", in Powiat 8 and Powiat 9.
      out.text = fmt::format("{}, Powiat {}, Polska", name, k % 50);
    } else if (form < 80) {
      out.text = fmt::format("  {}  ", text::to_upper(name));
    } else if (form < 90) {
      out.text = fmt::format("Zagroda {}, Polska", rng.below(2000));
    } else {
      out.text = synthetic_note_name(10 * rng.below(places / 10 + 1) + 8);
    }
    if (unlink_all) out.id.reset();
    ref = std::move(out);
  };
  for (auto& [id, p] : tree.persons) {
    if (p.birth) vary(p.birth->place);
    if (p.death) vary(p.death->place);
    for (auto& e : p.events) vary(e.place);
    for (auto& a : p.attributes) vary(a.place);
  }
  for (auto& [id, f] : tree.families)
    for (auto& e : f.events) vary(e.place);
}

std::string write_synthetic_places(const std::filesystem::path& folder, std::size_t count, std::size_t file_entries) {
  for (std::size_t i = 0; i < count; ++i) {
    PlaceFrontmatterOut place;
    place.id = fmt::format("L{}", i + 1);
    place.name = synthetic_note_name(i);
    // Places lie on a grid with steps of 0.02 degrees: latitude runs through 100 values, then
    // longitude moves on. Index 250 lands at 50.00, 19.04.
    place.lat = 49.0 + static_cast<double>(i % 100) / 50.0;
    place.lon = 19.0 + static_cast<double>(i / 100) / 50.0;
    place.county = fmt::format("Powiat {}", i % 50);
    place.country = "Polska";
    if (i % 7 == 0) place.aliases.push_back("Old " + place.name);
    auto text = render_place_front_matter(place);
    // Stops at the first failure; notes written before it stay on disk.
    if (!text) return text.error().message;
    auto r = write_note_if_changed(folder / "Places" / (place.id.value() + ".md"), *text, true);
    if (!r.has_value()) return r.error().display();
  }
  std::string json = "{\n  \"entries\": {";
  for (std::size_t j = 0; j < file_entries; ++j) {
    // The comma goes before each entry except the first, so none trails, and zero entries still
    // give valid JSON. Doubled braces are fmt's escape for a single one.
    json += fmt::format(
        "{}\n    \"osada {}\": {{\"raw_first_seen\": \"Osada {}\", \"coord\": {{\"lat\": {}, \"lon\": {}, "
        "\"source\": \"geonames\", \"country\": \"Polska\"}}, \"admin\": [\"polska\"], "
        "\"hierarchy\": {{\"county\": null, \"region\": \"Małopolskie\", \"country\": \"Polska\", \"parish\": null}}}}",
        j == 0 ? "" : ",", j, j, 49.0 + static_cast<double>(j % 90) / 40.0, 19.5 + static_cast<double>(j % 70) / 35.0);
  }
  json += "\n  }\n}\n";
  auto r = write_note_if_changed(folder / "places.json", json, true);
  if (!r.has_value()) return r.error().display();
  return {};
}

std::vector<PlaceNote> synthetic_unplaced_places(std::size_t count, std::uint64_t seed) {
  // Towns the built-in data knows, several with namesakes in other countries.
  static constexpr std::array<const char*, 16> kKnown = {
      "Kraków",  "Tarnów",   "Bochnia", "Nowy Sącz", "Kingston", "Springfield", "Paris",   "London",
      "Posen",   "Lemberg",  "Berlin",  "Richmond",  "Newport",  "Frankfurt",   "Wrocław", "Gorlice"};
  static constexpr std::array<const char*, 4> kCountries = {"Polska", "England", "Deutschland", "USA"};
  static constexpr std::array<const char*, 4> kBuildings = {"Church", "Chapel", "Castle", "Kościół"};
  Rng rng(seed);
  std::vector<PlaceNote> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    PlaceNote n;
    n.id = fmt::format("L{}", i + 1);
    std::string town = kKnown[rng.below(kKnown.size())];
    std::string country = kCountries[rng.below(kCountries.size())];
    // Cumulative limits again: 30% town and country, 15% with region, 15% bare towns, 10%
    // buildings, 5% cathedrals, 5% country names and 20% farmstead-like names. Town and country
    // are drawn independently, so they need not belong together.
    std::size_t form = rng.below(100);
    if (form < 30) {
      n.name = town;
      n.country = country;
    } else if (form < 45) {
      n.name = town;
      n.region = "Małopolskie";
      n.country = "Polska";
    } else if (form < 60) {
      n.name = town;
    } else if (form < 70) {
      n.name = kBuildings[rng.below(kBuildings.size())];
      n.county = rng.chance(50) ? town : "Near " + town;
      n.country = country;
    } else if (form < 75) {
      n.name = town + " Cathedral";
    } else if (form < 80) {
      n.name = country;
    } else {
      n.name = fmt::format("Zagroda {}", rng.below(5000));
      n.county = fmt::format("Powiat {}", rng.below(50));
      n.country = "Polska";
    }
    out.push_back(std::move(n));
  }
  return out;
}

FamilyTree synthetic_family_tree(const SyntheticVaultShape& shape) {
  Gen g{shape, Rng(shape.seed), FamilyTree::new_empty()};
  g.run();
  // A member of a local isn't moved implicitly on return, so without std::move the whole tree
  // would be copied.
  return std::move(g.tree);
}

std::string write_synthetic_vault(const std::filesystem::path& folder, const SyntheticVaultShape& shape) {
  Gen g{shape, Rng(shape.seed), FamilyTree::new_empty()};
  g.run();
  if (auto written = write_all_notes(g.tree, folder); !written) return written.error().display();
  for (std::size_t i = 0; i < shape.places; ++i) {
    PlaceFrontmatterOut place;
    place.id = g.place_id(i);
    // Same id and name functions as some_place(), so the references in the tree match the notes
    // written here.
    place.name = g.place_name(i);
    place.lat = 49.0 + static_cast<double>(i % 100) / 50.0;
    place.lon = 19.0 + static_cast<double>(i / 100) / 50.0;
    auto text = render_place_front_matter(place);
    if (!text) return text.error().message;
    auto r = write_note_if_changed(folder / "Places" / (place.id.value() + ".md"), *text, true);
    if (!r.has_value()) return r.error().display();
  }
  return {};
}

std::filesystem::path bench_vault(std::size_t persons) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / fmt::format("corvane-bench-vault-{}", persons);
  // An existing "Persons" folder means the vault is reused as it stands, so changes to the
  // generator or the numbers below show up only once the folder is gone. Otherwise any remains are
  // cleared before writing.
  if (!std::filesystem::exists(folder / "Persons")) {
    SyntheticVaultShape shape;
    shape.persons = persons;
    shape.seed = 42;
    // Sources and places grow with the vault: 50,000 persons get 510 sources and 1,020 places.
    shape.sources = persons / 100 + 10;
    shape.places = persons / 50 + 20;
    std::filesystem::remove_all(folder);
    std::string error = write_synthetic_vault(folder, shape);
    if (!error.empty()) fmt::print(stderr, "generating {}: {}\n", folder.string(), error);
  }
  return folder;
}

const FamilyTree& bench_tree(std::size_t persons) {
  static std::map<std::size_t, FamilyTree> trees;
  auto it = trees.find(persons);
  if (it != trees.end()) return it->second;
  auto loaded = read_family_tree(bench_vault(persons));
  if (!loaded) {
    fmt::print(stderr, "{}\n", loaded.error().display());
    std::exit(1);
  }
  // Inserting into a std::map leaves references to its elements valid, so a tree handed out
  // earlier survives loads of other sizes.
  return trees.emplace(persons, std::move(*loaded)).first->second;
}

TimedLoad timed_vault_loads(const std::filesystem::path& vault, std::size_t runs) {
  std::vector<double> loads;
  TimedLoad result;
  for (std::size_t i = 0; i < std::max<std::size_t>(runs, 1); ++i) {
    result.tree.reset();
    auto start = Clock::now();
    auto loaded = read_family_tree(vault);
    // Taken right after the read, so neither the error check nor the move into shared ownership
    // counts towards the time.
    loads.push_back(ms_since(start));
    if (!loaded) {
      fmt::print(stderr, "{}\n", loaded.error().display());
      std::exit(1);
    }
    result.tree = std::make_shared<const FamilyTree>(std::move(*loaded));
  }
  result.median_ms = median(std::move(loads));
  return result;
}

}  // namespace corvane::bench
