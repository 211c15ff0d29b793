// Card texts, couple labels and the SVG document: the exact bytes of the
// small cases, and every document of hostile and random trees read back by
// xmllint and drawn by rsvg-convert.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "gui/views/tree/card.hpp"
#include "gui/views/tree/layout.hpp"
#include "gui/views/tree/model.hpp"
#include "i18n/relation_kinds.hpp"
#include "test_support.hpp"
#include "tree_fixture.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using testing::TreeBuilder;
using testing::links_from;

const std::string kEmpty =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\" "
    "font-family=\"Inter, sans-serif\"><rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/></svg>";

TEST(TreeCardText, ShortenAndWrap) {
  EXPECT_EQ(shorten_card_line(std::string(18, 'a')), std::string(18, 'a'));
  EXPECT_EQ(shorten_card_line(std::string(19, 'a')), std::string(17, 'a') + "\u2026");
  EXPECT_EQ(shorten_card_line("\u0141ukasz Wi\u015bniewski\u0105"), "\u0141ukasz Wi\u015bniewski\u0105") << "18 characters";
  EXPECT_EQ(shorten_card_line("0123456789012345 xy"), "0123456789012345 \u2026") << "nothing trimmed";
  EXPECT_EQ(wrap_card_name("", 2), std::vector<std::string>{""});
  EXPECT_EQ(wrap_card_name(std::string(25, 'w'), 1), std::vector<std::string>{std::string(17, 'w') + "\u2026"});
  EXPECT_EQ(wrap_card_name(std::string(25, 'w'), 2), std::vector<std::string>{std::string(17, 'w') + "\u2026"});
  EXPECT_EQ(wrap_card_name("Anna Maria Kowalewska", 2), (std::vector<std::string>{"Anna Maria", "Kowalewska"}));
  EXPECT_EQ(wrap_card_name("Abcd Efghi Jklmnopqrs Tuvwxyzabc", 2),
            (std::vector<std::string>{"Abcd Efghi", "Jklmnopqrs Tuvwxy\u2026"}));
  EXPECT_EQ(wrap_card_name("  Anna \t  Maria   Kowalewska ", 2), (std::vector<std::string>{"Anna Maria", "Kowalewska"}));
}

TEST(TreeCardText, CoupleLabels) {
  CoupleConnector c;
  c.label = "1890";
  auto items = couple_label_line(c);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_NEAR(std::get<CoupleLabelSymbol>(items[0]).x, -13.3875f, 1e-4);
  EXPECT_NEAR(std::get<CoupleLabelText>(items[1]).x, 7.0875f, 1e-4);
  c.union_number = 2;
  items = couple_label_line(c);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(std::get<CoupleLabelText>(items[0]).text, "2.");
  EXPECT_NEAR(std::get<CoupleLabelText>(items[0]).x, -20.475f, 1e-4);
  EXPECT_NEAR(std::get<CoupleLabelSymbol>(items[1]).x, -5.775f, 1e-4);
  EXPECT_NEAR(std::get<CoupleLabelText>(items[2]).x, 14.7f, 1e-4);
  c.union_number.reset();
  c.other_labels = {"1900", "1910"};
  auto lines = layout_couple_label(c);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].y_offset, -10.5f * 1.3f);
  EXPECT_EQ(lines[2].y_offset, 2.0f * -10.5f * 1.3f);
  EXPECT_NEAR(lines[2].y_offset, -27.3f, 1e-4);
  EXPECT_EQ(std::get<CoupleLabelText>(lines[2].items[1]).text, "1910");
  c.label.reset();
  EXPECT_TRUE(layout_couple_label(c).empty()) << "other labels alone show nothing";
}

TreeModel one_card(bool focus, std::uint8_t sex = 0) {
  TreeModel m;
  TreeCard c;
  c.id = "@I1@";
  c.name = "Ann";
  c.life = "1900";
  c.x = 24;
  c.y = 24;
  c.is_focus = focus;
  c.sex = sex;
  m.cards.push_back(c);
  m.width = 198;
  m.height = 96;
  return m;
}

TEST(TreeSvg, EmptyAndOneCardByteForByte) {
  EXPECT_EQ(render_tree_card_svg(TreeModel{}, {}, true, true), kEmpty);
  const std::string one = render_tree_card_svg(one_card(true), {}, true, true);
  EXPECT_EQ(one,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"230\" height=\"128\" viewBox=\"0 0 230 128\" "
            "font-family=\"Inter, sans-serif\"><rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>"
            "<rect class=\"focus\" x=\"40.0\" y=\"40.0\" width=\"150.0\" height=\"48.0\" rx=\"7\" fill=\"#e57233\" "
            "stroke=\"#994719\" stroke-width=\"1.6\"/><text x=\"115.0\" y=\"59.0\" font-size=\"13\" "
            "font-weight=\"bold\" text-anchor=\"middle\" fill=\"#ffffff\">Ann</text><text x=\"115.0\" y=\"76.0\" "
            "font-size=\"10\" text-anchor=\"middle\" fill=\"#ffffff\" opacity=\"0.75\">1900</text></svg>");
  // Two name lines in the model: a wrapped name at +19 and +35, a short one at +27, life 16 lower.
  TreeModel two = one_card(false, 1);
  two.name_lines = 2;
  two.card_height = 64;
  two.cards[0].name = "Anna Maria Kowalewska";
  const std::string wrapped = render_tree_card_svg(two, {}, false, false);
  EXPECT_NE(wrapped.find("y=\"59.0\" font-size=\"13\" font-weight=\"bold\" text-anchor=\"middle\" "
                         "fill=\"#1f1f29\">Anna Maria</text>"),
            std::string::npos);
  EXPECT_NE(wrapped.find("y=\"75.0\" font-size=\"13\""), std::string::npos);
  EXPECT_NE(wrapped.find("y=\"92.0\" font-size=\"10\""), std::string::npos);
  EXPECT_NE(wrapped.find("fill=\"#f8e7ed\" stroke=\"#d36b8e\""), std::string::npos);
  two.cards[0].name = "Ann";
  EXPECT_NE(render_tree_card_svg(two, {}, false, false).find("y=\"67.0\" font-size=\"13\""), std::string::npos);
}

TEST(TreeSvg, CardColoursBySex) {
  struct Case {
    std::uint8_t sex;
    const char* fill;
    const char* stroke;
  };
  for (const Case& c : {Case{0, "#e1eaf6", "#447fc6"}, Case{1, "#f8e7ed", "#d36b8e"}, Case{2, "#efeeec", "#a0998c"}}) {
    const std::string svg = render_tree_card_svg(one_card(false, c.sex), {}, true, true);
    EXPECT_NE(svg.find(fmt::format("fill=\"{}\" stroke=\"{}\"", c.fill, c.stroke)), std::string::npos) << int(c.sex);
    EXPECT_EQ(svg.find("class=\"focus\""), std::string::npos);
  }
}

