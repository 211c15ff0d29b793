// Tree images for looking at: three unions with all spouses, relations
// with their labels, hostile names; written under the gallery folder as
// SVG and drawn to PNG by rsvg-convert.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../../gallery/gallery_support.hpp"
#include "gui/views/tree/card.hpp"
#include "gui/views/tree/model.hpp"
#include "test_support.hpp"
#include "tree_fixture.hpp"

namespace corvane::ui {
namespace {

using testing::TreeBuilder;

// Draws three hand-built trees, each to an SVG and a PNG of the same name, for judging by eye. The
// test fills a builder and picks options; sheet turns them into a model, writes the rendered SVG,
// then has rsvg-convert read that file back. The converter's exit status is the only thing
// checked, and a failure there still lets the later sheets be drawn.
void sheet(const TreeBuilder& b, const std::string& focus, TreeOptions o, const std::string& name) {
  const std::filesystem::path dir = gallery::gallery_dir() / "tree";
  std::filesystem::create_directories(dir);
  const TreeModel m = build_tree_model(b.tree, focus, o);
  corvane::testing::spit(dir / (name + ".svg"), render_tree_card_svg(m, {}, o.relation_colors, o.relation_labels));
  const std::string command =
      "rsvg-convert -b white -o '" + (dir / (name + ".png")).string() + "' '" + (dir / (name + ".svg")).string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << name;
}

TEST(TreeGallery, Sheets) {
  gallery::register_window_fonts();
  TreeBuilder spouses;
  spouses.person("@P@", Sex::Male, "1870", "Jan Kowalski");
  const char* wives[] = {"Anna Nowak", "Maria Lis", "Zofia Kos"};
  const char* years[] = {"1895", "1905", nullptr};
  // People go in before their family, since the builder links only persons it already holds. The
  // wives are born 1872, 1877 and 1882, the children 1896, 1906 and 1916; the third union has no
  // marriage event and is marked as partners.
  for (int i = 0; i < 3; ++i) {
    const std::string w = "@W" + std::to_string(i) + "@", c = "@C" + std::to_string(i) + "@";
    spouses.person(w, Sex::Female, std::to_string(1872 + i * 5), wives[i]);
    spouses.person(c, i % 2 ? Sex::Male : Sex::Female, std::to_string(1896 + i * 10), "Child " + std::to_string(i + 1));
    spouses.family("@F" + std::to_string(i) + "@", "@P@", w, {c},
                   years[i] ? std::optional<std::string>(years[i]) : std::nullopt)
        .union_kind = i == 2 ? std::optional(UnionKind::Partners) : std::nullopt;
  }
  TreeOptions all;
  all.show_all_spouses = true;
  all.portraits = false;
  sheet(spouses, "@P@", all, "all-spouses");

  TreeBuilder rel = spouses;
  rel.person("@G@", Sex::Male, "1840", "Godfather Piotr");
  rel.person("@N@", Sex::Female, "1871", "Neighbour Ewa");
  // The godfather and the neighbour belong to no family, while @W0@ is also a wife, so that pair
  // is joined by a union and by relations in both directions.
  rel.tree.persons["@P@"].relations = {{"godparent", "@G@"}, {"friend", "@N@"}, {"witness", "@W0@"}};
  rel.tree.persons["@W0@"].relations = {{"friend", "@P@"}};
  TreeOptions r = all;
  r.show_all_spouses = false;
  sheet(rel, "@P@", r, "relations");

  TreeBuilder hostile;
  // Markup characters left unescaped, or the control characters in the next name, would make the
  // SVG malformed XML.
  hostile.person("@F@", Sex::Male, "1800", "A & B <C> \"D\" 'E'");
  hostile.person("@M@", Sex::Female, "1802", std::string("Bell\x07 Ring\x01"));
  hostile.person("@X@", Sex::Unknown, "1830", "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \U0001F600");
  // 300 letters without a space offer no word break.
  hostile.person("@L@", Sex::Male, "1831", std::string(300, 'Z'));
  hostile.family("@FM@", "@F@", "@M@", {"@X@"}, "1825");
  hostile.family("@XL@", "@X@", "@L@", {}, "abt 1850");
  sheet(hostile, "@X@", TreeOptions{}, "hostile");
}

}  // namespace
}  // namespace corvane::ui
