// The plain block form is read without libyaml; whatever it accepts must be
// exactly what libyaml makes of the same text, and whatever it cannot vouch
// for must be left to libyaml.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "notes/reader.hpp"
#include "yaml/yaml.hpp"
#include "yaml/yaml_flat.hpp"
#include "test_support.hpp"

namespace yaml_block_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane::yaml;

void dump_node(const Node* node, std::string& out, int depth) {
  if (depth > 64) {
    out += "...";
    return;
  }
  if (!node) {
    out += "null";
    return;
  }
  out += fmt::format("{{{}:{} k{} s{} t'{}' a'{}' x'{}'", node->mark.line, node->mark.column,
                     static_cast<int>(node->kind), static_cast<int>(node->style), node->tag, node->anchor,
                     node->text);
  for (const NodePtr item : node->items) {
    out += " [";
    dump_node(item, out, depth + 1);
    out += "]";
  }
  for (const auto& [key, value] : node->entries) {
    out += " (";
    dump_node(key, out, depth + 1);
    out += " = ";
    dump_node(value, out, depth + 1);
    out += ")";
  }
  if (node->target) out += " ->alias";
  out += "}";
}

std::string dump(const Document& doc) {
  std::string out = fmt::format("events {} nodes {} ", doc.event_count, doc.arena.size());
  dump_node(doc.root, out, 0);
  return out;
}

// Every plain scalar's text (spelt as it reads) points into `text`.
bool plain_texts_lie_in(const Node* node, std::string_view text) {
  if (!node) return true;
  if (node->kind == Node::Kind::Scalar && node->style == ScalarStyle::Plain && !node->text.empty() &&
      (node->text.data() < text.data() || node->text.data() + node->text.size() > text.data() + text.size()))
    return false;
  for (const NodePtr item : node->items)
    if (!plain_texts_lie_in(item, text)) return false;
  for (const auto& [key, value] : node->entries)
    if (!plain_texts_lie_in(key, text) || !plain_texts_lie_in(value, text)) return false;
  return true;
}

// The block reader's answer, checked against libyaml's; true when it read
// the text itself.
bool read_alike(std::string_view text) {
  auto fast = parse_simple_block_document(text);
  if (!fast) return false;
  auto slow = parse_document_with_libyaml(text);
  EXPECT_TRUE(slow.has_value()) << "the block reader accepted what libyaml refuses (" << slow.error().display()
                                << "):\n" << text;
  if (slow) {
    EXPECT_EQ(dump(*fast), dump(*slow)) << text;
  }
  // The form whose texts point into the text reads the same, and its texts
  // that are spelt as they read lie in the text itself.
  auto over = parse_simple_block_document_over(text);
  EXPECT_TRUE(over.has_value()) << text;
  if (over) {
    EXPECT_EQ(dump(*over), dump(*fast)) << text;
    EXPECT_TRUE(plain_texts_lie_in(over->root, text)) << text;
  }
  return true;
}

const char* const kWrittenNote =
    "type: person\n"
    "aliases:\n"
    "- Katarzyna Zieli\xc5\x84ski (2426, My\xc5\x9blenice 15)\n"
    "born: ABT 2426\n"
    "birthplace: '[[L145|My\xc5\x9blenice 15]]'\n"
    "sex: female\n"
    "parents:\n"
    "- - '[[I7981|Teresa]]'\n"
    "  - '[[I8070|Micha\xc5\x82]]'\n"
    "- '[[I3|Anna]]'\n"
    "marriages:\n"
    "- spouse: '[[I11758|Micha\xc5\x82 (2430, Nowy S\xc4\x85""cz 11)]]'\n"
    "  events:\n"
    "  - kind: marriage\n"
    "    date: 2450-05-28\n"
    "    sources:\n"
    "    - source: '[[S147|Parish register]]'\n"
    "      page: '360'\n"
    "  children: []\n"
    "custom: {}\n"
    "note: 'It''s ''quoted'''\n"
    "other: \"double, quoted: text\"\n"
    "empty:\n"
    "lat: -3.75\n"
    "url: http://example.org/a#b\n"
    "gedcom_id: '@I11798@'\n";

