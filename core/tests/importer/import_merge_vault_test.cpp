// Merging a GEDCOM file into a vault folder through the vault's rewrite
// pass, twice: the second merge of the same file changes no byte of the
// vault. Files from the vault's own export (living persons as
// placeholders), from the demo's sample, and from random vaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <fmt/format.h>

#include "assets.hpp"
#include "exporter/exporters.hpp"
#include "exporter/gedcom_writer.hpp"
#include "import_test_support.hpp"
#include "importer/import_file.hpp"
#include "load/vault_load.hpp"
#include "model/privacy.hpp"
#include "places/gazetteer.hpp"
#include "duplicates/person_merge.hpp"
#include "i18n/locale.hpp"
#include "quality/audit.hpp"
#include "vault/rewrite.hpp"
#include "vault_test_support.hpp"

namespace corvane::import_merge_vault_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::source_dir;
using corvane::testing::spit;
using Files = std::map<std::string, std::string>;

// Every file of the vault but its history, with its bytes.
Files vault_files(const fs::path& vault) {
  Files files;
  for (auto it = fs::recursive_directory_iterator(vault); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files[it->path().lexically_relative(vault).generic_string()] = slurp(it->path());
  }
  return files;
}

// The paths whose bytes differ between two states of a vault.
std::string changed_paths(const Files& before, const Files& after) {
  std::string out;
  for (const auto& [path, bytes] : after) {
    auto it = before.find(path);
    if (it == before.end()) out += "added " + path + "\n";
    else if (it->second != bytes) out += "changed " + path + "\n" + bytes + "\n";
  }
  for (const auto& [path, bytes] : before)
    if (!after.contains(path)) out += "removed " + path + "\n";
  return out;
}

class MergeTwice : public corvane::testing::ImportFolderTest {
 protected:
  // Ann's two persons merged into one in `vault`: by merging in.ged/more.ged
  // (which holds her as @I1@), or as duplicates, @I5@ into @I1@.
  void merge_hand_made_pair(const fs::path& vault, bool duplicate_merge) {
    if (duplicate_merge) {
      auto tree = read_family_tree(vault);
      ASSERT_TRUE(tree) << tree.error().display();
      ASSERT_TRUE(merge_duplicate_pair(*tree, "@I1@", "@I5@"));
      RewriteRequest request;
      request.snapshot_message = "before";
      request.commit_message = "merged";
      request.vault_root = vault;
      request.mode = RewriteMode::Merge;
      auto outcome = rewrite_vault(*tree, std::nullopt, request, {});
      ASSERT_TRUE(outcome) << outcome.error().message;
    } else {
      auto merged = replace_import(base_ / "in" / "more.ged", vault, ImportMode::Merge, {});
      ASSERT_TRUE(merged) << merged.error().message;
    }
  }

  // The vault as GEDCOM, as the export writes it (living persons as
  // placeholders unless `keep_living`).
  fs::path export_vault(const fs::path& vault, const std::string& name, bool keep_living = false) {
    auto loaded = read_family_tree(vault);
    EXPECT_TRUE(loaded) << loaded.error().display();
    SharedTree view = build_privacy_view(std::make_shared<const FamilyTree>(std::move(*loaded)),
                                         privacy_reference_year(!keep_living));
    const Gazetteer places = load_place_index(vault);
    const fs::path out = base_ / "out" / name;
    spit(out, write_gedcom(*view, vault_export_context(*view, vault, &places)));
    return out;
  }

  // Merges `file` into the vault twice: the second merge changes nothing.
  // Answers the vault's files after the first merge.
  Files expect_second_merge_changes_nothing(const fs::path& file, const fs::path& vault) {
    auto first = replace_import(file, vault, ImportMode::Merge, {});
    EXPECT_TRUE(first) << first.error().message;
    const Files once = vault_files(vault);
    auto second = replace_import(file, vault, ImportMode::Merge, {});
    EXPECT_TRUE(second) << second.error().message;
    if (second) {
      EXPECT_EQ(second->rewrite.import_merge.added, 0u);
    }
    EXPECT_EQ(changed_paths(once, vault_files(vault)), "");
    return once;
  }

  std::size_t person_count(const fs::path& vault) { return read_family_tree(vault)->persons.size(); }
};

// Per person: the facts and relations it holds, as the merge could grow them.
std::map<std::string, std::size_t> fact_counts(const FamilyTree& tree) {
  std::map<std::string, std::size_t> counts;
  for (const auto& [id, p] : tree.persons)
    counts[id] = p.events.size() + p.attributes.size() + p.relations.size() + p.sources.size() +
                 (p.birth ? 1 + p.birth->sources.size() : 0) + (p.death ? 1 + p.death->sources.size() : 0);
  return counts;
}