TEST(TreeSvg, LinksConnectorsAndRelations) {
  TreeModel m;
  m.width = 400;
  m.height = 300;
  TreeLink link;
  link.parent_x = 100;
  link.parent_y = 72;
  link.bus = 110;
  link.children = {{50, 148, 0}, {150, 148, 1}};
  m.links.push_back(link);
  CoupleConnector solid;
  solid.points = {{10, 20}, {30, 20}};
  CoupleConnector dashed = solid;
  dashed.union_kind = UnionKind::Partners;
  dashed.has_label = true;
  dashed.label = "1890";
  dashed.label_x = 20;
  dashed.label_y = 12;
  CoupleConnector empty_label = solid;
  empty_label.has_label = true;  // but no number and no label: no circle, no text
  m.connectors = {solid, dashed, empty_label};
  RelationLine a{"friend", {0, 0}, {100, 0}, 0};
  RelationLine b{"friend", {0, 0}, {100, 0}, 1};
  RelationLine same{"godparent", {5, 5}, {5, 5}, 0};
  m.relation_lines = {a, b, same};
  const std::string svg = render_tree_card_svg(m, {}, false, true);
  EXPECT_NE(svg.find("<polyline points=\"116.0,88.0 116.0,126.0 66.0,126.0 66.0,164.0\" fill=\"none\" "
                     "stroke=\"#93897a\" stroke-width=\"1.5\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("166.0,164.0\" fill=\"none\" stroke=\"#93897a\" stroke-width=\"1.5\" stroke-dasharray=\"3 3\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<polyline points=\"26.0,36.0 46.0,36.0\" fill=\"none\" stroke=\"#2d251f\" stroke-width=\"2.4\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("stroke-width=\"2.4\" stroke-dasharray=\"3 3\"/>"), std::string::npos);
  // The symbol of "1890" at -13.3875: circles at 36 - 13.3875 -/+ 2.058.
  EXPECT_NE(svg.find("<circle cx=\"20.6\" cy=\"27.0\" r=\"2.9\" fill=\"none\" stroke=\"#2d251f\" stroke-width=\"1.1\"/>"
                     "<circle cx=\"24.7\" cy=\"29.0\" r=\"2.9\""),
            std::string::npos);
  EXPECT_NE(svg.find("<text x=\"43.1\" y=\"31.5\" font-size=\"10.5\" text-anchor=\"middle\" fill=\"#444\">1890</text>"),
            std::string::npos);
  EXPECT_EQ(svg.find("<circle", svg.find("<circle", svg.find("<circle") + 1) + 1), std::string::npos)
      << "only the labelled connector draws its symbol";
  // Bends of 18 and 36 to the positive side of (dx, dy) = (100, 0).
  EXPECT_NE(svg.find("d=\"M 16.0 16.0 Q 66.0 34.0 116.0 16.0\" fill=\"none\" stroke=\"#93897a\" stroke-width=\"1.3\" "
                     "stroke-dasharray=\"6 4\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("Q 66.0 52.0 116.0 16.0"), std::string::npos);
  EXPECT_NE(svg.find("d=\"M 21.0 21.0 Q 21.0 21.0 21.0 21.0\""), std::string::npos) << "from == to: no division by 0";
  EXPECT_NE(svg.find("<text x=\"66.0\" y=\"25.0\" font-size=\"9.5\" text-anchor=\"middle\" fill=\"#444\">"),
            std::string::npos);
  const std::string coloured = render_tree_card_svg(m, {}, true, false);
  const char* palette[] = {"#725bb7", "#288487", "#bc872d", "#a04f7c", "#5b874c",
                           "#5b7093", "#a85b38", "#4c5ba8", "#778e6b", "#93709e"};
  EXPECT_NE(coloured.find(fmt::format("stroke=\"{}\" stroke-width=\"1.3\"", palette[relation_kind_index("friend") % 10])),
            std::string::npos);
  EXPECT_EQ(coloured.find("font-size=\"9.5\""), std::string::npos) << "labels off";
}

TEST(TreeSvg, EscapesAndLinks) {
  TreeModel m = one_card(false);
  m.cards[0].name = "A&B <C> \"D\" 'E'\x01\x07";
  m.cards[0].life = std::string("x\xef\xbf\xbe") + "y";  // U+FFFE
  const std::unordered_map<std::string, std::string> links{{"@I1@", "persons/a\"b&c.html"}};
  const std::string svg = render_tree_card_svg(m, links, true, true);
  EXPECT_NE(svg.find(">A&amp;B &lt;C&gt; \"D\" 'E'\xef\xbf\xbd\xef\xbf\xbd</text>"), std::string::npos);
  EXPECT_NE(svg.find(">x\xef\xbf\xbdy</text>"), std::string::npos);
  const auto a = svg.find("<a href=\"persons/a&quot;b&amp;c.html\"><rect");
  ASSERT_NE(a, std::string::npos);
  EXPECT_EQ(svg.rfind("</text></a></svg>"), svg.size() - 17);
  EXPECT_EQ(render_tree_card_svg(m, {}, true, true).find("<a "), std::string::npos);
  TreeModel bad = one_card(true);
  bad.cards[0].x = std::numeric_limits<float>::quiet_NaN();
  bad.width = std::numeric_limits<float>::infinity();
  const std::string finite = render_tree_card_svg(bad, {}, true, true);
  EXPECT_EQ(finite.find("nan"), std::string::npos);
  EXPECT_EQ(finite.find("inf"), std::string::npos);
}

// Bytes that are not UTF-8 become U+FFFD each, as do characters XML
// forbids; well-formed characters stay as they are, in names and links.
TEST(TreeSvg, MalformedBytesBecomeReplacementCharacters) {
  const std::string r = "\xef\xbf\xbd";
  const std::pair<std::string, std::string> cases[] = {
      {"A\xff" "B", "A" + r + "B"},
      {"\xc3(", r + "("},
      {"x\xe2\x82", "x" + r + r},                  // cut short at the end
      {"\xed\xa0\x80", r + r + r},                 // a surrogate's encoding
      {"\xc0\x80" "a", r + r + "a"},               // an overlong encoding
      {"\xf4\x90\x80\x80", r + r + r + r},         // past U+10FFFF
      {"\x80\xbf", r + r},                         // continuation bytes alone
      {"\xef\xbf\xbf", r},                         // U+FFFF
      {r, r},
      {"Zo\xc3\xab \xe2\x80\x93 \xf0\x9f\x8c\xb3 \xd7\x90", "Zo\xc3\xab \xe2\x80\x93 \xf0\x9f\x8c\xb3 \xd7\x90"},
  };
  for (const auto& [name, written] : cases) {
    TreeModel m = one_card(false);
    m.cards[0].name = name;
    const std::string svg = render_tree_card_svg(m, {{"@I1@", name + ".html"}}, true, true);
    EXPECT_NE(svg.find(">" + written + "</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<a href=\"" + written + ".html\">"), std::string::npos) << svg;
  }
}

// --- xmllint and rsvg-convert over real documents ---------------------------------

std::string run(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe);
  if (status != 0) out += fmt::format("\n[exit {}]", status);
  return out;
}

class TreeSvgTools : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = corvane::testing::fresh_test_dir("tree-svg"); }
  // Valid XML, drawable; gives the text contents read back by XPath.
  std::vector<std::string> check(const std::string& svg, const std::string& name) {
    const fs::path file = dir_ / (name + ".svg");
    corvane::testing::spit(file, svg);
    EXPECT_EQ(run("xmllint --noout '" + file.string() + "' 2>&1"), "") << name;
    EXPECT_EQ(run("rsvg-convert -o '" + (dir_ / (name + ".png")).string() + "' '" + file.string() + "' 2>&1"), "")
        << name;
    // One text per line: count of texts, then each string by position.
    std::vector<std::string> texts;
    const std::string count = run("xmllint --xpath \"count(//*[local-name()='text'])\" '" + file.string() + "' 2>/dev/null");
    const int n = std::atoi(count.c_str());
    for (int i = 1; i <= n; ++i) {
      texts.push_back(run(fmt::format("xmllint --xpath \"string((//*[local-name()='text'])[{}])\" '{}' 2>/dev/null", i,
                                      file.string())));
      if (texts.back().ends_with('\n')) texts.back().pop_back();  // xmllint ends its answer with a line feed
    }
    return texts;
  }
  fs::path dir_;
};

