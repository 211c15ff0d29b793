// Random vaults through GEDCOM and back: vault -> GEDCOM -> new vault ->
// GEDCOM is byte for byte the same after one cycle, and keeps every
// relation, note, family and name part the vault had.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "exporter/exporters.hpp"
#include "exporter/gedcom_writer.hpp"
#include "import_test_support.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"

namespace corvane::vault_roundtrip_property_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::export_vault;
using corvane::testing::spit;

// A random family file in the forms other programs write: persons with
// associations, several notes, names with and without slashes and with
// suffixes; couples' families and families of siblings only.
struct RandomFile {
  std::string text;
  // What the exported text must hold, counted as the records and lines are written.
  std::size_t persons = 0, relations = 0, families = 0, notes = 0;
  // Index i belongs to @I{i+1}@, whichever form its NAME line takes.
  std::vector<std::string> given, surnames;  // of each person, as meant
};

// Families are drawn first, because each person's record must carry the FAMS and FAMC lines that
// answer them. A seed repeats its file with one standard library; another may draw differently, as
// the distribution's algorithm is not fixed by the standard.
RandomFile random_file(unsigned seed) {
  std::mt19937 rng(seed);
  // Draws from 0 to n - 1. `n` must not be 0, or the upper bound wraps to the largest size.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const char* given[] = {"Anna", "Jan", "Zofia", "Piotr", "Ewa", "Marek", "Ola"};
  const char* surnames[] = {"Nowak", "Lis", "Bor", "Kowal", "Wrona"};
  RandomFile f;
  f.persons = 8 + pick(12);
  std::string persons, families;
  struct Fam {
    std::vector<std::size_t> partners, children;
  };
  std::vector<Fam> fams;
  // Persons i and i + 1 are the couple and children start at i + 2. A second child, i + 3, may
  // also be the first partner of the next family, which chains generations.
  for (std::size_t i = 0; i + 1 < f.persons; i += 3) {
    Fam fam;
    if (pick(3) != 0) fam.partners = {i, i + 1};  // else siblings of unknown parents
    // The bound is drawn anew at each check: i + 2 passes whenever that person exists, i + 3 half
    // the time, i + 4 never. That gives one or two children, or none at the end of the list.
    for (std::size_t c = i + 2; c < std::min(f.persons, i + 2 + 1 + pick(2)); ++c) fam.children.push_back(c);
    // Happens at the end of the list: with 8 persons and i = 6 no child is left, and without a
    // couple the family would have no members.
    if (fam.children.empty() && fam.partners.empty()) continue;
    if (fam.partners.empty() && fam.children.empty()) continue;
    fams.push_back(fam);
  }
  std::vector<std::vector<std::string>> links(f.persons);
  for (std::size_t k = 0; k < fams.size(); ++k) {
    const std::string id = fmt::format("@F{}@", k + 1);
    families += "0 " + id + " FAM\n";
    for (std::size_t n = 0; n < fams[k].partners.size(); ++n) {
      families += fmt::format("1 {} @I{}@\n", n == 0 ? "HUSB" : "WIFE", fams[k].partners[n] + 1);
      links[fams[k].partners[n]].push_back("1 FAMS " + id + "\n");
    }
    for (std::size_t c : fams[k].children) {
      families += fmt::format("1 CHIL @I{}@\n", c + 1);
      links[c].push_back("1 FAMC " + id + "\n");
    }
    ++f.families;
  }
  for (std::size_t i = 0; i < f.persons; ++i) {
    const std::string g = given[pick(std::size(given))], s = surnames[pick(std::size(surnames))];
    f.given.push_back(g);
    f.surnames.push_back(s);
    persons += fmt::format("0 @I{}@ INDI\n", i + 1);
    switch (pick(3)) {
      case 0: persons += fmt::format("1 NAME {} {}\n", g, s); break;  // no slashes
      case 1: persons += fmt::format("1 NAME {} /{}/ Jr.\n", g, s); break;
      default: persons += fmt::format("1 NAME {} /{}/\n", g, s); break;
    }
    const bool partner = std::ranges::any_of(fams, [&](const Fam& fam) {
      return std::ranges::find(fam.partners, i) != fam.partners.end();
    });
    // First partners sit at multiples of 3, so this agrees with the HUSB and WIFE lines above.
    // Persons who are no partner get no SEX line.
    if (partner) persons += i % 3 == 0 ? "1 SEX M\n" : "1 SEX F\n";
    persons += fmt::format("1 BIRT\n2 DATE {}\n", 1800 + i);
    for (std::size_t n = 0, count = pick(4); n < count; ++n, ++f.notes)
      persons += fmt::format("1 NOTE Note {} of I{}\n", n + 1, i + 1);
    for (const auto& link : links[i]) persons += link;
    if (f.persons > 1 && pick(2) == 0) {
      std::size_t other = pick(f.persons);
      // Nobody is associated with themselves: the next person is taken instead, and the last one
      // wraps round to the first.
      if (other == i) other = (i + 1) % f.persons;
      persons += fmt::format("1 ASSO @I{}@\n2 RELA {}\n", other + 1, pick(2) ? "godparent" : "witness");
      ++f.relations;
    }
  }
  f.text = "0 HEAD\n1 CHAR UTF-8\n" + persons + families + "0 TRLR\n";
  return f;
}