// The demo vault is the sample imported into a new folder; its own file and
// the export of it merge back without a fact more (a place the vault links
// and the file writes out is the same place), and the second merge changes
// nothing.
TEST_F(MergeTwice, TheDemoVaultTakesItsOwnFilesBackOnce) {
  const fs::path sample = base_ / "in" / "sample.ged";
  spit(sample, assets::embedded_asset("sample/sample.ged").value());
  const fs::path vault = base_ / "demo";
  ASSERT_TRUE(replace_import(sample, vault, ImportMode::Fresh, {}));
  const auto facts = fact_counts(*read_family_tree(vault));
  ASSERT_EQ(facts.size(), 13u);

  expect_second_merge_changes_nothing(sample, vault);
  EXPECT_EQ(fact_counts(*read_family_tree(vault)), facts);

  const fs::path exported = export_vault(vault, "demo.ged");
  expect_second_merge_changes_nothing(exported, vault);
  EXPECT_EQ(fact_counts(*read_family_tree(vault)), facts);
}

// The example vault, exported whole and merged back.
TEST_F(MergeTwice, TheExampleVaultRoundTrip) {
  const fs::path vault = base_ / "examples";
  testing_vault::copy_tree(source_dir() / "examples/vault", vault);
  const std::size_t persons = person_count(vault);
  for (bool keep_living : {true, false}) {
    SCOPED_TRACE(keep_living ? "whole" : "living as placeholders");
    const fs::path exported = export_vault(vault, keep_living ? "whole.ged" : "private.ged", keep_living);
    // Two of its persons are living: the export writes them as placeholders,
    // and the merge knows them for the persons they stand for.
    EXPECT_EQ(slurp(exported).find("1 NAME Living") != std::string::npos, !keep_living);
    expect_second_merge_changes_nothing(exported, vault);
    EXPECT_EQ(person_count(vault), persons);
  }
}

// A random family graph: persons with and without dates and places, couples
// with children, partnerless sibling groups, relations and notes.
FamilyTree random_tree(std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const char* given[] = {"Jan", "Anna", "Piotr", "Maria", "Józef", "Zofia", "Karol", "Ewa"};
  const char* surnames[] = {"Nowak", "Kowalski", "Wiśniewska", "Wrona", "Baran"};
  const char* towns[] = {"Kraków", "Lipowiec", "Tarnów", "Bochnia"};
  FamilyTree tree;
  const std::size_t count = 12 + pick(12);
  for (std::size_t i = 1; i <= count; ++i) {
    Person p = Person::create(fmt::format("@I{}@", i));
    p.sex = pick(2) == 0 ? Sex::Male : Sex::Female;
    p.name.given = given[pick(std::size(given))];
    p.name.surname = surnames[pick(std::size(surnames))];
    if (pick(4) != 0) {
      Event birth;
      birth.kind = EventKind::Birth;
      birth.date = fmt::format("{}", 1800 + pick(150));
      if (pick(3) != 0) birth.place = PlaceRef{std::nullopt, towns[pick(std::size(towns))]};
      p.birth = std::move(birth);
    }
    if (pick(3) == 0) {
      Event death;
      death.kind = EventKind::Death;
      death.date = fmt::format("{}", 1900 + pick(50));
      death.place = PlaceRef{std::nullopt, towns[pick(std::size(towns))]};
      p.death = std::move(death);
    }
    if (pick(3) == 0) p.notes = fmt::format("Note {} of person {}.", pick(100), i);
    tree.persons.emplace(p.id, std::move(p));
  }
  for (std::size_t f = 1; f <= count / 3; ++f) {
    Family family;
    family.id = fmt::format("@F{}@", f);
    if (f % 4 != 0) {  // every fourth family: siblings, parents unknown
      family.partner1 = fmt::format("@I{}@", 1 + pick(count));
      family.partner2 = fmt::format("@I{}@", 1 + pick(count));
      if (family.partner1 == family.partner2) family.partner2.reset();
    }
    for (std::size_t c = 0, n = 1 + pick(3); c < n; ++c) {
      std::string child = fmt::format("@I{}@", 1 + pick(count));
      if (child != family.partner1 && child != family.partner2 &&
          std::find(family.children.begin(), family.children.end(), child) == family.children.end())
        family.children.push_back(std::move(child));
    }
    tree.families.emplace(family.id, std::move(family));
  }
  for (std::size_t r = 0; r < count / 4; ++r) {
    Relation relation;
    relation.kind = "godparent";
    relation.target = fmt::format("@I{}@", 1 + pick(count));
    const std::string owner = fmt::format("@I{}@", 1 + pick(count));
    if (owner != relation.target) tree.persons.at(owner).relations.push_back(std::move(relation));
  }
  tree.rebuild_family_memberships();
  return tree;
}

