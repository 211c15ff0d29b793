/*
 * Checks the path of YAML both ways: text is parsed into a tree of nodes, the tree is walked under
 * limits, and emitter calls are turned back into text. The reader tests go through small helpers
 * that unpack a parse result or print a whole tree as one string, so that two reads can be
 * compared. A walker is made over a parsed document and needs an enter and a leave around each
 * collection. An emitter takes balanced begin and end calls and gives its text or an error at
 * finish. The scalar tests tie the two directions together: what would read as a number, boolean
 * or null is what the emitter has to quote.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include <fmt/format.h>

#include "yaml/fm_read.hpp"
#include "yaml/yaml.hpp"

namespace yaml_test {

namespace {

using namespace corvane::yaml;

// Splits the result into an optional document and an error. The error is written only on failure,
// so after a good read it still holds whatever an earlier one left there.
std::optional<Document> parse(std::string_view text, Error& error) {
  auto doc = parse_document(text);
  if (!doc) {
    error = doc.error();
    return std::nullopt;
  }
  return std::move(*doc);
}

TEST(YamlReader, KeepsStylesTagsPositionsAndDuplicateKeys) {
  Error err;
  auto doc = parse("a: plain\nb: 'quoted'\nc: !local x\na: again\nd: *missing_not_here\n", err);
  // The unknown alias fails the whole read.
  ASSERT_FALSE(doc.has_value());
  EXPECT_EQ(err.message, "unknown anchor");
  ASSERT_TRUE(err.mark.has_value());
  EXPECT_EQ(err.mark->line, 4u);

  doc = parse("a: plain\nb: 'quoted'\nc: !local x\na: again\n", err);
  ASSERT_TRUE(doc.has_value()) << err.display();
  const Node& root = *doc->root;
  ASSERT_EQ(root.kind, Node::Kind::Mapping);
  ASSERT_EQ(root.entries.size(), 4u);  // duplicates are kept for the readers to judge
  EXPECT_EQ(root.entries[1].second->style, ScalarStyle::SingleQuoted);
  EXPECT_EQ(root.entries[2].second->tag, "!local");
  EXPECT_EQ(root.entries[3].first->text, "a");
  EXPECT_EQ(root.entries[3].first->mark, (Mark{3, 0}));
}

TEST(YamlReader, DocumentCountAndEmptyForms) {
  Error err;
  auto doc = parse("a: 1\n---\nb: 2\n", err);
  ASSERT_FALSE(doc);
  EXPECT_EQ(err.message, "deserializing from YAML containing more than one document is not supported");

  // Input without any document is a successful read with a null root, so callers must test the
  // root before using it. A bare "---" below does start a document, and its root is an empty
  // scalar.
  for (std::string_view empty : {std::string_view(""), std::string_view("# only a comment\n\n")}) {
    doc = parse(empty, err);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root, nullptr);
  }
  doc = parse("---\n", err);
  ASSERT_TRUE(doc && doc->root);
  EXPECT_EQ(doc->root->kind, Node::Kind::Scalar);
  EXPECT_EQ(doc->root->text, "");

  doc = parse("a: [1, 2\n", err);
  ASSERT_FALSE(doc);
  // For a syntax error the position is already part of the message text itself.
  EXPECT_NE(err.message.find("line"), std::string::npos) << err.message;
}

// Everything a reader can see of a read: the tree with positions, styles
// and tags, or the error.
std::string dump(const Node* n) {
  if (!n) return "~";
  std::string out = fmt::format("{}@{}:{}<{}|{}>", static_cast<int>(n->kind), n->mark.line, n->mark.column, n->tag,
                                static_cast<int>(n->style));
  switch (n->kind) {
    case Node::Kind::Scalar: out += fmt::format("'{}'", n->text); break;
    // The target is printed in full behind the alias name, so an alias bound to the wrong anchor
    // shows up too.
    case Node::Kind::Alias: out += fmt::format("*{}={}", n->anchor, dump(n->target)); break;
    case Node::Kind::Sequence:
      out += "[";
      for (const Node* item : n->items) out += dump(item) + ",";
      out += "]";
      break;
    case Node::Kind::Mapping:
      out += "{";
      for (const auto& [k, v] : n->entries) out += dump(k) + ":" + dump(v) + ",";
      out += "}";
      break;
  }
  return out;
}

// Puts success and failure into one comparable string. The event count is included, so a read that
// ends in the same tree after a different number of events still counts as different.
std::string read_outcome(std::string_view text) {
  auto doc = parse_document(text);
  if (!doc) return "error: " + doc.error().display();
  return fmt::format("{} events: {}", doc->event_count, dump(doc->root));
}

TEST(YamlReader, EachReadIsTheSameWhateverWasReadBefore) {
  // The reader keeps its parser between reads: no read may leave anything
  // behind for the next, whether it ended well or failed half-way.
  std::string large = "items:\n";
  // Two thousand entries and, below, a hundred nested lists make the parser grow its buffers and
  // stacks; the small texts read afterwards must not notice.
  for (int i = 0; i < 2000; ++i) large += fmt::format("- name: \"entry {}\"\n  note: 'x'\n", i);
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "[";
  deep += "x";
  for (int i = 0; i < 100; ++i) deep += "]";
  const std::vector<std::string> texts = {
      "type: person\ngiven: Anna\nborn: 1850\n",
      "%TAG !e! tag:example.com,2000:\n---\na: !e!x 1\nb: !local y\n",
      "a: [1, 2\n",
      "a: &x {b: c}\nd: *x\ne: *nowhere\n",
      "a: 1\n---\nb: 2\n",
      "\"unclosed: 1\n",
      "key: |\n  literal\n  text\nfolded: >\n  one\n  two\n",
      "",
      large,
      deep,
      "a:\n  - b\n  -\n    c: d\n  - [e, {f: g}]\n",
  };
  std::vector<std::string> first;
  // The first pass only records what each text gives; these outcomes are the standard for all
  // later reads.
  for (const auto& t : texts) first.push_back(read_outcome(t));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = 0; j < texts.size(); ++j) {
      // This read is there only for what it might leave behind. With 11 texts all 121 ordered
      // pairs are tried, each text after itself included.
      read_outcome(texts[j]);
      EXPECT_EQ(read_outcome(texts[i]), first[i]) << "text " << i << " read after text " << j;
    }
  }
  // Equal outcomes alone would also pass if every read failed alike, so three are checked for
  // content. The indices follow the order of the list above: 2 is the unclosed list, 1 the tag
  // directive, 8 the large text.
  EXPECT_EQ(first[2].rfind("error: ", 0), 0u);
  EXPECT_NE(first[1].find("tag:example.com,2000:x"), std::string::npos) << first[1];
  EXPECT_NE(first[8].find("entry 1999"), std::string::npos);
}

// Ten lists of nine items each, where every list after the first names the one before nine times.
// Written out in full the last would hold 9^10, or 3486784401, scalars, while the text itself
// stays tiny.
TEST(YamlWalker, AliasBombHitsRepetitionLimit) {
  std::string bomb = "a: &a [x, x, x, x, x, x, x, x, x]\n";
  char prev = 'a';
  for (char c = 'b'; c <= 'j'; ++c) {
    std::string items;
    for (int i = 0; i < 9; ++i) items += fmt::format("{}*{}", i ? ", " : "", prev);
    bomb += fmt::format("{}: &{} [{}]\n", c, c, items);
    prev = c;
  }
  Error err;
  auto doc = parse(bomb, err);
  // Parsing succeeds because an alias stays a single node pointing at its target. The cost arises
  // only when the aliases are followed, so the limit belongs to the walker.
  ASSERT_TRUE(doc) << err.display();
  Walker walker(*doc);
  // Walk everything, as a generic value reader would.
  std::function<bool(const Node*)> walk = [&](const Node* n) -> bool {
    // Aliases must be resolved before the kind is looked at; the node that comes back is the one
    // whose items are walked. Null means the walk has to stop, with the reason in err.
    n = walker.resolve(n, err);
    if (!n) return false;
    if (n->kind == Node::Kind::Scalar) return true;
    if (!walker.enter(n, err)) return false;
    for (auto& item : n->items)
      if (!walk(item)) return false;
    for (auto& [k, v] : n->entries)
      if (!walk(k) || !walk(v)) return false;
    // Reached only when all children went well. After a failure the whole walk is given up, so the
    // missing leave does not matter.
    walker.leave();
    return true;
  };
  EXPECT_FALSE(walk(doc->root));
  EXPECT_EQ(err.message, "repetition limit exceeded");
}

TEST(YamlWalker, NestingLimitCountsTheRoot) {
  // For 3 levels this gives "k: [[]]": the mapping and two lists, the inner one empty.
  auto nested = [](int levels) {
    // The root mapping plus levels-1 nested lists.
    std::string s = "k: ";
    for (int i = 1; i < levels; ++i) s += "[";
    for (int i = 1; i < levels; ++i) s += "]";
    return s + "\n";
  };
  // Both sides of the limit are tried: a mapping with 127 lists passes, one with 128 does not.
  for (auto [levels, ok] : {std::pair{128, true}, std::pair{129, false}}) {
    Error err;
    auto doc = parse(nested(levels), err);
    ASSERT_TRUE(doc);
    Walker walker(*doc);
    // No resolve is needed since these texts hold no aliases, and keys are skipped because the
    // only key is a scalar, which adds no depth.
    std::function<bool(const Node*)> walk = [&](const Node* n) -> bool {
      if (n->kind == Node::Kind::Scalar) return true;
      if (!walker.enter(n, err)) return false;
      for (auto& item : n->items)
        if (!walk(item)) return false;
      for (auto& [k, v] : n->entries)
        if (!walk(v)) return false;
      walker.leave();
      return true;
    };
    EXPECT_EQ(walk(doc->root), ok) << levels;
    if (!ok) {
      EXPECT_EQ(err.message, "recursion limit exceeded");
    }
  }
}

TEST(YamlError, DisplayAddsPathAndPosition) {
  Error e{"invalid type: sequence, expected a string", "marriages[0].spouse", Mark{2, 4}};
  EXPECT_EQ(e.display(), "marriages[0].spouse: invalid type: sequence, expected a string at line 3 column 5");
  // An empty path adds no prefix, and a mark at 0, 0 adds no position.
  Error at_start{"missing field `gedcom_id`", "", Mark{0, 0}};
  EXPECT_EQ(at_start.display(), "missing field `gedcom_id`");
}

// Wraps the body in the root mapping, so the body must write complete key and value pairs. It uses
// EXPECT and falls back to an empty string because ASSERT cannot be used in a function that
// returns a value.
std::string emit_mapping(const std::function<void(Emitter&)>& body) {
  Emitter e;
  e.begin_mapping();
  body(e);
  e.end_mapping();
  auto out = e.finish();
  EXPECT_TRUE(out.has_value()) << out.error().message;
  return out.value_or("");
}

TEST(YamlEmitter, QuotesTextsThatWouldReadAsSomethingElse) {
  struct Case {
    std::string value;
    std::string written;
  };
  // "No" and "yes" stay plain because the reader takes them as texts, while "true" and "0123"
  // would come back as something else. For texts of several lines the final newline decides
  // between "|-" and "|", and a space before a line break forces double quotes, where the break is
  // written as \n.
  const Case cases[] = {
      {"No", "No"},
      {"yes", "yes"},
      {"true", "'true'"},
      {"FALSE", "'FALSE'"},
      {"1850", "'1850'"},
      {"-12", "'-12'"},
      {"0x1F", "'0x1F'"},
      {"0123", "'0123'"},
      {"1.5e3", "'1.5e3'"},
      {".inf", "'.inf'"},
      {"-.Inf", "'-.Inf'"},
      {".NaN", "'.NaN'"},
      {"~", "'~'"},
      {"null", "'null'"},
      {"", "''"},
      {"[[Person B]]", "'[[Person B]]'"},
      {"@I12@", "'@I12@'"},
      {"ABT 1850", "ABT 1850"},
      {"a: b", "'a: b'"},
      {"x #y", "'x #y'"},
      {" lead", "' lead'"},
      {"Łódź", "Łódź"},
      {"two\nlines", "|-\n  two\n  lines"},
      {"ends\n", "|\n  ends"},
      {"trail \nx", "\"trail \\nx\""},
      {std::string("bell\x07"), "\"bell\\a\""},
  };
  for (const auto& c : cases) {
    std::string out = emit_mapping([&](Emitter& e) {
      e.text("k");
      e.text(c.value);
    });
    // The newline added here ends the last line of every case, so the block form of "ends\n" is
    // listed without it.
    EXPECT_EQ(out, "k: " + c.written + "\n") << "value: " << c.value;
  }
}

TEST(YamlEmitter, WritesCharactersBeyondTheBasicPlaneAsUtf8) {
  // U+1F46A and U+20000 beyond the Basic Multilingual Plane; U+FDD0, which
  // the writer uses in their place while the emitter runs, in texts of
  // its own.
  const std::string family = "\xF0\x9F\x91\xAA";
  const std::string han = "\xF0\xA0\x80\x80";
  const std::string stand_in = "\xEF\xB7\x90";
  struct Case {
    std::string value;
    std::string written;
  };
  // The texts mixing U+FDD0 with a character beyond the plane matter most: each must come back in
  // its own place, neither taken for the other. The remaining cases repeat this in the quoted,
  // block and escaped forms.
  const Case cases[] = {
      {family, family},
      {"Jan " + family + " " + han, "Jan " + family + " " + han},
      {family + ": x", "'" + family + ": x'"},
      {"- " + family, "'- " + family + "'"},
      {stand_in, stand_in},
      {stand_in + "x" + family + stand_in + "y", stand_in + "x" + family + stand_in + "y"},
      {"two " + family + "\nlines", "|-\n  two " + family + "\n  lines"},
      {"bell\x07" + family, "\"bell\\a" + family + "\""},
      {"trail \n" + han, "\"trail \\n" + han + "\""},
  };
  for (const auto& c : cases) {
    std::string out = emit_mapping([&](Emitter& e) {
      // The key carries such a character as well, and a plain entry follows the value, so a slip
      // in one scalar that shifts the next would be seen.
      e.text(family + "k");
      e.text(c.value);
      e.text("n");
      e.integer(1);
    });
    EXPECT_EQ(out, family + "k: " + c.written + "\nn: 1\n") << "value: " << c.value;
    // Reading the output back shows that it is not only the expected bytes but also gives the
    // original key and value.
    auto doc = parse_document(out);
    ASSERT_TRUE(doc) << out;
    EXPECT_EQ(doc->root->entries[0].first->text, family + "k");
    EXPECT_EQ(doc->root->entries[0].second->text, c.value) << out;
  }
}

TEST(YamlEmitter, BlockLayoutOfNestedValues) {
  std::string out = emit_mapping([](Emitter& e) {
    e.text("type");
    e.text("person");
    e.text("aliases");
    e.begin_sequence();
    e.text("Person A");
    e.end_sequence();
    e.text("parents");
    e.begin_sequence();
    // A list inside a list starts on the same line as the outer dash, giving "- - "; the empty one
    // after it has no item to put there and becomes "[]".
    e.begin_sequence();
    e.text("[[Person B]]");
    e.end_sequence();
    e.begin_sequence();
    e.end_sequence();
    e.end_sequence();
    e.text("events");
    e.begin_sequence();
    e.begin_mapping();
    e.text("kind");
    e.text("birth");
    e.text("highlight");
    e.boolean(true);
    e.end_mapping();
    e.end_sequence();
    e.text("empty");
    e.begin_mapping();
    e.end_mapping();
    e.text("x");
    // 0.25 is exact in binary, so the expected digits do not depend on rounding.
    e.float32(0.25f);
  });
  // Lists under a key are not indented, and the later keys of a mapping in a list line up with its
  // first key behind the dash.
  EXPECT_EQ(out,
            "type: person\n"
            "aliases:\n"
            "- Person A\n"
            "parents:\n"
            "- - '[[Person B]]'\n"
            "- []\n"
            "events:\n"
            "- kind: birth\n"
            "  highlight: true\n"
            "empty: {}\n"
            "x: 0.25\n");
}

TEST(YamlNumbers, FloatTextAtBothWidths) {
  struct Case {
    double value;
    const char* f64;
    const char* f32;
  };
  // The two widths change to exponents at different sizes: 1e14 is written out at 64 bits but not
  // at 32, and 1e-6 the other way round. Whole numbers keep ".0" so that they read back as floats,
  // and negative zero keeps its sign.
  const Case cases[] = {
      {0.5, "0.5", "0.5"},
      {52, "52.0", "52.0"},
      {52.2297, "52.2297", "52.2297"},
      {1e16, "1e16", "1e16"},
      {0.0001, "0.0001", "0.0001"},
      {1e-5, "0.00001", "0.00001"},
      {1e-6, "1e-6", "0.000001"},
      {1e-7, "1e-7", "1e-7"},
      {1e12, "1000000000000.0", "1000000000000.0"},
      {1e14, "100000000000000.0", "1e14"},
      {1.5e-7, "1.5e-7", "1.5e-7"},
      {1234000, "1234000.0", "1234000.0"},
      {-0.0, "-0.0", "-0.0"},
      {0.0, "0.0", "0.0"},
      {std::numeric_limits<double>::infinity(), ".inf", ".inf"},
      {-std::numeric_limits<double>::infinity(), "-.inf", "-.inf"},
      {std::nan(""), ".nan", ".nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_float64(c.value), c.f64) << c.value;
    // The value is narrowed before formatting, so 52.2297 must come out with the few digits that
    // identify the float, not with those of its exact value.
    EXPECT_EQ(format_float32(static_cast<float>(c.value)), c.f32) << c.value;
  }
  EXPECT_EQ(format_float64(2.5e300), "2.5e300");
  // Widened to a double first, this float would print as 0.10000000149011612.
  EXPECT_EQ(format_float32(0.1f), "0.1");
}

TEST(YamlScalars, CoreSchemaResolution) {
  // Octal 17 is 1 * 8 + 7 = 15, and the sign in the next line stands before the base prefix.
  EXPECT_EQ(parse_int("0o17"), 15);
  EXPECT_EQ(parse_int("-0x10"), -16);
  EXPECT_EQ(parse_int("+7"), 7);
  EXPECT_FALSE(parse_int("1_000"));
  EXPECT_FALSE(parse_int("--1"));
  EXPECT_TRUE(parse_float("1."));
  EXPECT_TRUE(parse_float(".5"));
  // Too large for a double, yet still accepted as a number, so it does not count as a text.
  EXPECT_TRUE(parse_float("1e400"));
  EXPECT_FALSE(parse_float("1e"));
  EXPECT_FALSE(parse_float("."));
  EXPECT_FALSE(plain_reads_as_non_text("yes"));
  EXPECT_TRUE(plain_reads_as_non_text("-007"));
}

// A plain scalar is a text exactly when no null, boolean or number reading
// takes it, however quickly plain_is_text settles it: dates, signs and
// exponents in every place, and random texts of the characters numbers use.
TEST(YamlScalars, PlainIsTextWhenNoOtherReadingTakesIt) {
  // The slow definition: a text is what every other reading refuses. The fast check may take any
  // shortcut as long as it agrees with this one.
  auto reference = [](std::string_view s) {
    return !(is_null_word(s) || parse_bool_word(s) || parse_int(s) || parse_uint(s) || parse_float(s));
  };
  const char* const table[] = {"1775-07-07", "2450-11-12", "1e-5", "1E+5", "1e+", "9E-", "12-", "1-2", "1+1",
                               "1.5e-3", "1.5e-3-", "1ee-3", "1-e3", "7", "0x1F", "-12", "+1.5", ".inf", "1_000",
                               "1 -2", "1e-5x", "3E-03", "2e--1", "null", "True", "~"};
  for (const char* text : table) EXPECT_EQ(plain_is_text(text), reference(text)) << text;
  std::mt19937 random(20261221);
  // The digits 1 to 9 and both signs are listed twice, so 19 of the 33 characters are digits and
  // many draws come close to being numbers, where a shortcut is most likely to go wrong.
  const std::string alphabet = "0123456789123456789.eE+-+-xob_ aN";
  for (int round = 0; round < 200000; ++round) {
    // Lengths run from 1 to 10, so the empty text is never drawn here.
    std::string text(1 + random() % 10, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(plain_is_text(text), reference(text)) << text;
  }
}

}  // namespace

namespace {

TEST(FmScalarText, TextsTakenAsWrittenAgreeWithTheGenericReading) {
  // scalar_text takes a scalar that reads as a text straight from the node;
  // every scalar must give what reading it as a generic value gives.
  const std::vector<std::string> values = {
      "Anna", "'1850'", "1850", "-12", "true", "True", "'true'", "~", "null", "''", "\"x y\"", "!!str 12",
      "!!int 12", "!!int 0x1F", "0x1F", "0o17", "1e3", "1.50", ".inf", "-.inf", ".nan", "007", "-007",
      "18446744073709551615", "18446744073709551616", "-x", "+", ".", "nothing", "Null", "!!bool true",
      "!!float 2", "!!null ''", "!local x", "|\n  block\n", ">\n  folded\n", "  spaced  ", "'  quoted  '",
      "Łódź", "tRue", "0", "+1", "1_000"};
  for (const auto& v : values) {
    // Each value is put in as YAML source, so quotes, tags and block marks are syntax and not part
    // of the text. The indented lines in the block cases make them belong to the key.
    std::string doc_text = "k: " + v + "\n";
    corvane::fm::Error err;
    auto doc = corvane::fm::open(doc_text, err);
    ASSERT_TRUE(doc) << v << ": " << err.display();
    const Node* value = doc->root()->entries[0].second;
    // Stays empty when the generic reading fails or gives none of the four kinds below;
    // scalar_text must then give nothing either.
    std::optional<std::string> expected;
    corvane::YamlValue generic;
    corvane::fm::Error ignored;
    // A local tag such as "!local" keeps its leading mark and is expected to give no text. The
    // "!!" tags are expanded to their full names, do not start with "!", and go through the
    // generic reading.
    if (value->tag.empty() || value->tag[0] != '!') {
      if (corvane::fm::read_value(*doc->walker, value, generic, ignored)) {
        // Values that are not strings are expected in their normal form, not as written: the
        // integer 31 gives "31" even if the source was in hexadecimal, and a float goes through
        // the same formatting the emitter tests expect.
        if (const auto* s = generic.as_string()) expected = *s;
        else if (const auto* b = generic.as_bool()) expected = *b ? "true" : "false";
        else if (const auto* i = generic.as_int()) expected = fmt::format("{}", *i);
        else if (const auto* f = generic.as_float()) expected = format_float64(*f);
      }
    }
    // Only the optional text is compared, so the two ways may fail with different messages.
    EXPECT_EQ(corvane::fm::scalar_text(*doc->walker, value, ignored), expected) << v;
  }
}

}  // namespace

}  // namespace yaml_test