std::vector<std::string> expected_texts(const TreeModel& m, bool labels) {
  std::vector<std::string> out;
  for (const CoupleConnector& c : m.connectors)
    if (c.has_label)
      for (const CoupleLabelLine& line : layout_couple_label(c))
        for (const CoupleLabelItem& item : line.items)
          if (auto* t = std::get_if<CoupleLabelText>(&item)) out.push_back(t->text);
  if (labels)
    for (const RelationLine& r : m.relation_lines) out.push_back(relation_kind_label(r.kind));
  for (const TreeCard& c : m.cards) {
    for (std::string& line : wrap_card_name(c.name, m.name_lines)) out.push_back(line);
    if (!c.life.empty()) out.push_back(c.life);
  }
  return out;
}

// What XML may carry: the forbidden characters as the writer replaces them.
std::string as_written(std::string s) {
  std::string out;
  for (unsigned char ch : s) {
    if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') out += "\xef\xbf\xbd";
    else out += static_cast<char>(ch);
  }
  return out;
}

TEST_F(TreeSvgTools, HostileNamesReadBackEqual) {
  TreeBuilder b;
  const std::vector<std::string> names = {
      "A & B < C > \" D ' E", std::string("Bell\x07 Ring\x01"), "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627",
      "Emoji \U0001F600\U0001F468\u200D\U0001F469\u200D\U0001F467", std::string(300, 'Z'), "]]> <!-- --> <![CDATA[x"};
  b.person("@F@", Sex::Male, "1800", names[0]);
  b.person("@M@", Sex::Female, "1802", names[1]);
  b.person("@X@", Sex::Unknown, "1830", names[2]);
  b.person("@S@", Sex::Male, "1832", names[3]);
  b.person("@K@", Sex::Female, std::nullopt, names[4]);
  b.person("@R@", Sex::Male, std::nullopt, names[5]);
  b.family("@FM@", "@F@", "@M@", {"@X@"}, "1825");
  b.family("@XS@", "@X@", "@S@", {"@K@"}, "abt 1850").union_kind = UnionKind::Civil;
  b.tree.persons["@X@"].relations = {{"godparent & <friend>", "@R@"}, {"friend", "@F@"}};
  TreeOptions o;
  o.depth = 4;
  for (bool horizontal : {false, true}) {
    o.horizontal = horizontal;
    TreeModel m = build_tree_model(b.tree, std::string("@X@"), o);
    ASSERT_EQ(m.cards.size(), 6u);
    EXPECT_EQ(m.name_lines, 2);
    const std::unordered_map<std::string, std::string> links{{"@R@", "persons/r\"&<'.html"}};
    const std::string svg = render_tree_card_svg(m, links, true, true);
    std::vector<std::string> want = expected_texts(m, true);
    for (std::string& t : want) t = as_written(t);
    EXPECT_EQ(check(svg, horizontal ? "hostile-h" : "hostile-v"), want);
  }
}

TEST_F(TreeSvgTools, RandomGraphsStayValid) {
  std::mt19937 rng(20261219);
  const std::vector<std::string> pieces = {"Anna", "&", "<b>", "\"q\"", "\x01", "\u05d0", "\U0001F600", " ", "Ω"};
  for (int round = 0; round < 12; ++round) {
    TreeBuilder b;
    const int n = 10 + static_cast<int>(rng() % 50);
    auto id = [](int i) { return "@I" + std::to_string(i) + "@"; };
    for (int i = 0; i < n; ++i) {
      std::string name;
      for (int k = static_cast<int>(rng() % 5); k >= 0; --k) name += pieces[rng() % pieces.size()];
      std::optional<std::string> born;
      if (rng() % 3) born = std::to_string(1700 + rng() % 300);
      b.person(id(i), static_cast<Sex>(rng() % 3), born, name);
    }
    for (int f = 0; f < n / 2; ++f) {
      std::vector<std::string> kids;
      for (int k = static_cast<int>(rng() % 4); k > 0; --k) kids.push_back(id(static_cast<int>(rng() % n)));
      Family& fam = b.family("@F" + std::to_string(f) + "@", id(static_cast<int>(rng() % n)),
                             rng() % 4 ? std::optional(id(static_cast<int>(rng() % n))) : std::nullopt, kids,
                             rng() % 2 ? std::optional(std::to_string(1720 + rng() % 280)) : std::nullopt);
      if (rng() % 5 == 0) fam.union_kind = UnionKind::Partners;
    }
    for (int r = 0; r < n / 4; ++r)
      b.tree.persons[id(static_cast<int>(rng() % n))].relations.push_back(
          {rng() % 2 ? "friend" : "neighbour", id(static_cast<int>(rng() % n))});
    TreeOptions o;
    o.depth = 1 + static_cast<std::int32_t>(rng() % 5);
    o.view = static_cast<TreeView>(rng() % 3);
    o.horizontal = rng() % 2;
    o.show_all_spouses = rng() % 2;
    TreeModel m = build_tree_model(b.tree, id(static_cast<int>(rng() % n)), o);
    const std::string svg = render_tree_card_svg(m, {}, rng() % 2, true);
    std::vector<std::string> want = expected_texts(m, true);
    for (std::string& t : want) t = as_written(t);
    EXPECT_EQ(check(svg, "random-" + std::to_string(round)), want) << "round " << round;
  }
}

// A number as the writer writes it: fmt's "{:.1f}", NaN and infinities as 0.
std::string one_decimal(float v) { return fmt::format("{:.1f}", std::isfinite(v) ? v : 0.0f); }

// A line through `points` written one by one (the image's margin of 16
// added), in the stroke given, dashed when asked.
std::string polyline_of_points(const std::vector<TreePoint>& points, std::string_view stroke, bool dashed) {
  std::string line = "<polyline points=\"";
  for (std::size_t k = 0; k < points.size(); ++k)
    line += (k ? " " : "") + one_decimal(points[k].x + 16.0f) + "," + one_decimal(points[k].y + 16.0f);
  line += "\" fill=\"none\" ";
  line += stroke;
  if (dashed) line += " stroke-dasharray=\"3 3\"";
  return line + "/>";
}

// A link child's line from its parent over the link's bus.
std::string child_line_of_points(const TreeLink& link, const TreeLinkChild& child, bool horizontal) {
  const float px = link.parent_x, py = link.parent_y, b = link.bus;
  const std::vector<TreePoint> points =
      horizontal ? std::vector<TreePoint>{{px, py}, {b, py}, {b, child.y}, {child.x, child.y}}
                 : std::vector<TreePoint>{{px, py}, {px, b}, {child.x, b}, {child.x, child.y}};
  return polyline_of_points(points, "stroke=\"#93897a\" stroke-width=\"1.5\"", child.kind != 0);
}

// The document's lines, in the order written.
std::vector<std::string> polylines_in(const std::string& svg) {
  std::vector<std::string> written;
  for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1))
    written.push_back(svg.substr(at, svg.find("/>", at) + 2 - at));
  return written;
}

// Each child's line from its parent over the link's bus, written with
// the points the lines of one link share written once: every line equals
// its four points written one by one, both ways round, dashed for a child
// of another kind, over links of zero to five children and numbers fmt
// writes itself (halves, huge values, NaN).
TEST(TreeSvg, LinkLinesEqualTheirPointsWrittenOneByOne) {
  std::mt19937 rng(4931);
  std::uniform_real_distribution<float> coordinates(-3000.0f, 3000.0f);
  const std::vector<float> odd = {0.25f, -0.05f, 2.25f, 1e20f, -3e30f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(), 174.0f, 0.0f, -0.0f};
  // Some rounds take their numbers from a few places only: links then
  // share a parent, a bus or both with earlier links, of this image or of
  // an earlier one, in other orders and orientations.
  const std::vector<float> few = {24.0f, 100.0f, 176.0f, 0.0f, -0.0f};
  bool few_places = false;
  auto value = [&] {
    if (few_places) return few[rng() % few.size()];
    const std::uint32_t pick = static_cast<std::uint32_t>(rng()) % 4;
    if (pick == 0) return odd[rng() % odd.size()];
    if (pick == 1) return std::round(coordinates(rng) * 4) / 4;
    return coordinates(rng);
  };
  std::size_t lines = 0;
  for (int round = 0; round < 90; ++round) {
    few_places = round >= 60;
    TreeModel model;
    model.horizontal = round % 2 == 1;
    std::vector<std::string> expected;
    for (int l = static_cast<int>(rng() % 6); l > 0; --l) {
      TreeLink link{{}, value(), value(), value()};
      for (int c = static_cast<int>(rng() % 6); c > 0; --c) {
        const TreeLinkChild child{value(), value(), static_cast<std::uint8_t>(rng() % 3 == 0 ? 1 + rng() % 3 : 0)};
        link.children.push_back(child);
        expected.push_back(child_line_of_points(link, child, model.horizontal));
      }
      model.links.push_back(std::move(link));
    }
    const std::string svg = render_tree_card_svg(model, {}, true, true);
    const std::vector<std::string> written = polylines_in(svg);
    ASSERT_EQ(written, expected) << "round " << round;
    lines += written.size();
  }
  EXPECT_GT(lines, 200u);
}

