/*
 * Checks how the address of a record search page turns into a source entry. parse_index_record_url
 * recognises the site and fills optional fields (kind, region, years, surname, reference), and
 * captured_record_title builds a Source from that result, so several tests run the two in
 * sequence. Later tests pin the pieces on their own: splitting the query, reading a year and
 * looking up a region code. The last test covers a region setting that outlives the call which
 * stores it, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "capture/geneteka_region.hpp"
#include "capture/index_record_url.hpp"

namespace index_record_url_test {

namespace {

using namespace corvane;

// Ends in "?" so that a case adds only its query. The archive prefix below has no final slash
// because its cases begin with one, and the third ends in a slash so its cases start at "?".
const std::string G = "https://geneteka.genealodzy.pl/index.php?";
const std::string A = "https://www.szukajwarchiwach.gov.pl";
const std::string M = "https://metryki.genealodzy.pl/";

TEST(IndexRecordUrl, RecognisesOnlyTheThreeHostsAfterAnExactScheme) {
  struct Case {
    std::string text;
    std::optional<ArchiveSite> site;
  };
  const Case cases[] = {
      {"  https://geneteka.genealodzy.pl/x \n", ArchiveSite::Geneteka},
      {"http://www.geneteka.genealodzy.pl/", ArchiveSite::Geneteka},
      {"https://geneteka.genealodzy.pl", ArchiveSite::Geneteka},
      {"https://geneteka.genealodzy.pl?bdm=B", std::nullopt},
      {"https://geneteka.genealodzy.pl:443/", std::nullopt},
      {"HTTPS://geneteka.genealodzy.pl/", std::nullopt},
      {"https://Geneteka.genealodzy.pl/", std::nullopt},
      {"https://sub.geneteka.genealodzy.pl/", std::nullopt},
      {"ftp://geneteka.genealodzy.pl/", std::nullopt},
      {"https://szukajwarchiwach.gov.pl/", ArchiveSite::SzukajWArchiwach},
      {"https://szukajwarchiwach.gov.pl", std::nullopt},
      {"https://www.metryki.genealodzy.pl/x", ArchiveSite::Metryki},
      {"https://metryki.genealodzy.pl", std::nullopt},
      {"https://example.org/", std::nullopt},
      {"https://", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = parse_index_record_url(c.text);
    // Must be fatal: c.site is dereferenced below whenever r holds a value, which is valid only if
    // both agree on having one.
    ASSERT_EQ(r.has_value(), c.site.has_value()) << c.text;
    if (r) {
      EXPECT_EQ(r->site, *c.site) << c.text;
    }
  }
  // The stored address is the trimmed one, and with no details found the title is the site name
  // alone, without a colon.
  auto bare = parse_index_record_url(" https://geneteka.genealodzy.pl\n");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->url, "https://geneteka.genealodzy.pl");
  EXPECT_EQ(captured_record_title(*bare).title, "Geneteka");
}

TEST(IndexRecordUrl, GenetekaKindRegionYearsAndSurname) {
  struct Case {
    std::string query;
    std::optional<RecordKind> kind;
    std::optional<std::string> region;
    std::optional<int> from, to;
    std::optional<std::string> surname;
  };
  // An empty bdm falls through to rid, but an unknown one such as X blocks that fallback. Kind and
  // region are compared undecoded, so %42 is not read as B. The first w wins even when empty, and
  // "#" ends the query. Surnames are decoded ("+" to a space, %C5%82 to ł), a blank one counts as
  // absent, and a broken escape such as "a%4" stays as typed.
  const Case cases[] = {
      {"bdm=&rid=D", RecordKind::Death, {}, {}, {}, {}},
      {"bdm=X&rid=D", std::nullopt, {}, {}, {}, {}},
      {"bk=s", RecordKind::Marriage, {}, {}, {}, {}},
      {"bdm=%42", std::nullopt, {}, {}, {}, {}},
      {"w=03LB", {}, std::nullopt, {}, {}, {}},
      {"w=%2003lb", {}, std::nullopt, {}, {}, {}},
      {"w=71wa", {}, "Warszawa", {}, {}, {}},
      {"w=&w=03lb", {}, std::nullopt, {}, {}, {}},
      {"bdm=B#&w=03lb", RecordKind::Birth, std::nullopt, {}, {}, {}},
      {"from_date=999&to_date=+1850", {}, {}, std::nullopt, 1850, {}},
      {"from_date=1850x&to_date=2201", {}, {}, std::nullopt, std::nullopt, {}},
      {"search_lastname=Ko%C5%82odziej+Nowak", {}, {}, {}, {}, "Kołodziej Nowak"},
      {"search_lastname=+", {}, {}, {}, {}, std::nullopt},
      {"search_lastname=a%&x", {}, {}, {}, {}, "a%"},
      {"search_lastname=a%4", {}, {}, {}, {}, "a%4"},
      {"search_lastname=a%zz", {}, {}, {}, {}, "a%zz"},
  };
  for (const Case& c : cases) {
    auto r = parse_index_record_url(G + c.query);
    ASSERT_TRUE(r) << c.query;
    EXPECT_EQ(r->kind, c.kind) << c.query;
    EXPECT_EQ(r->region, c.region) << c.query;
    EXPECT_EQ(r->year_from, c.from) << c.query;
    EXPECT_EQ(r->year_to, c.to) << c.query;
    EXPECT_EQ(r->surname, c.surname) << c.query;
    EXPECT_FALSE(r->reference) << c.query;
  }
}

TEST(IndexRecordUrl, StateArchivesAndMetrykiReferences) {
  struct Case {
    std::string url;
    std::optional<std::string> reference;
    std::optional<int> from;
    std::string title;
  };
  // The reference is the path segment after the repeated word, cut at the next "/" or "?"; an
  // empty segment gives none. In Metryki queries a blank plik still counts: "zs=A1&plik=+" yields
  // "zs A1, " with its trailing separator, and "plik=%20" alone yields a present but empty
  // reference. There sy supplies the year, while the state archives address ignores it.
  const Case cases[] = {
      {A + "/jednostka/-/jednostka/123?x=1", "jednostka 123", {}, "Szukaj w Archiwach: jednostka 123"},
      {A + "/skan/-/skan/abc/def", "skan abc", {}, "Szukaj w Archiwach: skan abc"},
      {A + "/zespol/-/zespol/", std::nullopt, {}, "Szukaj w Archiwach"},
      {A + "/other?sy=1850", std::nullopt, {}, "Szukaj w Archiwach"},
      {M + "?zs=A1&plik=001.jpg", "zs A1, 001.jpg", {}, "Metryki: zs A1, 001.jpg"},
      {M + "?plik=a%20b.jpg", "a b.jpg", {}, "Metryki: a b.jpg"},
      {M + "?zs=A1&plik=+&sy=1882", "zs A1, ", 1882, "Metryki: 1882, zs A1, "},
      {M + "?plik=%20", "", {}, "Metryki: "},
      {M + "?sy=1882", std::nullopt, 1882, "Metryki: 1882"},
  };
  for (const Case& c : cases) {
    auto r = parse_index_record_url(c.url);
    ASSERT_TRUE(r) << c.url;
    EXPECT_EQ(r->reference, c.reference) << c.url;
    EXPECT_EQ(r->year_from, c.from) << c.url;
    EXPECT_FALSE(r->kind) << c.url;
    EXPECT_EQ(captured_record_title(*r).title, c.title) << c.url;
  }
}

TEST(IndexRecordUrl, TheNewSourceCarriesTitleSiteReferenceAndAddress) {
  // Title parts come in a fixed order, not that of the query: kind, region, years, surname.
  auto r = parse_index_record_url(G + "bdm=S&w=03lb&from_date=1870&to_date=1880&search_lastname=Lis");
  ASSERT_TRUE(r);
  Source s = captured_record_title(*r);
  EXPECT_EQ(s.id, "");
  EXPECT_EQ(s.title, "Geneteka: marriages, lubelskie, 1870\u20131880, Lis");
  EXPECT_EQ(s.repository, "Geneteka");
  // The call number comes from the reference, which a Geneteka address does not have.
  EXPECT_FALSE(s.call_number);
  EXPECT_EQ(s.url, r->url);
  EXPECT_FALSE(s.author);

  // Equal first and last years shrink to one, and a lone last year is shown without a dash.
  auto same = parse_index_record_url(G + "from_date=1870&to_date=1870");
  EXPECT_EQ(captured_record_title(*same).title, "Geneteka: 1870");
  auto to_only = parse_index_record_url(G + "to_date=1850");
  EXPECT_EQ(captured_record_title(*to_only).title, "Geneteka: 1850");

  auto archive = parse_index_record_url(A + "/jednostka/-/jednostka/9");
  EXPECT_EQ(captured_record_title(*archive).call_number, "jednostka 9");
  EXPECT_EQ(captured_record_title(*archive).repository, "Szukaj w Archiwach");
}

TEST(IndexRecordUrl, QueryPairsKeepAddressOrderAndRawText) {
  // Only the first "=" splits a piece, so "c=d=e" gives c and "d=e". The empty piece between "&&"
  // is skipped, "b" gets an empty value, the repeated "a" stays, and "#f=g" is cut off.
  EXPECT_EQ(query_pairs("https://x/?a=1&&b&c=d=e&a=2#f=g"),
            (std::vector<QueryPair>{{"a", "1"}, {"b", ""}, {"c", "d=e"}, {"a", "2"}}));
  // The first "?" starts the query wherever it stands.
  EXPECT_EQ(query_pairs("https://x/#?a=1"), (std::vector<QueryPair>{{"a", "1"}}));
  EXPECT_TRUE(query_pairs("https://x/a").empty());
}

TEST(IndexRecordUrl, RecordYearsStayBetween1000And2200) {
  // Both bounds are included. Surrounding blanks and one leading plus are accepted, but not a
  // minus, even after a plus. Twenty digits exceed a 64-bit integer and must give no year instead
  // of a wrapped one.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1000", 1000}, {"2200", 2200}, {" +1850 ", 1850}, {"999", std::nullopt}, {"2201", std::nullopt},
      {"-1850", std::nullopt}, {"+", std::nullopt}, {"+-1850", std::nullopt}, {"18 50", std::nullopt},
      {"99999999999999999999", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [text, year] : cases) EXPECT_EQ(parse_record_year(text), year) << text;
}

TEST(IndexRecordUrl, VoivodeshipTableHasTheIndexOrderAndExactCodes) {
  // Fatal because the checks below index the table up to 20. Position and code number are
  // unrelated: 71wa stands at index 7.
  ASSERT_EQ(VOIVODESHIPS.size(), 21u);
  EXPECT_EQ(VOIVODESHIPS[7].code, "71wa");
  EXPECT_EQ(VOIVODESHIPS[20].name, "Pozostałe");
  EXPECT_EQ(voivodeship_name("14wm"), "warmińsko-mazurskie");
  // The lookup neither folds case nor trims, unlike the setter in the next test, which trims what
  // it stores.
  EXPECT_EQ(voivodeship_name("14WM"), std::nullopt);
  EXPECT_EQ(voivodeship_name(" 14wm"), std::nullopt);
  EXPECT_EQ(voivodeship_name("17xx"), std::nullopt);
}

TEST(GenetekaRegion, BlankUnsetsAndReadersGetCopies) {
  set_geneteka_voivodeship(std::string("03lb"));
  auto first = geneteka_voivodeship_setting();
  // Fatal because the next statement writes through the optional; the stored value must not follow
  // that write.
  ASSERT_EQ(first, "03lb");
  *first = "changed";
  EXPECT_EQ(geneteka_voivodeship_setting(), "03lb");
  set_geneteka_voivodeship(std::string("   "));
  EXPECT_EQ(geneteka_voivodeship_setting(), std::nullopt);
  set_geneteka_voivodeship(std::string(" 14wm "));
  EXPECT_EQ(geneteka_voivodeship_setting(), "14wm");
  // Also leaves the setting empty at the end, so no region is carried into code that runs later in
  // the same process.
  set_geneteka_voivodeship(std::nullopt);
  EXPECT_EQ(geneteka_voivodeship_setting(), std::nullopt);
}

}  // namespace

}  // namespace index_record_url_test