TEST(YamlBlockReader, ReadsTheWritersFormAsLibyamlDoes) {
  const std::vector<std::string> accepted = {
      kWrittenNote,
      "a: 1",                                   // no final line break
      "a: x   \nb: 'y'  \n",                    // trailing spaces after values
      "a:\n  b:\n    c: d\n  e: f\ng: h\n",      // nested mappings, back out two levels
      "a:\n  - x\n  - y\nb: z\n",                // an indented sequence
      "a:\n- x\n-   y\nb:\n",                    // extra spaces after a dash; empty value at the end
      "a:\nb:\n- c\n",                           // empty value before a key
      "- k:\n- j\n",                             // not this form: a root sequence (checked below)
      "a: C#\nb: x:y\nc: O'Brien\nd: ''\ne: \"\"\n",
      "k: \xc3\xa9t\xc3\xa9 \xf0\x9f\x8c\xb3\n",  // two- and four-byte characters
      "a: -x\nb: ?y\nc: :z\n",
  };
  std::size_t read = 0;
  for (const auto& text : accepted) read += read_alike(text) ? 1 : 0;
  EXPECT_EQ(read, accepted.size() - 1);
}

TEST(YamlBlockReader, LeavesEverythingElseToLibyaml) {
  const std::vector<std::string> left = {
      "",
      "\n",
      "# comment\na: 1\n",
      "a: 1 # comment\n",
      "a: 1\n\nb: 2\n",                  // a blank line
      "a: one\n  two\n",                 // a plain scalar over two lines
      "a: 'one\n  two'\n",               // a quoted one
      "a: \"x\\ty\"\n",                  // an escape
      "a: |\n  text\n",                  // a literal block
      "a: &x 1\nb: *x\n",                // anchors and aliases
      "a: !tag x\n",
      "a: [1, 2]\n",                     // flow collections with content
      "a: {b: 1}\n",
      "'quoted key': 1\n",
      "key with spaces: 1\n",
      "a:\tb\n",
      "a: b\r\nc: d\r\n",
      "a: b: c\n",
      "a: b:\n",
      "a: - b\n",
      "- a\n- b\n",
      "a: 1\n---\nb: 2\n",
      "a: 1\n...\n",
      "\xef\xbb\xbf" "a: 1\n",             // a byte-order mark
      "a: x\xc2\x85y\n",                 // NEL, a line break to libyaml
      "a: x\xc2\x9fy\n",                 // a C1 control
      "a: \xff\n",                       // not UTF-8
      "a: 'x' y\n",
      "a:\n    b: 1\n  c: 2\n",           // an indentation libyaml refuses
      "a: 1\n b: 2\n",
  };
  for (const auto& text : left) EXPECT_FALSE(parse_simple_block_document(text).has_value()) << text;
  // A text of the form nested deeper than the reader goes is libyaml's too.
  std::string deep;
  for (int i = 0; i < 80; ++i) {
    deep.append(static_cast<std::size_t>(2 * i), ' ');
    deep += "k:\n";
  }
  deep.append(160, ' ');
  deep += "k: v\n";
  EXPECT_FALSE(parse_simple_block_document(deep).has_value());
  auto read = parse_document(deep);
  EXPECT_TRUE(read.has_value()) << read.error().display();
}

// Values are checked sixteen and eight bytes at a time: each character
// that matters, at every place of the first three blocks of a value (the
// line's end among them), plain and quoted,
// must be read as libyaml reads it, and the ones libyaml does not read as
// printable (controls, DEL, C1 controls, NEL, the line and paragraph
// separators, a byte-order mark, bytes that are not UTF-8) never by the
// block reader.
TEST(YamlBlockReader, EveryCharacterAtEveryPlaceOfAValueReadsAsLibyamlReadsIt) {
  struct Piece {
    std::string text;
    bool printable;
  };
  const std::vector<Piece> pieces = {
      {"\x7f", false},         {"\x01", false},         {"\t", false},
      {"\xc2\x85", false},     {"\xc2\x9f", false},     {"\xc2\x80", false},
      {"\xe2\x80\xa8", false}, {"\xe2\x80\xa9", false}, {"\xef\xbb\xbf", false},
      {"\xff", false},         {"\xc3", false},         {"\xc0\xaf", false},
      {"\xc2\xa0", true},      {"\xc3\xa9", true},      {"\xc5\x84", true},
      {"\xdf\xbf", true},      {"\xe2\x80\x93", true},  {"\xf0\x9f\x8c\xb3", true},
      {":", true},             {": ", true},            {" #", true},
      {"#", true},             {"'", true},             {"\"", true},
      {" ", true},             {"\\", true},
      // Names' two-byte letters next to each other and to bytes that break them.
      {"\xc3\xa9\xc5\x84", true}, {"\xc4\x85\xe2\x80\x93", true}, {"\xc3\xa9\xa9", false},
      {"\xc3\xc3\xa9", false},   {"\xc3" "a", false},         {"\xdf\xc0", false},
      {"\xc4\x85\xc2\x85", false}, {"\xc5\x9b\xe2\x80\xa8", false}, {"\xa9\xc3\xa9", false},
      {"\xc3\xa9'", true},       {"\xc3\xa9:", true},         {"\xc3\xa9\x7f", false},
  };
  const std::string filler = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::size_t read = 0;
  for (const Piece& piece : pieces) {
    for (std::size_t at = 0; at <= 40; ++at) {
      const std::string value = filler.substr(0, at) + piece.text + filler.substr(at);
      for (const std::string& text : {"key: " + value + "\nnext: 1\n", "key: '" + value + "'\n",
                                      "key: \"" + value + "\"  \nnext: 1\n", "k:\n- '" + value + "' \n",
                                      "k:\n- " + value + "\n", "key: " + value}) {
        const bool fast = read_alike(text);
        read += fast ? 1 : 0;
        if (!piece.printable) {
          EXPECT_FALSE(fast) << text;
        }
      }
    }
  }
  EXPECT_GT(read, 1400u);
}