// Thousands of links whose parents, buses and children take a few places
// but for one number of each, which takes hundreds: the link starts and
// the children's lines kept per thread are replaced at every turn, many
// by texts that differ from them in one number only. Every line equals
// its points written one by one.
TEST(TreeSvg, ManyLinkPlacesEqualTheirPointsWrittenOneByOne) {
  std::mt19937 rng(4993);
  std::vector<float> places, rows;
  for (int i = 0; i < 14; ++i) places.push_back(24.0f + 76.0f * static_cast<float>(i));
  for (int i = 0; i < 600; ++i) rows.push_back(-300.0f + 2.5f * static_cast<float>(i));
  auto place = [&] { return places[rng() % places.size()]; };
  auto row = [&] { return rows[rng() % rows.size()]; };
  std::size_t lines = 0;
  for (int round = 0; round < 40; ++round) {
    TreeModel model;
    model.horizontal = round % 4 == 3;
    std::vector<std::string> expected;
    for (int l = 0; l < 300; ++l) {
      // One number of many values among others of few.
      const std::uint32_t many = static_cast<std::uint32_t>(rng() % 3);
      TreeLink link{{}, many == 0 ? row() : place(), many == 1 ? row() : place(), many == 2 ? row() : place()};
      for (int c = 1 + static_cast<int>(rng() % 2); c > 0; --c) {
        const TreeLinkChild child{place(), rng() % 2 ? row() : place(), static_cast<std::uint8_t>(rng() % 4 == 0 ? 1 : 0)};
        link.children.push_back(child);
        expected.push_back(child_line_of_points(link, child, model.horizontal));
      }
      model.links.push_back(std::move(link));
    }
    const std::string svg = render_tree_card_svg(model, {}, true, true);
    const std::vector<std::string> written = polylines_in(svg);
    ASSERT_EQ(written.size(), expected.size()) << "round " << round;
    for (std::size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], expected[i]) << "round " << round;
    lines += written.size();
  }
  EXPECT_GT(lines, 15000u);
}

// Children's x's a float or two apart across the rounding boundaries
// between tenths, thousands of them with whole and half ones and ones too
// long to keep, over links on a few places, image after image in new
// orders, both ways round: the x texts a thread keeps are met by
// neighbours whose texts differ in the last digit, and replaced at every
// turn. Every line equals its points written one by one.
TEST(TreeSvg, ChildXsFloatsApartEqualTheirPointsWrittenOneByOne) {
  std::vector<float> xs = {1e20f, -3e30f, std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.0f, 250.0f, 250.5f};
  for (int k = 0; k < 3000; ++k) {
    float v = static_cast<float>((k + 0.5) / 10.0) + 200.0f;
    for (int step = 0; step < 2; ++step) v = std::nextafter(v, -1.0f);
    for (int step = 0; step < 4; ++step, v = std::nextafter(v, 1e30f)) xs.push_back(v - 16.0f);
  }
  std::mt19937 rng(5101);
  const std::vector<float> few = {24.0f, 100.0f, 176.0f};
  auto place = [&] { return few[rng() % few.size()]; };
  std::size_t lines = 0;
  for (int round = 0; round < 24; ++round) {
    std::shuffle(xs.begin(), xs.end(), rng);
    TreeModel model;
    model.horizontal = round % 3 == 2;
    std::vector<std::string> expected;
    for (std::size_t next = 0; next < xs.size();) {
      TreeLink link{{}, place(), place(), place()};
      for (int c = 1 + static_cast<int>(rng() % 3); c > 0 && next < xs.size(); --c) {
        const TreeLinkChild child{xs[next++], place(), static_cast<std::uint8_t>(rng() % 4 == 0 ? 1 : 0)};
        link.children.push_back(child);
        expected.push_back(child_line_of_points(link, child, model.horizontal));
      }
      model.links.push_back(std::move(link));
    }
    const std::vector<std::string> written = polylines_in(render_tree_card_svg(model, {}, true, true));
    ASSERT_EQ(written.size(), expected.size()) << "round " << round;
    for (std::size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], expected[i]) << "round " << round;
    lines += written.size();
  }
  EXPECT_GT(lines, 200000u);
}

// The same links drawn one way round, then the other, image after image
// and within one image: the texts a thread keeps for one way are never
// taken for the other. Each line equals its points written one by one.
TEST(TreeSvg, LinkLinesOfOnePlaceBothWaysRound) {
  std::mt19937 rng(5077);
  const std::vector<float> few = {24.0f, 100.0f, 176.0f, 40.0f};
  auto place = [&] { return few[rng() % few.size()]; };
  std::vector<TreeLink> links;
  for (int l = 0; l < 12; ++l) {
    TreeLink link{{}, place(), place(), place()};
    for (int c = 1 + static_cast<int>(rng() % 3); c > 0; --c)
      link.children.push_back({place(), place(), static_cast<std::uint8_t>(rng() % 3 == 0 ? 1 : 0)});
    links.push_back(std::move(link));
  }
  // And the longest numbers there are, too long to keep.
  const float lowest = std::numeric_limits<float>::lowest();
  links.push_back(TreeLink{{{lowest, lowest, 0}, {lowest, 24.0f, 1}}, lowest, lowest, lowest});
  for (int round = 0; round < 12; ++round) {
    TreeModel model;
    model.horizontal = round % 2 == 1;
    std::vector<std::string> expected;
    // Each link twice over, so that the second meets the lines the first kept.
    for (int twice = 0; twice < 2; ++twice)
      for (const TreeLink& link : links) {
        model.links.push_back(link);
        for (const TreeLinkChild& child : link.children)
          expected.push_back(child_line_of_points(link, child, model.horizontal));
      }
    ASSERT_EQ(polylines_in(render_tree_card_svg(model, {}, true, true)), expected) << "round " << round;
  }
}

// Couples' connectors on a few places met again and again, image after
// image (two points, or four for a laned one; dashed for a union of
// another kind), and on odd values: each equals its points written one
// by one.
TEST(TreeSvg, ConnectorsEqualTheirPointsWrittenOneByOne) {
  std::mt19937 rng(4989);
  const std::vector<float> few = {24.0f, 100.0f, 176.0f, 0.0f, -0.0f, 48.0f};
  const std::vector<float> odd = {0.25f, -0.05f, 1e20f, -3e30f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(), 123456.78f, 174.0f};
  std::size_t lines = 0;
  for (int round = 0; round < 120; ++round) {
    TreeModel model;
    std::vector<std::string> expected;
    for (int k = static_cast<int>(rng() % 8); k > 0; --k) {
      CoupleConnector c;
      for (std::size_t p = 0, n = rng() % 5 == 0 ? 4 : 2; p < n; ++p) {
        auto value = [&] { return rng() % 6 == 0 ? odd[rng() % odd.size()] : few[rng() % few.size()]; };
        const float x = value(), y = value();
        c.points.push_back({x, y});
      }
      if (rng() % 3 == 0) c.union_kind = UnionKind::Civil;
      expected.push_back(polyline_of_points(c.points, "stroke=\"#2d251f\" stroke-width=\"2.4\"", c.union_kind.has_value()));
      model.connectors.push_back(std::move(c));
    }
    const std::string svg = render_tree_card_svg(model, {}, true, true);
    const std::vector<std::string> written = polylines_in(svg);
    ASSERT_EQ(written, expected) << "round " << round;
    lines += written.size();
  }
  EXPECT_GT(lines, 300u);
}

