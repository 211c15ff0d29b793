/*
 * Writes small notes into a temporary folder and reads each one back, telling apart a failed read
 * and a successful read that holds a null pointer because the note is passed over.
 */
#include "notes/changed_note.hpp"

#include <gtest/gtest.h>

#include "vault_test_support.hpp"

namespace corvane::changed_note_test {
namespace {

using testing_vault::TempDir;
using testing_vault::write_file;

// The notes this reading passes over, and the ones it cannot read.
TEST(ReadChangedNote, PassedOverAndUnreadable) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // the start of the error's display text; null: passed over
  };
  // Broken YAML is passed over, but a person note whose tags are plain text is an error. The lone
  // byte BF is not valid UTF-8; its literal is split because the following "e" would count as
  // another hex digit.
  const Case cases[] = {
      {"plain.md", "no front matter\n", nullptr},
      {"untyped.md", "---\ngiven: Ewa\n---\n", nullptr},
      {"syntax.md", "---\ntype: person\ngiven: [Ewa\n---\n", nullptr},
      {"place.md", "---\ntype: place\nid: L1\nname: Lipowiec\n---\n", nullptr},
      {"family.md", "---\ntype: family\n---\n", nullptr},
      {"source.md", "---\ntype: source\ntitle: [a, b]\n---\n", nullptr},
      {"person.md", "---\ntype: person\ngedcom_id: '@I40@'\ntags: family-lore\n---\n", "YAML error: "},
      {"latin1.md", "---\ntype: person\ngiven: Bo\xBF" "ena\n---\n", "IO error: "},
  };
  for (const auto& c : cases) {
    write_file(dir.path() / c.name, c.text);
    auto read = read_changed_note(dir.path() / c.name);
    if (c.error) {
      ASSERT_FALSE(read) << c.name;
      EXPECT_TRUE(read.error().display().starts_with(c.error)) << c.name << ": " << read.error().display();
    } else {
      // The message is evaluated only when the assertion fails, so error() is not called on a good
      // result.
      ASSERT_TRUE(read) << c.name << ": " << read.error().display();
      EXPECT_EQ(*read, nullptr) << c.name;
    }
  }
  EXPECT_FALSE(read_changed_note(dir.path() / "missing.md"));
}

}  // namespace
}  // namespace corvane::changed_note_test