// Keys are read sixteen bytes at a time too: every byte at every place of
// keys around that length, and keys of every length up to the reader's
// limit and past it, read as libyaml reads them or are left to it.
TEST(YamlBlockReader, EveryByteAtEveryPlaceOfAKeyReadsAsLibyamlReadsIt) {
  const std::string filler = "abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789";
  std::size_t read = 0;
  for (int byte = 1; byte < 256; ++byte) {
    for (std::size_t at = 1; at <= 34; at += (byte < 0x80 ? 1 : 5)) {
      std::string key = filler.substr(0, at);
      key += static_cast<char>(byte);
      key += filler.substr(at, 3);
      // The block reader takes every key of these bytes (and reads any other
      // text as libyaml does, or leaves it).
      const bool key_byte = std::isalnum(byte) || byte == '_' || byte == '-';
      for (const std::string& text : {key + ": v\n", "a:\n  " + key + ": v\nb: 1\n", "k:\n- " + key + ": v\n"}) {
        const bool fast = read_alike(text);
        if (key_byte) {
          EXPECT_TRUE(fast) << text;
        }
        read += fast ? 1 : 0;
      }
    }
  }
  EXPECT_GT(read, 3000u);
  for (std::size_t length : {15, 16, 17, 31, 32, 33, 999, 1000, 1001, 1023, 1024, 1025}) {
    std::string key;
    while (key.size() < length) key += filler.substr(0, std::min(filler.size(), length - key.size()));
    EXPECT_EQ(read_alike(key + ": v\n"), length <= 1000) << length;
  }
}

// Edits of a written note at random places with the characters YAML
// gives meaning to: every edit the block reader still accepts must read as
// libyaml reads it, and none that libyaml refuses may be accepted.
TEST(YamlBlockReader, EditedNotesReadAlike) {
  const std::vector<std::string> pieces = {":", " ", "  ", "#", "'", "''", "\"", "-", "- ", "\n", "\n  ",
                                           "\t", "[", "]", "{", "}", "?", "&", "*", "!", "|", ">", "%",
                                           "@", ",", "\\", "x", "\xc3\xa9", "\r", ": ", " #", "k: v\n"};
  std::mt19937 random(20261217);
  const std::string base = kWrittenNote;
  std::size_t accepted = 0;
  for (int round = 0; round < 6000; ++round) {
    std::string text = base;
    int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = random() % (text.size() + 1);
      const std::string& piece = pieces[random() % pieces.size()];
      switch (random() % 3) {
        case 0: text.insert(at, piece); break;
        case 1: if (at < text.size()) text.erase(at, 1 + random() % 3); break;
        default: if (at < text.size()) text.replace(at, 1, piece); break;
      }
    }
    accepted += read_alike(text) ? 1 : 0;
    if (HasFailure()) return;
  }
  // The edits must leave many texts in the form, or this shows nothing.
  EXPECT_GT(accepted, 1000u);
}

// Random texts in and near the writer's form: nested mappings and
// sequences at random indentations, and values of names' letters, quotes,
// the characters YAML gives meaning to, controls and broken or unprintable
// UTF-8, anywhere in a line and across the sixteen-byte steps the reader
// takes. Every text the block reader takes must read as libyaml reads it.
class RandomFrontMatter {
 public:
  explicit RandomFrontMatter(unsigned seed) : random_(seed) {}