// A couple's label as the writer draws it against the lines
// layout_couple_label lays out, each item written on its own: random
// union numbers, labels and further labels (escapes, several-byte
// characters, empty texts) at odd anchors.
TEST(TreeSvg, CoupleLabelsEqualTheirLaidOutLines) {
  auto escaped = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '&') out += "&amp;";
      else if (c == '<') out += "&lt;";
      else if (c == '>') out += "&gt;";
      else out += c;
    }
    return out;
  };
  std::mt19937 rng(4947);
  const std::vector<std::string> texts = {"1890", "", "Jo & <Lee>", "\u00e9\u00e9\u00e9 \U0001F333", "abt 1851 \u2013 1902",
                                          std::string(40, 'w')};
  const std::vector<float> anchors = {0.0f, -0.0f, 0.25f, -16.0f, 251.0f, 1e20f, -3.35f, 76.05f,
                                      std::numeric_limits<float>::quiet_NaN()};
  std::size_t items = 0;
  for (int round = 0; round < 400; ++round) {
    TreeModel model;
    std::vector<std::string> expected;
    for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
      CoupleConnector c;
      c.points = {{0, 0}, {10, 0}};
      c.has_label = rng() % 5 != 0;
      if (rng() % 2) c.union_number = static_cast<std::uint32_t>(rng() % 3 == 0 ? rng() : rng() % 12);
      if (rng() % 3) c.label = texts[rng() % texts.size()];
      for (int l = static_cast<int>(rng() % 3); l > 0; --l) c.other_labels.push_back(texts[rng() % texts.size()]);
      // Odd anchors, and random ones: some land next to a rounding edge.
      std::uniform_real_distribution<float> spread(-600.0f, 600.0f);
      c.label_x = rng() % 2 ? anchors[rng() % anchors.size()] : spread(rng);
      c.label_y = rng() % 2 ? anchors[rng() % anchors.size()] : spread(rng);
      if (c.has_label)
        for (const CoupleLabelLine& line : layout_couple_label(c)) {
          const float ax = c.label_x + 16, ay = c.label_y + 16 + line.y_offset;
          for (const CoupleLabelItem& item : line.items) {
            if (const auto* symbol = std::get_if<CoupleLabelSymbol>(&item)) {
              for (float side : {-1.0f, 1.0f})
                expected.push_back("<circle cx=\"" + one_decimal(ax + symbol->x + side * 2.058f) + "\" cy=\"" +
                                   one_decimal(ay + side * 1.029f) +
                                   "\" r=\"2.9\" fill=\"none\" stroke=\"#2d251f\" stroke-width=\"1.1\"/>");
            } else {
              const auto& t = std::get<CoupleLabelText>(item);
              expected.push_back("<text x=\"" + one_decimal(ax + t.x) + "\" y=\"" + one_decimal(ay + 3.5f) +
                                 "\" font-size=\"10.5\" text-anchor=\"middle\" fill=\"#444\">" + escaped(t.text) +
                                 "</text>");
            }
          }
        }
      model.connectors.push_back(std::move(c));
    }
    const std::string svg = render_tree_card_svg(model, {}, true, true);
    std::vector<std::string> written;
    for (std::size_t at = svg.find('<', 1); at != std::string::npos; at = svg.find('<', at + 1)) {
      const std::string_view rest = std::string_view(svg).substr(at);
      if (rest.starts_with("<circle")) written.push_back(svg.substr(at, svg.find("/>", at) + 2 - at));
      if (rest.starts_with("<text")) written.push_back(svg.substr(at, svg.find("</text>", at) + 7 - at));
    }
    ASSERT_EQ(written, expected) << "round " << round;
    items += written.size();
  }
  EXPECT_GT(items, 2000u);
}

// The writer's own number formatting against fmt's "{:.1f}", which it
// stands for: exact halves, signs, zeros, huge values and random floats.
TEST(TreeSvg, NumbersEqualFmt) {
  auto expected = [](float v) { return fmt::format("{:.1f}", std::isfinite(v) ? v : 0.0f); };
  auto written = [](float v) {
    std::string s;
    append_one_decimal(s, v);
    return s;
  };
  const std::vector<float> edges = {0.0f, -0.0f, 0.05f, -0.05f, 0.25f, 0.75f, -0.25f, 2.25f, 0.15f, 0.35f,
                                    1.5f, 9.95f, 99.95f, -0.04f, 174.0f, 251.25f, 1e15f, 1e20f, -3e30f,
                                    std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                                    std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (float v : edges) EXPECT_EQ(written(v), expected(v)) << v;
  std::mt19937 rng(4918);
  std::uniform_real_distribution<float> coordinates(-50000.0f, 50000.0f);
  for (int i = 0; i < 200000; ++i) {
    const float v = i % 2 ? coordinates(rng) : std::round(coordinates(rng) * 4) / 4;  // quarters: many halves
    ASSERT_EQ(written(v), expected(v)) << v;
  }
  for (int i = 0; i < 100000; ++i) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));  // any bit pattern
    ASSERT_EQ(written(v), expected(v)) << v;
  }
  // The same numbers as the image writes them, which keeps the last texts
  // it wrote: lines through a few hundred values met again and again in
  // any order (most meet a kept text, many one kept for another value).
  std::vector<float> values = edges;
  for (int i = 0; i < 400; ++i)
    values.push_back(i % 3 ? std::round(coordinates(rng) * 4) / 4 : std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
  for (int round = 0; round < 20; ++round) {
    TreeModel model;
    std::vector<std::string> points_expected;
    for (int c = 0; c < 300; ++c) {
      CoupleConnector connector;
      std::string text;
      for (int k = 0; k < (c % 2 ? 4 : 2); ++k) {
        const TreePoint p{values[rng() % values.size()], values[rng() % values.size()]};
        connector.points.push_back(p);
        text += (k ? " " : "") + expected(p.x + 16.0f) + "," + expected(p.y + 16.0f);
      }
      points_expected.push_back("<polyline points=\"" + text + "\"");
      model.connectors.push_back(std::move(connector));
    }
    const std::string svg = render_tree_card_svg(model, {}, true, true);
    std::vector<std::string> points_written;
    for (std::size_t at = svg.find("<polyline points=\""); at != std::string::npos;
         at = svg.find("<polyline points=\"", at + 1))
      points_written.push_back(svg.substr(at, svg.find('"', at + 18) + 1 - at));
    ASSERT_EQ(points_written.size(), points_expected.size()) << "round " << round;
    for (std::size_t i = 0; i < points_written.size(); ++i)
      ASSERT_EQ(points_written[i], points_expected[i]) << "round " << round << " line " << i;
  }
  // The image's size in whole numbers, as fmt's "{:.0f}" rounds them
  // (halves to even), on edges, halves, and any bit pattern.
  auto whole = [](float v) { return fmt::format("{:.0f}", std::isfinite(v) ? v : 0.0f); };
  std::vector<float> sizes = edges;
  for (float v : {0.5f, 1.5f, 2.5f, -0.5f, -1.5f, 16777215.5f, 16777216.0f, 16777217.0f, 8388608.5f, -40.0f})
    sizes.push_back(v - 32);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t pick = static_cast<std::uint32_t>(rng()) % 3;
    sizes.push_back(pick == 0   ? std::round(coordinates(rng) * 2) / 2
                    : pick == 1 ? coordinates(rng)
                                : std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
  }
  for (std::size_t i = 0; i + 1 < sizes.size(); i += 2) {
    TreeModel model;
    model.width = sizes[i];
    model.height = sizes[i + 1];
    const std::string w = whole(model.width + 32), h = whole(model.height + 32);
    const std::string svg = render_tree_card_svg(model, {}, true, true);
    ASSERT_EQ(svg.substr(0, svg.find('>') + 1), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
                                                    "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                                                    "\" font-family=\"Inter, sans-serif\">")
        << sizes[i] << " " << sizes[i + 1];
  }
}

