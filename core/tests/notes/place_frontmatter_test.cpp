/*
 * Drives YAML blocks through read_place_front_matter and built records through
 * render_place_front_matter, comparing both with literal values. The reader takes the bare block,
 * while the renderer returns it fenced by `---` lines, so the round trip cuts the fences off
 * before reading back. Both results test as false on failure and then carry a message, which is
 * why they are asserted before being dereferenced.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "notes/place_frontmatter.hpp"

namespace place_frontmatter_test {

namespace {

using namespace corvane;

TEST(PlaceFrontmatter, ReadsEveryFieldShape) {
  auto place = read_place_front_matter(
      "type: place\n"
      "id: L7\n"
      "name: 1234\n"
      "lat: 52\n"
      "lon: .nan\n"
      "source: geonames\n"
      "aliases:\n- Old\n- 12\n"
      "region: ''\n"
      "country:\n"
      "historical_names:\n- name: Posen\n  from: 1793\n  to: 1945\n  extra: dropped\n"
      "zeta: 3\n"
      "alpha: [1, two]\n"
      "zeta: 4\n");
  ASSERT_TRUE(place) << place.error().message;
  EXPECT_EQ(place->id, "L7");
  EXPECT_EQ(place->name, "1234");
  EXPECT_EQ(place->lat, 52.0);
  // NaN is unequal even to itself, so EXPECT_EQ could not check it; the optional is tested first
  // because isnan dereferences it.
  ASSERT_TRUE(place->lon && std::isnan(*place->lon));
  EXPECT_EQ(place->aliases, (std::vector<std::string>{"Old", "12"}));
  // A quoted empty string stays present as "", while `country:` with nothing after it reads as
  // absent.
  EXPECT_EQ(place->region, "");
  EXPECT_FALSE(place->country);
  ASSERT_EQ(place->historical_names.size(), 1u);
  // The unknown key `extra` is dropped here; unknown keys at the top level go to custom_fields
  // instead.
  EXPECT_EQ(place->historical_names[0], (HistoricalName{"Posen", 1793, 1945}));
  // `zeta` occurs twice but counts once, with the later value 4 kept. A repeated known field is an
  // error, as `lat` shows in RefusedShapes.
  ASSERT_EQ(place->custom_fields.size(), 3u);  // type, alpha, zeta
  EXPECT_EQ(place->custom_fields.at("zeta"), YamlValue::integer(4));
  EXPECT_EQ(place->custom_fields.begin()->first, "alpha");
}

TEST(PlaceFrontmatter, RefusedShapes) {
  struct Case {
    const char* block;
    const char* error_part;
  };
  // Key names match by case, so `Name` does not supply `name`. An empty block and a bare `-` item
  // both read as a mapping without keys, hence "missing field" and not a type error.
  const Case cases[] = {
      {"Name: x\n", "missing field `name`"},
      {"", "missing field `name`"},
      {"- a\n", "expected struct PlaceFrontmatter"},
      {"name: a\nlat: 1\nlat: 2\n", "duplicate field `lat`"},
      {"name: a\nlat: '52.1'\n", "expected f64"},
      {"name: a\naliases: one\n", "expected a sequence"},
      {"name: a\naliases: ~\n", "expected a sequence"},
      {"name: a\nhistorical_names:\n- name: x\n  from: '1793'\n", "expected i32"},
      {"name: a\nhistorical_names:\n- name: x\n  from: 1793.5\n", "expected i32"},
      {"name: a\nhistorical_names:\n- name: x\n  from: 3000000000\n", "invalid value: integer `3000000000`"},
      {"name: a\nhistorical_names:\n-\n", "missing field `name`"},
      {"name: a\nhistorical_names:\n- x\n", "expected struct HistoricalName"},
      {"name: [a]\n", "expected a string"},
      {"name: a\nextra: !local 1\n", "untagged and internally tagged enums do not support enum input"},
  };
  for (const auto& c : cases) {
    auto place = read_place_front_matter(c.block);
    ASSERT_FALSE(place) << c.block;
    EXPECT_NE(place.error().message.find(c.error_part), std::string::npos)
        << c.block << " -> " << place.error().message;
  }
  // Errors inside values name the key path and the position.
  auto nested = read_place_front_matter("name: a\nhistorical_names:\n- name: x\n  to: nope\n");
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().message,
            "historical_names[0].to: invalid type: string \"nope\", expected i32 at line 4 column 7");
}

TEST(PlaceFrontmatter, RendersInKeyOrderAndReadsBack) {
  PlaceFrontmatterOut out;
  out.id = "L3";
  out.name = "Kraków";
  out.lat = 50.0614;
  out.lon = 19.9366;
  out.source = "manual";
  out.aliases = {"Kraków", "Cracow"};
  out.region = "";
  out.historical_names = {{"Krakau", 1846, std::nullopt}};
  // Inserted as zeta, alpha but rendered as alpha, zeta: custom fields come out sorted, after the
  // known ones.
  out.custom_fields["zeta"] = YamlValue::integer(1);
  out.custom_fields["alpha"] = YamlValue::sequence({YamlValue::string("a"), YamlValue::boolean(false)});
  auto text = render_place_front_matter(out);
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            "---\n"
            "type: place\n"
            "id: L3\n"
            "name: Kraków\n"
            "lat: 50.0614\n"
            "lon: 19.9366\n"
            "source: manual\n"
            "aliases:\n- Kraków\n- Cracow\n"
            "region: ''\n"
            "historical_names:\n- name: Krakau\n  from: 1846\n"
            "alpha:\n- a\n- false\n"
            "zeta: 1\n"
            "---\n\n");
  // Skips the 4 characters of the opening "---\n" and drops the 5 of the closing "---\n\n",
  // leaving the block with its last newline.
  auto back = read_place_front_matter(text->substr(4, text->size() - 4 - 5));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->name, out.name);
  EXPECT_EQ(back->lat, out.lat);
  EXPECT_EQ(back->region, "");
  EXPECT_EQ(back->historical_names, out.historical_names);
  EXPECT_EQ(back->custom_fields.at("alpha"), out.custom_fields.at("alpha"));

  PlaceFrontmatterOut bare;
  bare.name = "";
  auto minimal = render_place_front_matter(bare);
  ASSERT_TRUE(minimal);
  // The name is written even when empty; unset optionals and empty lists leave no key at all.
  EXPECT_EQ(*minimal, "---\ntype: place\nname: ''\n---\n\n");
}

}  // namespace

}  // namespace place_frontmatter_test