  std::string text() {
    std::string out;
    mapping(out, 0, 0);
    // Now and then one last line without a line break, or trailing spaces.
    if (pick(8) == 0 && !out.empty()) out.pop_back();
    if (pick(16) == 0) out += "  ";
    return out;
  }

 private:
  std::size_t pick(std::size_t n) { return random_() % n; }

  std::string value() {
    static const std::vector<std::string> pieces = {
        "a", "Zb", "19", " ", "  ", "-", "_", ".", "/", "|", "[[", "]]", "(", ")", ",",
        "\xc4\x85", "\xc5\x9b", "\xc3\xb3", "\xc5\x82", "\xc3\xa9", "\xdf\xbf", "\xc2\xa0", "\xe2\x80\x93",
        "\xf0\x9f\x8c\xb3", "\xe0\xa0\x80", ":", ": ", "#", " #", "'", "''", "\"", "\\", "\t", "\x7f", "\x01",
        "\xc2\x85", "\xc2\x9f", "\xe2\x80\xa8", "\xef\xbb\xbf", "\xc3", "\xa9", "\xc3\xc3", "\xff", "\r",
    };
    std::string v;
    const std::size_t length = pick(4) == 0 ? pick(60) : pick(12);
    for (std::size_t i = 0; i < length; ++i) {
      // Mostly letters and names' characters; the rest rarely.
      const std::size_t which = pick(3) != 0 ? pick(4) : (pick(3) != 0 ? 15 + pick(10) : pick(pieces.size()));
      v += pieces[which];
    }
    switch (pick(4)) {
      case 0: return "'" + v + "'";
      case 1: return pick(2) == 0 ? "\"" + v + "\"" : v;
      default: return v;
    }
  }

  std::string key() {
    static const std::vector<std::string> keys = {"name", "born", "birthplace", "k", "a_b", "x-y", "k9",
                                                  "sources", "page", "a very", "'q'", "-", "0"};
    return keys[pick(keys.size())];
  }

  void items(std::string& out, std::size_t indent, int depth) {
    const std::size_t count = 1 + pick(3);
    for (std::size_t i = 0; i < count; ++i) {
      out.append(indent, ' ');
      out += pick(6) == 0 ? "-  " : "- ";
      if (depth < 4 && pick(3) == 0) {
        // A mapping in the item, its first key on the dash's line.
        std::string inner;
        mapping(inner, indent + 2, depth + 1);
        out += inner.substr(std::min(inner.size(), indent + 2));
      } else {
        out += value() + "\n";
      }
    }
  }

  void mapping(std::string& out, std::size_t indent, int depth) {
    const std::size_t count = 1 + pick(depth == 0 ? 8 : 3);
    for (std::size_t i = 0; i < count; ++i) {
      out.append(pick(40) == 0 ? indent + 1 : indent, ' ');
      out += key();
      const std::size_t what = depth < 4 ? pick(8) : 0;
      if (what == 6) {
        out += ":\n";
        mapping(out, indent + 2 + 2 * pick(2), depth + 1);
      } else if (what == 7) {
        out += ":\n";
        items(out, pick(2) == 0 ? indent : indent + 2, depth + 1);
      } else if (what == 5) {
        out += pick(2) == 0 ? ":\n" : (pick(2) == 0 ? ": []\n" : ": {}\n");
      } else {
        out += ": " + value() + "\n";
      }
    }
  }

  std::mt19937 random_;
};

TEST(YamlBlockReader, RandomFrontMatterReadsAlike) {
  RandomFrontMatter make(20261221);
  std::size_t accepted = 0, with_letters = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string text = make.text();
    if (read_alike(text)) {
      ++accepted;
      if (text.find("\xc5\x9b") != std::string::npos) ++with_letters;
    }
    if (HasFailure()) return;
  }
  // Enough texts must stay in the form, names' letters among them.
  EXPECT_GT(accepted, 2000u);
  EXPECT_GT(with_letters, 250u);
}

// A note's block read as it is found (up to its closing line) against the
// block found first and then read: the same block and nodes, and taken
// whenever the found block is taken and ends right at its closing line
// (not before "\r"s split_front_matter trims off).
bool read_as_found_alike(const std::string& note) {
  FlatDocument as_found, after;
  std::size_t size = 0;
  const auto rest = corvane::text_after_opening_line(note);
  const bool found = rest && read_block_flat_to_closing_line(*rest, as_found, size);
  const auto block = corvane::split_front_matter(note);
  const bool split = block && read_block_flat(*block, after);
  EXPECT_EQ(found, split && rest->substr(block->size()).starts_with("\n---")) << note;
  if (found && split) {
    EXPECT_EQ(rest->data(), block->data()) << note;
    EXPECT_EQ(size, block->size()) << note;
    EXPECT_EQ(as_found.event_count(), after.event_count()) << note;
    EXPECT_EQ(dump(as_found.to_document(true)), dump(after.to_document(true))) << note;
  }
  return found;
}