// The image's numbers as its lines write them, against fmt's "{:.1f}":
// every rounding boundary between tenths from 0 to past 10,000 met from
// both sides a few floats apart, the tenths themselves, exact halves, signs
// and zeros, each power of ten up to 10^9 met from both sides, and random
// coordinates, small and up to 2 x 10^8, all in lines of many points.
TEST(TreeSvg, LineNumbersEqualFmtAtEveryTenthsBoundary) {
  std::vector<float> values = {0.0f, -0.0f, 0.05f, -0.05f, 0.04f, 0.25f, 9999.9f, 9999.94f, 9999.95f, 9999.96f,
                               10000.0f, 10000.05f, 99999.95f, -1.0f, -1234.56f, 1e9f, 3e16f};
  for (int k = 0; k <= 100100; ++k) {
    for (const double at : {k / 10.0, (k + 0.5) / 10.0}) {
      float v = static_cast<float>(at);
      for (int step = 0; step < 3; ++step) v = std::nextafter(v, -1.0f);
      for (int step = 0; step < 7; ++step, v = std::nextafter(v, 1e30f)) values.push_back(v);
    }
  }
  for (float power = 1e4f; power <= 1e9f; power *= 10) {
    float v = power;
    for (int step = 0; step < 40; ++step) v = std::nextafter(v, -1.0f);
    for (int step = 0; step < 80; ++step, v = std::nextafter(v, 1e30f)) values.push_back(v);
    values.push_back(power - 0.05f);
    values.push_back(power - 0.04f);
  }
  std::mt19937 rng(4931);
  std::uniform_real_distribution<float> coordinates(-100.0f, 12000.0f);
  std::uniform_real_distribution<float> exponents(4.0f, 8.3f);
  for (int i = 0; i < 200000; ++i) values.push_back(i % 2 ? coordinates(rng) : std::round(coordinates(rng) * 4) / 4);
  for (int i = 0; i < 100000; ++i) {
    const float v = std::pow(10.0f, exponents(rng));
    values.push_back(i % 2 ? v : std::round(v * 4) / 4);
  }
  // Each value is written after the margin of 16 is added: taken off
  // here, so that the written values are near the ones chosen. Lines of
  // a thousand points.
  TreeModel model;
  for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
    if (i % 2000 == 0) model.connectors.emplace_back();
    model.connectors.back().points.push_back(TreePoint{values[i] - 16.0f, values[i + 1] - 16.0f});
  }
  const std::string svg = render_tree_card_svg(model, {}, true, true);
  const std::vector<std::string> written = polylines_in(svg);
  ASSERT_EQ(written.size(), model.connectors.size());
  for (std::size_t c = 0; c < written.size(); ++c) {
    const std::string expected =
        polyline_of_points(model.connectors[c].points, "stroke=\"#2d251f\" stroke-width=\"2.4\"", false);
    if (written[c] == expected) continue;
    // The first number that differs, rather than two long lines.
    std::size_t at = 0;
    while (at < expected.size() && at < written[c].size() && expected[at] == written[c][at]) ++at;
    const std::size_t space = expected.rfind(' ', at);
    const std::size_t from = space == std::string::npos ? 0 : space;
    FAIL() << "line " << c << ": written " << written[c].substr(from, 40) << " expected " << expected.substr(from, 40);
  }
}

// Whole and half numbers, which the writer takes from its tables, past
// 10,000 too (wide trees): every half around each power of ten from 10
// to 10^7, around 2^23 and 2^24, and random halves up to 2 x 10^6, in
// links' children's lines (both ways round), two-point connectors and
// longer lines, each against its points written one by one by fmt.
TEST(TreeSvg, WholeAndHalfNumbersEqualFmtPastTenThousand) {
  std::vector<float> values;
  for (double power = 10; power <= 1e7; power *= 10)
    for (double v = power - 20; v <= power + 20; v += 0.5) values.push_back(static_cast<float>(v));
  for (double edge : {8388608.0, 16777216.0})
    for (double v = edge - 8; v <= edge + 8; v += 0.5) values.push_back(static_cast<float>(v));
  std::mt19937 rng(5051);
  std::uniform_int_distribution<std::int32_t> halves(0, 4000000);
  for (int i = 0; i < 30000; ++i) values.push_back(static_cast<float>(halves(rng)) / 2);
  std::shuffle(values.begin(), values.end(), rng);
  // The margin of 16 is taken off here, so that the written values are
  // the ones chosen (all of them exact in a float).
  auto value = [&](std::size_t i) { return values[i % values.size()] - 16.0f; };
  for (bool horizontal : {false, true}) {
    TreeModel model;
    model.horizontal = horizontal;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < values.size(); i += 7) {
      TreeLink link{{}, value(i), value(i + 1), value(i + 2)};
      for (std::size_t c = 0; c < 2; ++c) {
        const TreeLinkChild child{value(i + 3 + 2 * c), value(i + 4 + 2 * c), 0};
        link.children.push_back(child);
        expected.push_back(child_line_of_points(link, child, horizontal));
      }
      model.links.push_back(std::move(link));
    }
    for (std::size_t i = 0; i < values.size(); i += 5) {
      CoupleConnector connector;
      for (std::size_t k = 0; k < (i % 2 ? 2 : 3); ++k) connector.points.push_back({value(i + 2 * k), value(i + 2 * k + 1)});
      expected.push_back(polyline_of_points(connector.points, "stroke=\"#2d251f\" stroke-width=\"2.4\"", false));
      model.connectors.push_back(std::move(connector));
    }
    const std::vector<std::string> written = polylines_in(render_tree_card_svg(model, {}, true, true));
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], expected[i]) << "line " << i;
  }
}

// A focus's mini-tree as a site page draws it, from the kept cards and
// pieces, beside the same tree laid out and written the plain way.
std::pair<std::string, std::string> mini_tree_images(const FamilyTree& tree, const std::string& id,
                                                     const TreeGraphIndex& index, const TreeCardTemplates& drawn,
                                                     const TreeCardPieces& pieces, const TreeCardLinkOf& link_of,
                                                     const std::unordered_map<std::string, std::string>& links) {
  const TreeModel plain = layout_tree(tree, id, 2, 2, false, 150, 48, false, {});
  LeanTreeCards cards;
  const TreeModel thin = layout_tree(tree, id, 2, 2, false, 150, 48, false, {}, nullptr, &index, &drawn, &cards);
  std::string got;
  append_linked_tree_card_svg(got, thin, link_of, true, true, &pieces, &cards, true);
  return {std::move(got), render_tree_card_svg(plain, links, true, true)};
}

