/*
 * Pins the exact text the TOML writer produces and checks that the reader turns such text back
 * into the same values. Small helpers for keys, strings, floats and inline values come first, then
 * whole documents in the compact and the one-per-line layout, and last the reader's refusals and
 * limits. Expected strings are compared byte for byte, so a change of spacing or order in the
 * writer shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "toml_writer.hpp"

namespace toml_writer_test {

namespace {

using namespace corvane;

TEST(TomlWriter, PlainValuesKeysAndStrings) {
  EXPECT_EQ(toml_key("plain_key-1"), "plain_key-1");
  // A key with any character outside ASCII letters, digits, underscore and dash needs quotes in
  // TOML, and so does the empty key.
  EXPECT_EQ(toml_key("ctrl+s"), "\"ctrl+s\"");
  EXPECT_EQ(toml_key(""), "\"\"");
  EXPECT_EQ(toml_key("łódź"), "\"łódź\"");
  EXPECT_EQ(toml_quote("a\"b\\c\nd\te\x01\x7f"), "\"a\\\"b\\\\c\\nd\\te\\u0001\\u007F\"");
  EXPECT_EQ(toml_float(1.0), "1.0");
  EXPECT_EQ(toml_float(320.0), "320.0");
  EXPECT_EQ(toml_float(0.5), "0.5");
  // Widening 0.7f keeps the float's own value, so the text is 0.699999988079071 and not 0.7.
  EXPECT_EQ(toml_float(static_cast<double>(0.7f)), "0.699999988079071");
  // The sign of a NaN is dropped, while that of an infinity is kept.
  EXPECT_EQ(toml_float(-std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(toml_float(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(toml_float(1e300), "1e+300");
  // The 500000000 nanoseconds shrink to ".5" without trailing zeros, and the offset of -420
  // minutes becomes -07:00.
  EXPECT_EQ(toml_inline_value(TomlValue(TomlDateTime{{1979, 5, 27}, {0, 32, 0, 500000000}, -420})),
            "1979-05-27T00:32:00.5-07:00");
  EXPECT_EQ(toml_inline_value(TomlValue(TomlArray{TomlValue(1), TomlValue(TomlTable{}), TomlValue(TomlArray{})})),
            "[1, {}, []]");
}

TEST(TomlWriter, SectionsFollowTheirTablesDepthFirst) {
  TomlTable inner;
  inner.set("k", TomlValue("v"));
  TomlTable element;
  element.set("x", TomlValue(1));
  element.set("deep", TomlValue(inner));
  TomlTable holder;  // nested tables only: no header of its own
  holder.set("list", TomlValue(TomlArray{TomlValue(element), TomlValue(TomlTable{})}));
  TomlTable root;
  root.set("z", TomlValue(true));
  root.set("holder", TomlValue(holder));
  root.set("empty", TomlValue(TomlTable{}));
  root.set("a", TomlValue(TomlArray{}));
  const std::string doc = write_toml_document(root);
  // Plain values come before any header although "a" was set last, because a key below a header
  // would belong to that table. The first element's "deep" section must precede the second
  // [[holder.list]], since a header path refers to the latest element.
  EXPECT_EQ(doc,
            "z = true\na = []\n"
            "\n[[holder.list]]\nx = 1\n\n[holder.list.deep]\nk = \"v\"\n"
            "\n[[holder.list]]\n"
            "\n[empty]\n");
  // What is written reads back as the same values (tables come back sorted).
  auto back = parse_toml_document(doc);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->find("holder")->as_table().find("list")->as_array().size(), 2u);
  EXPECT_EQ(*back->find("holder")->as_table().find("list")->as_array()[0].as_table().find("deep"), TomlValue(inner));
  EXPECT_EQ(write_toml_document(TomlTable{}), "");
}

TEST(TomlWriter, PrettyLayoutPutsLongerArraysOnePerLine) {
  TomlTable element;
  element.set("kinds", TomlValue(TomlArray{TomlValue("birth"), TomlValue("death")}));
  element.set("one", TomlValue(TomlArray{TomlValue("x")}));
  element.set("none", TomlValue(TomlArray{}));
  element.set("nested", TomlValue(TomlArray{TomlValue(TomlArray{TomlValue(1), TomlValue(2)}), TomlValue(3)}));
  TomlTable root;
  root.set("mixed", TomlValue(TomlArray{TomlValue(element), TomlValue("loose")}));
  root.set("rule", TomlValue(TomlArray{TomlValue(element)}));
  const std::string doc = write_toml_document(root, TomlArrayLayout::OnePerLine);
  // Only arrays of two or more elements are spread out, and only at the outer level: [1, 2] inside
  // "nested" stays inline. "mixed" holds a string beside its table, so it cannot become [[mixed]]
  // sections.
  EXPECT_EQ(doc,
            "mixed = [\n"
            "    { kinds = [\"birth\", \"death\"], one = [\"x\"], none = [], nested = [[1, 2], 3] },\n"
            "    \"loose\",\n"
            "]\n"
            "\n[[rule]]\n"
            "kinds = [\n    \"birth\",\n    \"death\",\n]\n"
            "one = [\"x\"]\n"
            "none = []\n"
            "nested = [\n    [1, 2],\n    3,\n]\n");
  auto back = parse_toml_document(doc);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back->find("mixed"), *parse_toml_document(write_toml_document(root))->find("mixed"));
  EXPECT_EQ(back->find("rule")->as_array()[0].as_table().find("nested")->as_array().size(), 2u);
  // The default stays the compact layout.
  EXPECT_EQ(write_toml_document(element), "kinds = [\"birth\", \"death\"]\none = [\"x\"]\nnone = []\nnested = [[1, 2], 3]\n");
}

TEST(TomlWriter, ReaderErrorsAndInput) {
  auto bad = parse_toml_document("a = \n");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("line 1"), std::string::npos);
  EXPECT_FALSE(parse_toml_document("a = 1\na = 2\n"));
  auto big = parse_toml_document("n = 9223372036854775807\nd = 2024-01-02\nt = 10:11:12\n");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->find("n")->as_integer(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(big->find("d")->as_date(), (TomlDate{2024, 1, 2}));
  EXPECT_EQ(big->find("t")->as_time(), (TomlTime{10, 11, 12, 0}));
  // One above the largest 64-bit integer is refused, not wrapped or rounded.
  EXPECT_FALSE(parse_toml_document("n = 9223372036854775808\n"));
}

}  // namespace

}  // namespace toml_writer_test