TEST(YamlBlockReader, ABlockReadAsItIsFoundReadsAsTheBlockFoundFirst) {
  // Table: blocks ending at every kind of closing line, or at none.
  const std::vector<std::string> notes = {
      "---\na: 1\n---\nbody\n", "---\na: 1\n---", "---\na: 1\n\n---\n", "---\na: 1\n  \n---\n",
      "---\na: 1\n---x\n", "---\na: 1\n----\n", "---\na: 1\n --- \n---\n", "---\na: 1\r\n---\n",
      "---\na: 1\n\r\n---\n", "---\na: 1\n", "---\na: 1", "---\na:\n---\n", "---\na:\n- x\n---\n",
      "---\na:\n  b: 'q'\n---\n", "---\na: 'x'\n---\n", "---\n---\n", "---\n\n---\n", "---\n---a: 1\n---\n",
      "\xef\xbb\xbf---\na: 1\n---\n", " \n---\na: 1\n---\n", "---\r\na: 1\n---\n", "---\na: 1\n--",
      "---\na: 1\n-- -\n---\n", "---\na: 1\n- x\n---\n", "---\na: [\n---\n", "---\na: 1\n#c\n---\n",
      "---\na: 1\n---\n---\n", "---\na: \xc5\x84\n---\n", "---\na: \xc5\n---\n", "---\na: 1 \n---\n",
      "---\na: 1\n\n\n---\n", "---\na: {}\n---\n", "---\na: ''\n---\n", "---\na: 1\n---\r\n",
  };
  std::size_t taken = 0;
  for (const std::string& note : notes) taken += read_as_found_alike(note) ? 1 : 0;
  EXPECT_GE(taken, 15u);
  // Random blocks with dashes at their lines' starts, and every way of
  // ending them.
  RandomFrontMatter make(20261222);
  std::mt19937 random(7);
  const std::vector<std::string> openings = {"---\n", "---\r\n", "\xef\xbb\xbf---\n", "\n ---\n", "--\n"};
  const std::vector<std::string> closings = {"---\n", "---", "\n---\n", "\r\n---\n", "  \n---\n", "---x\n",
                                             "--\n", "", "- ---\n", "---\n\n---\n"};
  const std::vector<std::string> dashes = {"---", "--- ", "---a", "--", "-- -", "- -"};
  std::size_t found = 0;
  for (int round = 0; round < 30000; ++round) {
    std::string block = make.text();
    if (random() % 4 == 0) {
      // Dashes at a line's start somewhere in the block.
      std::size_t at = block.find('\n', random() % (block.size() + 1));
      block.insert(at == std::string::npos ? block.size() : at + 1, dashes[random() % dashes.size()]);
    }
    if (!block.empty() && block.back() != '\n' && random() % 2 == 0) block += '\n';
    const std::string note = openings[random() % 8 % openings.size()] + block + closings[random() % closings.size()] +
                             (random() % 2 == 0 ? "body\n---\n" : "");
    found += read_as_found_alike(note) ? 1 : 0;
    if (HasFailure()) return;
  }
  EXPECT_GT(found, 1500u);
}

// Every note the program ships or tests with: those our writer made must
// be read by the block reader, and all of them alike.
TEST(YamlBlockReader, ShippedAndFixtureNotesReadAlike) {
  const fs::path root = corvane::testing::source_dir();
  std::size_t notes = 0;
  std::size_t read = 0;
  for (const fs::path& folder : {root / "examples/vault", root / "core/tests/fixtures"}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream buffer;
      buffer << in.rdbuf();
      std::string note = buffer.str();
      auto block = corvane::split_front_matter(note);
      if (!block) continue;
      ++notes;
      bool fast = read_alike(*block);
      read += fast ? 1 : 0;
      if (folder.filename() == "vault") {
        EXPECT_TRUE(fast) << entry.path();
      }
    }
  }
  EXPECT_GT(notes, 40u);
  EXPECT_GT(read, notes / 2);
}

}  // namespace

}  // namespace yaml_block_test