TEST_F(MergeTwice, RandomVaultsTakeTheirOwnExportBackOnce) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(fmt::format("seed {}", seed));
    const fs::path file = base_ / "in" / fmt::format("random{}.ged", seed);
    spit(file, write_gedcom(random_tree(seed), ExportContext{}));
    const fs::path vault = base_ / fmt::format("random{}", seed);
    ASSERT_TRUE(replace_import(file, vault, ImportMode::Fresh, {}));
    const std::size_t persons = person_count(vault);
    expect_second_merge_changes_nothing(file, vault);
    const fs::path exported = export_vault(vault, fmt::format("random{}.ged", seed), true);
    expect_second_merge_changes_nothing(exported, vault);
    EXPECT_EQ(person_count(vault), persons);
  }
}

// An event's participants go into the export as associations under the
// event and come back from it: merging the vault's own export adds no
// second copy of a shared fact.
TEST_F(MergeTwice, TheOwnExportKeepsEventParticipants) {
  const fs::path vault = base_ / "vault";
  spit(vault / "Persons" / "I1.md",
       "---\ntype: person\ngiven: Ann\nmaiden_name: Lis\ngedcom_id: '@I1@'\nborn: '1900'\n"
       "events:\n- kind: baptism\n  date: 1900-03-02\n  with:\n  - '[[I2|Bo Lis]]'\n---\n");
  spit(vault / "Persons" / "I2.md", "---\ntype: person\ngiven: Bo\nmaiden_name: Lis\ngedcom_id: '@I2@'\n---\n");
  const fs::path exported = export_vault(vault, "own.ged", true);
  const std::string gedcom = slurp(exported);
  EXPECT_NE(gedcom.find("1 BAPM\n2 DATE 2 MAR 1900\n2 ASSO @I2@\n3 RELA Participant\n"), std::string::npos) << gedcom;
  auto merged = replace_import(exported, vault, ImportMode::Merge, {});
  ASSERT_TRUE(merged) << merged.error().message;
  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded) << loaded.error().display();
  const Person& ann = loaded->persons.at("@I1@");
  ASSERT_EQ(ann.events.size(), 1u) << slurp(vault / "Persons" / "I1.md");
  EXPECT_EQ(ann.events[0].participants, std::vector<std::string>{"@I2@"});
  EXPECT_EQ(loaded->persons.at("@I2@").relations.size(), 0u);
}

// The same for links that name the hand-made notes by their paths, with
// or without ".md", an alias, a heading or as an embed; and for the links
// of a place note's body.
TEST_F(MergeTwice, RenamedHandMadeNotesTakeTheirLinksByPathAlong) {
  const std::string ann =
      "---\ntype: person\ngiven: Ann\nmaiden_name: Hand\ngedcom_id: '@I1@'\n---\n"
      "See [[Research/Hand]], [[Sources/Mine.md|nb]] and ![[Research/Hand#Plan]].\n";
  const std::string bo = "---\ntype: person\ngiven: Ann\nmaiden_name: Hand\ngedcom_id: '@I5@'\n---\n";
  spit(base_ / "in" / "more.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Hand/\n"
                                  "0 @I2@ INDI\n1 NAME Bo /Other/\n0 TRLR\n");
  for (const bool duplicate_merge : {false, true}) {
    SCOPED_TRACE(duplicate_merge);
    const fs::path vault = base_ / (duplicate_merge ? "dup-path" : "merge-path");
    spit(vault / "Persons" / "I1.md", ann);
    spit(vault / "Persons" / "I5.md", bo);
    spit(vault / "Research" / "Hand.md", "---\ntype: research\nquestion: Who?\n---\nAsked of [[I1|Ann]].\n");
    spit(vault / "Sources" / "Mine.md", "---\ntype: source\ntitle: My book\n---\n");
    const std::string place_head = "---\ntype: place\nid: L1\nname: Here\naliases:\n- Here\n---\n";
    spit(vault / "Places" / "L1.md", place_head + "\nAsked in [[Hand]] and [[Sources/Mine|my book]]; [[Elsewhere]].\n");
    merge_hand_made_pair(vault, duplicate_merge);
    if (HasFatalFailure()) return;
    const std::string body = slurp(vault / "Persons" / "I1.md");
    EXPECT_NE(body.find("See [[Q_Hand|Research/Hand]], [[S_Mine|nb]] and ![[Q_Hand#Plan|Research/Hand#Plan]].\n"),
              std::string::npos)
        << body;
    const std::string place = slurp(vault / "Places" / "L1.md");
    EXPECT_NE(place.find("\nAsked in [[Q_Hand|Hand]] and [[S_Mine|my book]]; [[Elsewhere]].\n"), std::string::npos)
        << place;
    EXPECT_TRUE(fs::exists(vault / "Research" / "Q_Hand.md"));
    EXPECT_TRUE(fs::exists(vault / "Sources" / "S_Mine.md"));
  }
}