// Link targets as the writer escapes them, against the rule written out
// here: & < > " as entities, controls other than tab, line feed and
// carriage return as U+FFFD, everything else as it stands. Each special
// byte at every place of plain texts of 0 to 40 bytes (the writer scans
// eight bytes at a time), and targets around the length up to which a
// kept link is put together in one piece; both through a card's own link
// and through the links kept with the cards of a whole graph.
TEST(TreeSvg, EverySpecialByteAtEveryPlaceOfALinkIsEscapedAsAlone) {
  auto expected = [](std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b == '&') out += "&amp;";
      else if (b == '<') out += "&lt;";
      else if (b == '>') out += "&gt;";
      else if (b == '"') out += "&quot;";
      else if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') out += "\xef\xbf\xbd";
      else out += static_cast<char>(b);
    }
    return out;
  };
  const std::vector<std::string> specials = {"&", "<", ">", "\"", "\x01", "\x1f", "\t", "\n", "\r", " ", "!",
                                             "\x7f", "\xc3\xa9", "\xf0\x9f\x8c\xb3", "%", "?", "=", "\x1e"};
  std::vector<std::string> targets;
  for (std::size_t length = 0; length <= 40; ++length) {
    targets.push_back(std::string(length, 'a'));
    for (std::size_t at = 0; at < length; ++at)
      for (const std::string& special : specials) {
        std::string text(length, 'b');
        text.replace(at, 1, special);
        targets.push_back(text);
      }
  }
  for (std::size_t length = 130; length <= 150; ++length) {
    targets.push_back(std::string(length, 'c'));
    targets.push_back(std::string(length - 1, 'd') + "&");
  }
  targets.push_back(std::string(300, 'e'));
  // The whole model's cards, each linked to a target.
  std::size_t checked = 0;
  for (const std::string& target : targets) {
    const std::unordered_map<std::string, std::string> links{{"@I1@", target}};
    const std::string svg = render_tree_card_svg(one_card(false), links, true, true);
    const std::size_t open = svg.find("<a href=\"");
    ASSERT_NE(open, std::string::npos);
    const std::size_t close = svg.find("\">", open);
    ASSERT_EQ(svg.substr(open + 9, close - open - 9), expected(target)) << "target of " << target.size() << " bytes";
    ++checked;
  }
  // The links kept with a graph's cards: a line of 40 generations, each
  // person linked to one of the targets in turn, drawn around several of
  // them as a site draws its trees.
  TreeBuilder b;
  for (int i = 0; i < 40; ++i)
    b.person("@I" + std::to_string(i) + "@", i % 2 ? Sex::Female : Sex::Male, std::to_string(1700 + 20 * i), "Ann");
  for (int i = 0; i + 2 < 40; i += 2)
    b.family("@F" + std::to_string(i) + "@", "@I" + std::to_string(i) + "@", "@I" + std::to_string(i + 1) + "@",
             {"@I" + std::to_string(i + 2) + "@"});
  const TreeGraphIndex index = TreeGraphIndex::build(b.tree);
  const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(b.tree, index);
  for (std::size_t first = 0; first < targets.size(); first += 37) {
    std::unordered_map<std::string, std::string> links;
    for (int i = 0; i < 40; ++i)
      links["@I" + std::to_string(i) + "@"] = targets[(first + static_cast<std::size_t>(i) * 11) % targets.size()];
    const TreeCardLinkOf link_of = links_from(links);
    TreeCardPieces pieces = TreeCardPieces::build(drawn, index);
    pieces.keep_links(link_of);
    for (int focus = 0; focus < 40; focus += 13) {
      const std::string id = "@I" + std::to_string(focus) + "@";
      const auto [got, plain] = mini_tree_images(b.tree, id, index, drawn, pieces, link_of, links);
      ASSERT_EQ(got, plain) << "targets from " << first << ", focus " << id;
    }
  }
  EXPECT_GT(checked, 5000u);
}

// Persons whose cards read alike share one kept text: thousands of them,
// named alike but for one character somewhere (or by sex, by birth year,
// by a long name's second line only), each drawn on the trees of its kin
// with its own text.
TEST(TreeSvg, CardsThatReadAlikeDrawTheirOwnTexts) {
  TreeBuilder b;
  const std::vector<std::string> bases = {"Living", "Anna Maria Kowalska", "Maximiliana Josephina Theresia",
                                          "Maximiliana Josephina Theresio", "Jo"};
  const int n = 3000;
  std::mt19937 rng(5011);
  for (int i = 0; i < n; ++i) {
    std::string name = bases[rng() % bases.size()];
    // Most alike, some one character apart, at any place.
    if (rng() % 3 == 0) name[rng() % name.size()] = static_cast<char>('a' + rng() % 26);
    const Sex sexes[] = {Sex::Male, Sex::Female, Sex::Unknown};
    b.person("@I" + std::to_string(i) + "@", sexes[rng() % 3],
             rng() % 2 ? std::optional(std::to_string(1800 + rng() % 3)) : std::nullopt, name);
  }
  for (int f = 0; 2 * f + 3 < n; ++f)
    b.family("@F" + std::to_string(f) + "@", "@I" + std::to_string(2 * f) + "@", "@I" + std::to_string(2 * f + 1) + "@",
             {"@I" + std::to_string(2 * f + 2) + "@", "@I" + std::to_string(2 * f + 3) + "@"});
  const TreeGraphIndex index = TreeGraphIndex::build(b.tree);
  const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(b.tree, index);
  std::unordered_map<std::string, std::string> links;
  for (int i = 0; i < n; i += 3) links["@I" + std::to_string(i) + "@"] = "p" + std::to_string(i) + ".html";
  const TreeCardLinkOf link_of = links_from(links);
  TreeCardPieces pieces = TreeCardPieces::build(drawn, index);
  pieces.keep_links(link_of);
  std::size_t images = 0;
  for (int focus = 0; focus < n; focus += 7) {
    const std::string id = "@I" + std::to_string(focus) + "@";
    const auto [got, plain] = mini_tree_images(b.tree, id, index, drawn, pieces, link_of, links);
    ASSERT_EQ(got, plain) << id;
    ++images;
  }
  EXPECT_GT(images, 400u);
}

// The kept cards' rows and columns are written once per thread and reused
// by later images: image after image on one thread, of trees whose cards
// are of other sizes, with one or two name lines, and with or without
// kept links, each kept-card image is the image of the whole model.
TEST(TreeSvg, KeptCardsDrawTheWholeCardsImageAfterImage) {
  TreeBuilder b;
  // One long name, in the last generation: trees near it have two name
  // lines, the others one.
  const char* names[] = {"Ann", "Jo & <Lee>", "Bo"};
  for (int i = 0; i < 15; ++i)
    b.person("@I" + std::to_string(i) + "@", i % 2 ? Sex::Female : Sex::Male,
             i % 3 ? std::optional(std::to_string(1800 + 10 * i)) : std::nullopt,
             i == 13 ? "Maximiliana Josephina Theresia" : names[i % 3]);
  // Three generations: 0 and 1 the parents of 2, 3; 2 weds 4; and so on.
  for (int f = 0; f < 5; ++f) {
    const int a = 3 * f, c = a + 2;
    std::vector<std::string> kids = {"@I" + std::to_string(c) + "@"};
    if (c + 1 < 15) kids.push_back("@I" + std::to_string(c + 1) + "@");
    b.family("@F" + std::to_string(f) + "@", "@I" + std::to_string(a) + "@", "@I" + std::to_string(a + 1) + "@",
             kids);
  }
  const TreeGraphIndex index = TreeGraphIndex::build(b.tree);
  const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(b.tree, index);
  const TreeCardPieces pieces = TreeCardPieces::build(drawn, index);
  std::unordered_map<std::string, std::string> links;
  for (int i = 0; i < 15; i += 2) links["@I" + std::to_string(i) + "@"] = "p" + std::to_string(i) + ".html?a&b";
  const TreeCardLinkOf link_of = links_from(links);
  TreeCardPieces linked = TreeCardPieces::build(drawn, index);
  linked.keep_links(link_of);
  // 150 x 64 cards of one name line are as tall as 150 x 48 ones with room
  // for a second.
  const std::pair<float, float> sizes[] = {{150, 48}, {180, 60}, {150.5f, 48}, {150, 64}, {150, 52}, {150, 48}};
  std::size_t two_line_images = 0, one_line_images = 0;
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 15; ++i)
      for (const auto& [width, height] : sizes) {
        const std::string focus = "@I" + std::to_string(i) + "@";
        SCOPED_TRACE(focus + " " + std::to_string(width) + " x " + std::to_string(height));
        TreeModel plain = layout_tree(b.tree, focus, 2, 2, false, width, height, false, {});
        LeanTreeCards cards;
        TreeModel thin =
            layout_tree(b.tree, focus, 2, 2, false, width, height, false, {}, nullptr, &index, &drawn, &cards);
        // In the last round the cards stand far out, where numbers are long.
        if (round == 2) {
          ASSERT_EQ(cards.corners.size(), plain.cards.size());
          std::size_t whole = 0;
          for (std::size_t c = 0; c < plain.cards.size(); ++c) {
            const float x = plain.cards[c].x * (c % 2 ? 3e16f : -7e9f) + 0.25f;
            plain.cards[c].x = cards.corners[c].x = x;
            if (cards.keys[c] == kNoTreeCardKey) thin.cards[whole++].x = x;
          }
        }
        ++(plain.name_lines == 2 ? two_line_images : one_line_images);
        const std::string expected = render_tree_card_svg(plain, links, true, true);
        const bool kept_links = (i + round) % 2 == 0;
        std::string got;
        append_linked_tree_card_svg(got, thin, link_of, true, true, kept_links ? &linked : &pieces, &cards,
                                    kept_links);
        ASSERT_EQ(got, expected);
      }
  EXPECT_GT(two_line_images, 0u);
  EXPECT_GT(one_line_images, 0u);
}

