/*
 * Checks source notes: reading the front matter, rendering the note, writing it to disk, and
 * turning a loose YAML value into a list of strings. read_source_front_matter keeps aliases as the
 * raw YAML value, and yaml_string_list is what makes a list out of such a value. The writing test
 * uses a real folder under the system's temporary path and removes it before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "notes/source_frontmatter.hpp"

namespace source_frontmatter_test {

namespace {

using namespace corvane;
namespace fs = std::filesystem;

TEST(SourceFrontmatter, ReadsFieldsAndKeepsUnknownKeys) {
  auto src = read_source_front_matter(
      "type: source\n"
      "title: ~\n"
      "aliases: Spis\n"
      "author: 1850\n"
      "publication: ''\n"
      "category:\n"
      "repository: NULL\n"
      "media:\n- scan.jpg\n- ~\n"
      "id: S5\n"
      "Title: other\n"
      "x: 1\nx: 2\n");
  ASSERT_TRUE(src) << src.error().message;
  // For the required title `~` is plain text, and so it is inside `media`; for the optional
  // repository a null spelling such as `NULL` means absent.
  EXPECT_EQ(src->title, "~");
  EXPECT_EQ(src->aliases, YamlValue::string("Spis"));
  EXPECT_EQ(src->author, "1850");
  EXPECT_EQ(src->publication, "");
  EXPECT_FALSE(src->category);
  EXPECT_FALSE(src->repository);
  EXPECT_EQ(src->media, (std::vector<std::string>{"scan.jpg", "~"}));
  EXPECT_EQ(src->gedcom_id, "S5");
  // `Title` differs from `title` by case and is kept as a custom field. The repeated `x` counts
  // once, with its later value.
  EXPECT_EQ(src->custom_fields.size(), 3u);  // Title, type, x
  EXPECT_EQ(src->custom_fields.at("x"), YamlValue::integer(2));
}

TEST(SourceFrontmatter, Failures) {
  // A known field may appear once, counting `id` and `gedcom_id` as the same one, and neither an
  // empty block nor `Title` supplies the required title.
  const std::pair<const char*, const char*> cases[] = {
      {"", "missing field `title`"},
      {"Title: x\n", "missing field `title`"},
      {"title: a\ngedcom_id: '@S1@'\nid: S1\n", "duplicate field `gedcom_id`"},
      {"title: a\nauthor: x\nauthor: y\n", "duplicate field `author`"},
      {"title: a\nauthor: [x]\n", "expected a string"},
      {"title: a\nmedia: scan.jpg\n", "expected a sequence"},
      {"[a]\n", "expected struct SourceFrontmatter"},
  };
  for (const auto& [block, part] : cases) {
    auto src = read_source_front_matter(block);
    ASSERT_FALSE(src) << block;
    EXPECT_NE(src.error().message.find(part), std::string::npos) << src.error().message;
  }
}

TEST(SourceFrontmatter, WritesTheExampleNoteAndReadsItBack) {
  Source s;
  s.id = "@S3@";
  s.title = "Census 1921";
  s.aliases = {"Spis 1921"};
  auto dir = fs::temp_directory_path() / "corvane-source-note-test";
  // A note left behind by an interrupted run would turn the first write into Unchanged, and the
  // check for Written would fail.
  fs::remove_all(dir);
  NoteWriteTarget target{dir, true};
  auto r = write_source_note(target, s, "Sources/S3.md");
  ASSERT_TRUE(r.has_value()) << r.error().display();
  EXPECT_EQ(r.value(), NoteWriteStatus::Written);
  // Binary mode keeps the platform from translating line ends, so the bytes on disk are what is
  // compared.
  std::ifstream in(dir / "Sources" / "S3.md", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The title is put in front of the source's own aliases, and with no notes the body is just the
  // heading.
  EXPECT_EQ(text,
            "---\ntype: source\ntitle: Census 1921\naliases:\n- Census 1921\n- Spis 1921\n"
            "gedcom_id: '@S3@'\n---\n\n# Census 1921\n");
  // Writing the same source again finds the same text in place and reports that instead of a new
  // write.
  EXPECT_EQ(write_source_note(target, s, "Sources/S3.md").value(), NoteWriteStatus::Unchanged);

  Source full = s;
  full.author = "  Jan  ";
  full.url = "   ";
  // An empty id is still written, as `gedcom_id: ''`, unlike the url above, whose spaces trim to
  // nothing and leave no line.
  full.id = "";
  // A body of its own replaces the generated heading.
  full.notes = "\n  Body text \n";
  full.custom_fields["zeta"] = YamlValue::integer(1);
  full.custom_fields["Alpha"] = YamlValue::string("a");
  full.custom_fields["beta"] = YamlValue::boolean(true);
  auto note = render_source_note(full);
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(*note,
            "---\ntype: source\ntitle: Census 1921\naliases:\n- Census 1921\n- Spis 1921\nauthor: Jan\n"
            "gedcom_id: ''\nAlpha: a\nbeta: true\nzeta: 1\n---\n\n  Body text\n")
      << "the body loses its leading blank line and trailing spaces; its first line keeps its indent";
  fs::remove_all(dir);
}

TEST(YamlStringList, LenientConversion) {
  using V = YamlValue;
  EXPECT_EQ(yaml_string_list(V::string("  Jan ")), (std::vector<std::string>{"Jan"}));
  // Blank items are dropped, but repeated ones stay.
  EXPECT_EQ(yaml_string_list(V::sequence({V::string(" "), V::string("Jan"), V::string("Jan")})),
            (std::vector<std::string>{"Jan", "Jan"}));
  // Numbers inside a list become text, and a floating 2 keeps its decimal part as "2.0".
  EXPECT_EQ(yaml_string_list(V::sequence({V::integer(1850), V::floating(2.5), V::integer(-3), V::floating(2)})),
            (std::vector<std::string>{"1850", "2.5", "-3", "2.0"}));
  // A number on its own gives nothing, although the same number inside a list gives "1850".
  // Booleans, nulls and nested values are skipped.
  EXPECT_TRUE(yaml_string_list(V::integer(1850)).empty());
  EXPECT_TRUE(yaml_string_list(V::sequence({V::boolean(true), V::null(), V::sequence({}), V::mapping({})})).empty());
  EXPECT_TRUE(yaml_string_list(std::nullopt).empty());
}

}  // namespace

}  // namespace source_frontmatter_test