// Hand-made research and source notes (no gedcom_id) are written under
// their ids' names by a merge of a GEDCOM file and by a duplicate merge:
// the links in the bodies that named them follow them, and the audit finds
// no link left pointing at no note. A link that names no note is found.
TEST_F(MergeTwice, RenamedHandMadeNotesTakeTheirLinksAlong) {
  const std::string ann =
      "---\ntype: person\ngiven: Ann\nmaiden_name: Hand\ngedcom_id: '@I1@'\n---\n"
      "See [[Hand|the question]], [[Mine]] and [[Mine#Page 3]].\n";
  const std::string bo = "---\ntype: person\ngiven: Ann\nmaiden_name: Hand\ngedcom_id: '@I5@'\n---\n";
  auto make_vault = [&](const fs::path& vault) {
    spit(vault / "Persons" / "I1.md", ann);
    spit(vault / "Persons" / "I5.md", bo);
    spit(vault / "Research" / "Hand.md", "---\ntype: research\nquestion: Who?\n---\nAsked of [[I1|Ann]].\n");
    spit(vault / "Sources" / "Mine.md", "---\ntype: source\ntitle: My book\n---\n");
  };
  spit(base_ / "in" / "more.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Hand/\n"
                                  "0 @I2@ INDI\n1 NAME Bo /Other/\n0 TRLR\n");
  auto english_audit = [](const FamilyTree& tree) {
    ThreadLocaleOverride english(build_locale_table("en"));
    std::vector<std::string> lines;
    for (const Issue& issue : run_quality_audit(tree, NoPlaceRecords{}))
      if (issue.code == "unresolved_link") lines.push_back(issue.message);
    return lines;
  };
  for (const bool duplicate_merge : {false, true}) {
    const fs::path vault = base_ / (duplicate_merge ? "dup" : "merge");
    make_vault(vault);
    merge_hand_made_pair(vault, duplicate_merge);
    if (HasFatalFailure()) return;
    const std::string body = slurp(vault / "Persons" / "I1.md");
    EXPECT_NE(body.find("See [[Q_Hand|the question]], [[S_Mine|Mine]] and [[S_Mine#Page 3|Mine#Page 3]].\n"),
              std::string::npos)
        << body;
    EXPECT_TRUE(fs::exists(vault / "Research" / "Q_Hand.md"));
    EXPECT_TRUE(fs::exists(vault / "Sources" / "S_Mine.md"));
    auto loaded = read_family_tree(vault);
    ASSERT_TRUE(loaded) << loaded.error().display();
    EXPECT_EQ(english_audit(*loaded), std::vector<std::string>{}) << duplicate_merge;
  }
  // A link that names no note, beside links that do: to a person, a place
  // note, a note of the user's own, a heading, a picture.
  const fs::path vault = base_ / "audit";
  spit(vault / "Persons" / "I1.md",
       "---\ntype: person\ngiven: Ann\nmaiden_name: Hand\ngedcom_id: '@I1@'\n---\n"
       "[[Nowhere]] [[I1]] [[Kraków]] [[Ideas|my ideas]] [[#Life]] [[scan.jpg]] [[Ideas.md]]\n");
  spit(vault / "Places" / "Kraków.md", "---\ntype: place\nname: Kraków\n---\n");
  spit(vault / "Ideas.md", "free text\n");
  auto loaded = read_family_tree(vault);
  ASSERT_TRUE(loaded) << loaded.error().display();
  EXPECT_EQ(english_audit(*loaded),
            std::vector<std::string>{"Ann Hand: the link [[Nowhere]] in notes points at no note — it stays in the file "
                                     "untouched until that note is back"});
}

}  // namespace
}  // namespace corvane::import_merge_vault_test