// The site's path: runs of cards drawn from their kept cards and kept
// links, their numbers from each thread's rows and columns. Random
// graphs of hostile names, each tree's cards moved onto thousands of
// places (so that the rows and columns kept are replaced again and
// again, within one image too, also by columns too long to keep) and drawn at three card widths and three
// heights in turn, on three threads at once: each image equals the whole
// model's.
TEST(TreeSvg, KeptCardRunsOnScatteredPlacesEqualWholeCardsOnEveryThread) {
  const std::string long_name(300, 'w');
  const std::vector<std::string> names = {"Ann", "Jo & <Lee>", "Maximiliana Josephina Theresia", "\u05d0\u05d1 \u05d2",
                                          "Zo\u00eb \x01 \U0001F333 \"q\" 'a'", long_name, "Bartholomew Fitzgerald"};
  auto family = [&](std::mt19937& rng) {
    TreeBuilder b;
    const int n = 8 + static_cast<int>(rng() % 30);
    const Sex sexes[] = {Sex::Male, Sex::Female, Sex::Unknown};
    for (int i = 0; i < n; ++i)
      b.person("@I" + std::to_string(i) + "@", sexes[rng() % 3],
               rng() % 3 ? std::optional(std::to_string(1800 + rng() % 150)) : std::nullopt, names[rng() % names.size()]);
    auto pick = [&] { return "@I" + std::to_string(rng() % (n + 2)) + "@"; };  // some are nobody
    for (int f = 0, families = 2 + static_cast<int>(rng() % 16); f < families; ++f) {
      std::vector<std::string> kids;
      for (int k = static_cast<int>(rng() % 4); k > 0; --k) kids.push_back(pick());
      b.family("@F" + std::to_string(f) + "@", pick(), rng() % 4 ? std::optional(pick()) : std::nullopt, kids);
    }
    return std::move(b.tree);
  };
  std::mt19937 setup(4977);
  std::vector<FamilyTree> trees;
  for (int i = 0; i < 6; ++i) trees.push_back(family(setup));
  // 6,000 columns and 300 rows, and a few far-out places.
  std::vector<float> xs, ys;
  for (int i = 0; i < 6000; ++i) xs.push_back(-3000.0f + 4.5f * static_cast<float>(i));
  for (int i = 0; i < 300; ++i) ys.push_back(-200.0f + 19.25f * static_cast<float>(i));
  for (float far : {3e16f, -7e9f, 123456.78f}) {
    xs.push_back(far);
    ys.push_back(far);
  }
  // Columns met again and again, and columns around 10^8, where some have
  // a short corner but a long middle (past 99,999,999.95): those take a
  // kept column's place without keeping their own.
  std::vector<float> few(xs.begin(), xs.begin() + 40), near_long;
  for (int i = 0; i < 1500; ++i) near_long.push_back(99998000.0f + 8.0f * static_cast<float>(i));
  const float widths[] = {150.0f, 150.5f, 180.0f};
  const float heights[] = {48.0f, 48.0f, 60.0f, 48.5f};
  auto walk = [&](std::uint32_t seed, std::size_t& images, std::vector<std::string>& failures) {
    std::mt19937 rng(seed);
    for (std::size_t t = 0; t < trees.size(); ++t) {
      const FamilyTree& tree = trees[t];
      const TreeGraphIndex index = TreeGraphIndex::build(tree);
      const TreeCardTemplates drawn = TreeCardTemplates::build_drawn(tree, index);
      TreeCardPieces pieces = TreeCardPieces::build(drawn, index);
      std::unordered_map<std::string, std::string> links;
      for (const auto& [id, person] : tree.persons)
        if (rng() % 4) links[id] = "p/" + id + "?a&b\"<" + std::to_string(rng() % 100) + ".html";
      const TreeCardLinkOf link_of = links_from(links);
      pieces.keep_links(link_of);
      for (const auto& [focus, person] : tree.persons)
        for (int pass = 0; pass < 3; ++pass) {
          const float width = widths[rng() % std::size(widths)];
          const float height = heights[rng() % std::size(heights)];
          const std::int32_t generations = 1 + static_cast<std::int32_t>(rng() % 3);
          TreeModel plain = layout_tree(tree, focus, generations, generations, false, width, height, false, {});
          LeanTreeCards cards;
          TreeModel thin = layout_tree(tree, focus, generations, generations, false, width, height, false, {},
                                       nullptr, &index, &drawn, &cards);
          if (cards.corners.size() != plain.cards.size()) {
            failures.push_back("card count " + focus);
            continue;
          }
          std::size_t whole = 0;
          for (std::size_t c = 0; c < plain.cards.size(); ++c) {
            // Mostly a few rows, sometimes any of them.
            const std::uint32_t column = static_cast<std::uint32_t>(rng() % 4);
            const float x = column == 0   ? near_long[rng() % near_long.size()]
                            : column == 1 ? few[rng() % few.size()]
                                          : xs[rng() % xs.size()];
            const TreePoint at{x, rng() % 4 ? ys[rng() % 5] : ys[rng() % ys.size()]};
            plain.cards[c].x = cards.corners[c].x = at.x;
            plain.cards[c].y = cards.corners[c].y = at.y;
            if (cards.keys[c] == kNoTreeCardKey) {
              thin.cards[whole].x = at.x;
              thin.cards[whole++].y = at.y;
            }
          }
          std::string got = "<p>";
          append_linked_tree_card_svg(got, thin, link_of, true, true, &pieces, &cards, true);
          if (got != "<p>" + render_tree_card_svg(plain, links, true, true))
            failures.push_back("tree " + std::to_string(t) + " focus " + focus + " width " + std::to_string(width));
          ++images;
        }
    }
  };
  std::vector<std::size_t> images(3, 0);
  std::vector<std::vector<std::string>> failures(3);
  std::vector<std::thread> threads;
  for (std::uint32_t k = 1; k < 3; ++k) threads.emplace_back([&, k] { walk(4977 + k, images[k], failures[k]); });
  walk(4977, images[0], failures[0]);
  for (std::thread& thread : threads) thread.join();
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(failures[k], std::vector<std::string>{}) << "thread " << k;
    EXPECT_GT(images[k], 200u);
  }
}

}  // namespace
}  // namespace corvane::ui