std::size_t count_of(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}


class VaultRoundTrip : public corvane::testing::ImportFolderTest {};

TEST_F(VaultRoundTrip, RandomVaultsAreStableAfterOneCycleAndKeepEverything) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(fmt::format("seed {}", seed));
    const RandomFile file = random_file(seed);
    const fs::path dir = base_ / fmt::format("s{}", seed);
    spit(dir / "in.ged", file.text);
    auto first = replace_import(dir / "in.ged", dir / "v0", ImportMode::Fresh, {});
    ASSERT_TRUE(first) << first.error().message;
    // Holds only while `random_file` writes forms the importer accepts without complaint; a new
    // form that draws a warning fails here.
    EXPECT_TRUE(first->warnings.empty()) << ::testing::PrintToString(first->warnings);

    // The vault -> GEDCOM -> new vault -> GEDCOM cycle.
    const std::string g1 = export_vault(dir / "v0");
    spit(dir / "g1.ged", g1);
    auto second = replace_import(dir / "g1.ged", dir / "v1", ImportMode::Fresh, {});
    ASSERT_TRUE(second) << second.error().message;
    const std::string g2 = export_vault(dir / "v1");
    // The first export is the reference, not the random file, whose names without slashes come
    // back with them.
    EXPECT_EQ(g2, g1);

    EXPECT_EQ(count_of(g1, " INDI\n"), file.persons);
    EXPECT_EQ(count_of(g1, "\n1 ASSO "), file.relations) << g1;
    // The space before and the line end after keep the FAMS and FAMC lines out of the count.
    EXPECT_EQ(count_of(g1, " FAM\n"), file.families) << g1;
    // Matches the text of the notes, not their upper-case NOTE tag.
    EXPECT_EQ(count_of(g1, "Note "), file.notes) << g1;
    for (std::size_t i = 0; i < file.persons; ++i) {
      // A suffix stays after the slashes, as the file wrote it.
      const std::string record = fmt::format("0 @I{}@ INDI\n", i + 1);
      const std::string junior = fmt::format("1 NAME {} /{}/ Jr.\n", file.given[i], file.surnames[i]);
      const std::string name = file.text.find(record + junior) != std::string::npos
                                   ? junior
                                   : fmt::format("1 NAME {} /{}/\n", file.given[i], file.surnames[i]);
      // Record line and name are sought as one piece, so each person must keep the id from the
      // file and have the name directly below it.
      EXPECT_NE(g1.find(record + name), std::string::npos) << name;
    }
    EXPECT_EQ(count_of(g1, "2 NSFX Jr.\n"), count_of(file.text, "/ Jr.\n"));
  }
}

}  // namespace
}  // namespace corvane::vault_roundtrip_property_test
