// The audit of a small vault on disk that holds every kind of finding,
// with a place store of fixed answers, compared line by line with the
// expected findings.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "load/vault_load.hpp"
#include "quality/audit.hpp"
#include "support/fake_place_store.hpp"
#include "vault_test_support.hpp"

namespace corvane::audit_golden_test {
namespace {

namespace fs = std::filesystem;
using testing::source_dir;

fs::path fixture_dir() { return source_dir() / "core/tests/fixtures/quality"; }

// The vault as loaded, plus the two records a vault folder cannot hold (the
// load builds one family per couple and union, from persons that exist): a
// family naming a person that is not there, and a second record of the
// single parent I11 without a union number.
FamilyTree audited_tree(const fs::path& copy) {
  testing_vault::copy_tree(fixture_dir() / "vault", copy);
  auto tree = read_family_tree(copy);
  EXPECT_TRUE(tree.has_value());
  if (!tree) return {};
  Family lost;
  lost.id = "@F90@";
  lost.partner1 = "@I16@";
  lost.children = {"@I99@"};
  tree->families.emplace(lost.id, lost);
  Family again;
  again.id = "@F91@";
  again.partner1 = "@I11@";
  tree->families.emplace(again.id, again);
  return std::move(*tree);
}

testing::FakePlaceStore place_store() {
  testing::FakePlaceStore places;
  places.resolutions["Springfield"] = {PlaceResolution::Kind::Many, {"L1", "L2"}};
  places.guessed = {{"L3", "Neustadt"}};
  places.indistinguishable = {{"Lipowiec", {"L4", "L5"}}};
  places.namesakes = {{"Berg", {"L6", "L7"}}};
  return places;
}

std::string dump(const std::vector<Issue>& issues) {
  std::string out;
  for (const Issue& i : issues)
    out += fmt::format("{}\t{}\t{}\t{}\n", i.severity == Severity::Error ? "error" : "warning", i.code,
                       fmt::join(i.people, ","), i.message);
  return out;
}

TEST(QualityAuditGolden, EveryCodeFromAVaultOnDisk) {
  testing_vault::TempDir dir;
  const FamilyTree tree = audited_tree(dir.path() / "vault");
  const testing::FakePlaceStore places = place_store();
  std::vector<Issue> issues;
  {
    ThreadLocaleOverride english(build_locale_table("en"));
    issues = run_quality_audit(tree, places);
  }
  const std::string actual = dump(issues);
  const std::string expected = testing::slurp(fixture_dir() / "audit.expected.txt");
  const fs::path written = fs::temp_directory_path() / "corvane-quality-audit.actual.txt";
  if (actual != expected) testing::spit(written, actual);
  EXPECT_EQ(actual, expected) << "the findings are in " << written;

  std::set<std::string_view> codes;
  for (const Issue& i : issues) codes.insert(i.code);
  for (const QualityCodeInfo& info : kQualityCodes) {
    EXPECT_TRUE(codes.contains(info.word)) << info.word;
    for (const Issue& i : issues) {
      if (i.code == info.word) {
        EXPECT_EQ(i.severity, info.severity) << info.word;
      }
    }
  }
  EXPECT_TRUE(std::is_sorted(issues.begin(), issues.end(), [](const Issue& a, const Issue& b) {
    return a.severity < b.severity;
  }));
}

TEST(QualityAuditGolden, PluralFindingInPolish) {
  testing_vault::TempDir dir;
  const FamilyTree tree = audited_tree(dir.path() / "vault");
  ThreadLocaleOverride polish(build_locale_table("pl"));
  const std::vector<Issue> issues = run_quality_audit(tree, place_store());
  auto lifespan = std::find_if(issues.begin(), issues.end(), [](const Issue& i) { return i.code == "lifespan_too_long"; });
  ASSERT_NE(lifespan, issues.end());
  // 122 takes the "few" form in Polish.
  EXPECT_EQ(lifespan->message, "Dorota Nowak: życie trwające 122 lata (1800–1922) jest nieprawdopodobnie długie");
  auto facts = std::find_if(issues.begin(), issues.end(), [](const Issue& i) { return i.code == "ambiguous_place_reference"; });
  ASSERT_NE(facts, issues.end());
  EXPECT_EQ(facts->people, (std::vector<std::string>{"@I14@", "@I15@"}));
}

}  // namespace
}  // namespace corvane::audit_golden_test
