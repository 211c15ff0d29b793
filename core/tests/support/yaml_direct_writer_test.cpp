// The emitter writes most documents itself: every document must come out
// byte for byte as libyaml writes it, and the direct writer must really be
// the one that wrote the documents it takes.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "yaml/emitter_direct.hpp"
#include "yaml/yaml.hpp"

namespace corvane::yaml_direct_writer_test {
namespace {

using Build = std::function<void(yaml::Emitter&)>;

// Runs one build with direct writing switched on or off and gives back the finished text. The
// comparisons below call it twice with the same build and different switches, so a build must make
// the same calls each time it runs.
std::string written(const Build& build, bool direct) {
  // The switch lives outside the emitter, so it is set before the emitter exists and put back only
  // after finish; the next caller then finds the setting it had.
  const bool before = yaml::set_emitter_direct_writes(direct);
  yaml::Emitter e;
  build(e);
  auto out = e.finish();
  yaml::set_emitter_direct_writes(before);
  // A failure is turned into text too: if only one way of writing fails, or the two fail with
  // different messages, the comparison shows it.
  return out ? *out : "(error) " + out.error().message;
}

// Texts at every edge of the plain and quoted forms, and past them.
const std::vector<std::string>& edge_texts() {
  // The hex escape in "\x1f" "2345678" is split off because it would otherwise swallow the digits
  // after it. In "1234567\x7f" the odd byte is the eighth, in "abcdefgh\x01" the ninth, so both
  // sides of an eight-byte step are covered. The runs of 128 and 129 letters lie on either side of
  // the length libyaml allows for a simple key.
  static const std::vector<std::string> texts = {
      "a", "Jan Kowalski", "Łódź, Polska", "[[I2|Jan Kowalski]]", "[[S1]]", "'quoted'", "it's", "\"x\"", "-", "-a",
      "- a", "?", "?a", "? a", ":", ":a", "a:", "a:b", "a: b", "a :b", "#", "#a", "a#b", "a #b", "a# b", ",a", "a,b",
      "[", "a[b]", "{a}", "a{b}", "&a", "*a", "!a", "|", ">", "%a", "@a", "`a", "---", "---a", "...", "..", "--",
      " a", "a ", "a  b", " ", "true", "false", "null", "~", "yes", "123", "-1.5", "1e3", ".inf", "0x1F", "2024-01-02",
      "", "a\nb", "a\n", "tab\there", "bell\x07", "del\x7f", "\xc2\x85", "\xc2\xa0nbsp", "\xc2\x9f", "e\xcc\x81",
      "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xa6", "\xef\xbb\xbf", "\xef\xb7\x90", "\xf0\x9f\x98\x80 emoji",
      "bad \xff byte", "\xc3", "\xe0\x80\x80", "\xed\xa0\x80", std::string(128, 'k'), std::string(129, 'k'),
      "ends with colon:", "x #", "a'b'c", "@I1@", "'@I1@'",
      // Eight bytes and more, the odd one at each place of a block.
      "1234567\x7f", "\x1f" "2345678", "abcdefgh\x01", "abcdefg\xc2\x85", "abcdefgh \t tail", "Jan Kowalski\x7f Nowak",
      "abcdefghijklmno\x80", "abcdefghijklmnop", "abcdefgh~~~~~~~~ ", "abcdefg\xe2\x80\xa8", "abcdefghijklmn\x20\x7e",
  };
  return texts;
}

// A random document: mappings of mappings, sequences, one-line and
// several-line texts, numbers, booleans, tags, empty collections.
void random_value(yaml::Emitter& e, std::mt19937& rng, int depth);

// Writes exactly one scalar, so callers can use it wherever one value is due. The text is drawn
// first even when a number or null is then written.
void random_text(yaml::Emitter& e, std::mt19937& rng) {
  const auto& texts = edge_texts();
  const std::string& t = texts[rng() % texts.size()];
  switch (rng() % 12) {
    case 0: e.boolean(rng() % 2); break;
    // The draw is widened to a signed type before the subtraction, so a draw of 5 gives -999995
    // and does not wrap round.
    case 1: e.integer(static_cast<std::int64_t>(rng()) - 1000000); break;
    case 2: e.float64(static_cast<double>(rng()) / 7.0); break;
    case 3: e.null(); break;
    case 4: e.raw_plain(t); break;
    case 5:
      // One draw in eight of this case is tagged, about one scalar in 96; tags stay rare because a
      // tagged text sends the whole document to libyaml.
      if (rng() % 8 == 0) {
        e.tagged_text("!custom", t);
        break;
      }
      [[fallthrough]];
    default: e.text(t); break;
  }
}

void random_mapping(yaml::Emitter& e, std::mt19937& rng, int depth) {
  const auto& texts = edge_texts();
  if (rng() % 30 == 0) e.begin_tagged_mapping("!m");
  else e.begin_mapping();
  // Gives 0 to 5 entries. An empty mapping needs both a zero from the first draw and the one in
  // twenty from the second, so about one in a hundred is empty.
  const int n = static_cast<int>(rng() % 5) + (rng() % 20 == 0 ? 0 : 1);
  for (int i = 0; i < n; ++i) {
    // A third of the keys are edge texts; the others come from just twenty names, so the same key
    // can turn up twice in one mapping.
    if (rng() % 3 == 0) e.text(texts[rng() % texts.size()]);
    else e.text(fmt::format("key_{}", rng() % 20));
    random_value(e, rng, depth + 1);
  }
  e.end_mapping();
}

void random_value(yaml::Emitter& e, std::mt19937& rng, int depth) {
  // Below depth 4 half the values are scalars. From depth 4 on every value is one, which ends the
  // recursion: the root at depth 0 can hold at most three further levels of collections.
  const unsigned pick = depth > 3 ? 0 : rng() % 6;
  if (pick <= 2) {
    random_text(e, rng);
  } else if (pick == 3) {
    random_mapping(e, rng, depth);
  } else {
    if (rng() % 30 == 0) e.begin_tagged_sequence("!s");
    else e.begin_sequence();
    const int n = static_cast<int>(rng() % 4) + (rng() % 20 == 0 ? 0 : 1);
    // Items may be sequences themselves (left to libyaml).
    for (int i = 0; i < n; ++i) random_value(e, rng, depth + 1);
    e.end_sequence();
  }
}

TEST(YamlDirectWriter, EveryEdgeTextAsKeyValueAndItemWritesAsLibyamlDoes) {
  // The count runs on across documents and tests, so only its growth from here is looked at.
  const std::uint64_t direct_before = yaml::emitter_direct_documents();
  for (const std::string& t : edge_texts()) {
    const Build as_value = [&](yaml::Emitter& e) {
      e.begin_mapping();
      e.text("k");
      e.text(t);
      e.text("n");
      e.begin_mapping();
      e.text("deep");
      e.text(t);
      e.end_mapping();
      e.end_mapping();
    };
    const Build as_key = [&](yaml::Emitter& e) {
      e.begin_mapping();
      e.text(t);
      e.text("v");
      e.end_mapping();
    };
    const Build as_item = [&](yaml::Emitter& e) {
      e.begin_mapping();
      e.text("list");
      e.begin_sequence();
      e.text(t);
      e.begin_mapping();
      e.text(t);
      // The same text is the key just before, written through text, so one entry sets the checked
      // form beside the raw one.
      e.raw_plain(t);
      e.text("b");
      e.begin_sequence();
      e.text(t);
      e.end_sequence();
      e.end_mapping();
      e.end_sequence();
      e.end_mapping();
    };
    for (const Build* build : {&as_value, &as_key, &as_item})
      EXPECT_EQ(written(*build, true), written(*build, false)) << "text: \"" << t << "\"";
  }
  // The plain and quoted texts went the direct way.
  EXPECT_GT(yaml::emitter_direct_documents() - direct_before, edge_texts().size());
}

// The writer gives up part way through a document, at the first shape it
// leaves to libyaml: what it wrote until then (plain and quoted texts as
// keys, values and items) must reach libyaml as the texts given.
TEST(YamlDirectWriter, ADocumentLeftToLibyamlPartWayWritesAsLibyamlDoes) {
  // Each breaker runs inside an open mapping where a key is due. It has to write whole key and
  // value pairs and close what it opens, or the entry after it would land in the wrong place.
  const std::vector<std::pair<std::string, Build>> breakers = {
      {"a text of two lines", [](yaml::Emitter& e) { e.text("note"); e.text("one\ntwo"); }},
      {"a tagged text", [](yaml::Emitter& e) { e.text("t"); e.tagged_text("!x", "it's"); }},
      {"a tagged mapping", [](yaml::Emitter& e) { e.text("m"); e.begin_tagged_mapping("!m"); e.text("a"); e.text("b"); e.end_mapping(); }},
      {"an empty mapping", [](yaml::Emitter& e) { e.text("m"); e.begin_mapping(); e.end_mapping(); }},
      {"an empty sequence", [](yaml::Emitter& e) { e.text("s"); e.begin_sequence(); e.end_sequence(); }},
      {"a sequence in a sequence",
       [](yaml::Emitter& e) {
         e.text("s");
         e.begin_sequence();
         e.text("'a'");
         e.begin_sequence();
         e.text("b");
         e.end_sequence();
         e.end_sequence();
       }},
      {"a long key", [](yaml::Emitter& e) { e.text(std::string(129, 'k')); e.text("v"); }},
      {"a mapping as key",
       [](yaml::Emitter& e) {
         e.begin_mapping();
         e.text("a");
         e.text("b");
         e.end_mapping();
         e.text("v");
       }},
      {"a control character", [](yaml::Emitter& e) { e.text("c"); e.text("bell\x07'"); }},
  };
  for (const std::string& t : edge_texts()) {
    for (const auto& [what, breaker] : breakers) {
      const Build build = [&](yaml::Emitter& e) {
        e.begin_mapping();
        e.text("k");
        e.text(t);
        e.text(t);
        e.raw_plain(t);
        e.text("list");
        e.begin_sequence();
        e.text(t);
        e.begin_mapping();
        e.text(t);
        // With "a: b" in the middle this must be quoted, and its own quotes are doubled: 'it''s
        // ''a: b'''. Handing it over to libyaml has to undo the doubling.
        e.text("it's '" + t + "'");
        e.end_mapping();
        e.end_sequence();
        breaker(e);
        // One more entry follows the breaker, so the writing after the handover is compared as
        // well.
        e.text("after");
        e.text(t);
        e.end_mapping();
      };
      EXPECT_EQ(written(build, true), written(build, false)) << "text: \"" << t << "\", then " << what;
    }
  }
}

TEST(YamlDirectWriter, RandomDocumentsWriteAsLibyamlDoes) {
  std::mt19937 rng(20261220);
  const std::uint64_t direct_before = yaml::emitter_direct_documents();
  int documents = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::uint32_t seed = rng();
    const Build build = [seed](yaml::Emitter& e) {
      // The build runs twice, once for each way of writing. A fresh generator from the same seed
      // makes both runs give the same calls; sharing the outer one would compare two different
      // documents.
      std::mt19937 inner(seed);
      random_mapping(e, inner, 0);
    };
    const std::string direct = written(build, true);
    const std::string libyaml = written(build, false);
    ASSERT_EQ(direct, libyaml) << "seed " << seed;
    ++documents;
  }
  // A good share of them is written directly.
  EXPECT_GT(yaml::emitter_direct_documents() - direct_before, static_cast<std::uint64_t>(documents / 20));
}

}  // namespace
}  // namespace corvane::yaml_direct_writer_test
