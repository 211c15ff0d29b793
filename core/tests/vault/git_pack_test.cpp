#include "vault/git_pack.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "git_test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_blob_stream.hpp"

namespace corvane::git_pack_test {
namespace {

using namespace corvane::testing_git;

std::string sha1_hex_of(Sha1& sha, std::string_view bytes, std::size_t piece) {
  for (std::size_t at = 0; at < bytes.size(); at += piece) sha.update(bytes.substr(at, piece));
  auto id = sha.finish();
  return id ? git_object_hex(*id) : std::string("(failed)");
}

// The published test vectors, fed whole and in pieces that cross the
// 64-byte blocks at every place, one digest after another.
TEST(GitPackSha1, KnownDigestsInAnyPieces) {
  struct Case {
    std::string bytes;
    std::string_view hex;
  };
  const std::vector<Case> cases = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
      {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
  };
  Sha1 sha;
  for (const Case& c : cases)
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{63}, std::size_t{64}, std::size_t{1} << 20})
      EXPECT_EQ(sha1_hex_of(sha, c.bytes, piece), c.hex)
          << c.bytes.size() << " bytes in pieces of " << piece;
}

// A pack of blobs of every header length (sizes below 16, below 2 KiB,
// beyond), an empty one, bytes of every value and a blob given twice: git
// verifies it, names each blob as hash-object does, and gives its bytes back.
class GitOwnPack : public TempVault {};

TEST_F(GitOwnPack, GitReadsEveryBlobOfThePack) {
  const fs::path& vault = vault_;
  ASSERT_TRUE(ensure_git_repo(vault));
  std::vector<std::string> texts = {"", "a", std::string(15, 'b'), std::string(16, 'c'), std::string(2047, 'd'),
                                    std::string(2048, 'e'), std::string(300000, 'f'), "---\ngedcom_id: '@I1@'\n---\n"};
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  texts.push_back(every_byte);
  texts.push_back("a");  // again
  std::vector<std::string_view> views(texts.begin(), texts.end());
  const GitBlobPack made = pack_git_blobs(views);
  EXPECT_EQ(made.objects, texts.size() - 1);
  const fs::path folder = vault / ".git" / "objects" / "pack";
  put(folder / fmt::format("pack-{}.pack", made.name), made.pack);
  put(folder / fmt::format("pack-{}.idx", made.name), made.index);

  const std::string verified =
      raw_git(vault, {"verify-pack", "-v", (folder / fmt::format("pack-{}.idx", made.name)).string()});
  EXPECT_NE(verified.find(fmt::format("non delta: {} objects", made.objects)), std::string::npos) << verified;
  for (const std::string& text : texts) {
    const fs::path file = vault / "blob.bin";
    put(file, text);
    std::string named = raw_git(vault, {"hash-object", file.string()});
    ASSERT_FALSE(named.empty());
    named.pop_back();
    ASSERT_TRUE(git_blob_id(text));
    EXPECT_EQ(git_object_hex(*git_blob_id(text)), named);
    EXPECT_EQ(raw_git(vault, {"cat-file", "-t", named}), "blob\n");
    EXPECT_EQ(raw_git(vault, {"cat-file", "blob", named}), text);
  }
  EXPECT_EQ(raw_git(vault, {"count-objects"}).substr(0, 2), "0 ");
}

// Blobs named and compressed as they are kept (a pass packing ahead) make
// the pack the plain way makes of the same objects, byte for byte: the
// same entries, CRCs, offsets, index and name, whether all, some or none
// were packed ahead, with trees and a commit among them, blobs given
// twice, empty ones and ones past the small compressor's size.
TEST(GitPackAhead, ObjectsPackedAheadMakeThePlainPack) {
  std::mt19937 random(4646);
  const std::vector<std::string> words = {"---\n", "type: person\n", "given: ", "Jan", "Anna", " Kowalski", "\n",
                                          "- '[[I", "|", "]]'\n", "born: 18", "-0", "2-1", "sources:\n", "ż"};
  std::vector<std::string> texts = {"", "a", std::string(15, 'b'), std::string(16, 'c'), std::string(64 * 1024, 'd'),
                                    std::string(64 * 1024 + 1, 'e'), std::string(300000, 'f')};
  for (int k = 0; k < 600; ++k) {
    std::string text;
    const std::size_t size = random() % (k % 50 == 0 ? 90000 : 3000);
    while (text.size() < size) {
      if (random() % 5 == 0) text.push_back(static_cast<char>(random() % 256));
      else text += words[random() % words.size()];
    }
    texts.push_back(std::move(text));
  }
  for (int k = 0; k < 40; ++k) texts.push_back(texts[random() % texts.size()]);  // again

  // Packed ahead into memory, or into a file of no name (spilled).
  const fs::path spill_folder = fresh_dir("spill");
  for (const auto& [every, spilled] : {std::pair{1, false}, std::pair{2, false}, std::pair{3, false},
                                       std::pair{0, false}, std::pair{1, true}, std::pair{3, true}}) {
    SCOPED_TRACE(fmt::format("every {}, spilled {}", every, spilled));
    GitBlobStream ahead;
    ahead.pack_ahead(spilled ? spill_folder : fs::path());
    GitBlobStream plain;
    std::vector<GitPackObject> with_entries;
    std::vector<GitPackObject> without;
    std::deque<std::string> trees;  // texts that never move
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string file = fmt::format("v/P/I{}.md", i);
      GitBlobStream& stream = every != 0 && i % every == 0 ? ahead : plain;
      const auto kept = stream.keep(texts[i]);
      ASSERT_TRUE(kept);
      stream.hold(file, *kept, std::nullopt);
      EXPECT_EQ(kept->id.has_value(), &stream == &ahead);
      with_entries.push_back(GitPackObject{GitObjectType::Blob, kept->view, kept->id, kept->entry});
      without.push_back(GitPackObject{GitObjectType::Blob, texts[i], std::nullopt, std::nullopt});
      if (i % 97 == 0) {
        const std::string& tree = trees.emplace_back(fmt::format("tree-ish {}", i));
        with_entries.push_back(GitPackObject{GitObjectType::Tree, tree, std::nullopt, std::nullopt});
        without.push_back(GitPackObject{GitObjectType::Tree, tree, std::nullopt, std::nullopt});
      }
    }
    ASSERT_TRUE(ahead.write_out_entries());
    const std::string commit = "tree 0000000000000000000000000000000000000000\n\nmessage\n";
    with_entries.push_back(GitPackObject{GitObjectType::Commit, commit, std::nullopt, std::nullopt});
    without.push_back(GitPackObject{GitObjectType::Commit, commit, std::nullopt, std::nullopt});
    const GitBlobPack made = pack_git_objects(with_entries);
    const GitBlobPack expected = pack_git_objects(without);
    ASSERT_GT(expected.objects, 0u);
    EXPECT_EQ(made.objects, expected.objects);
    EXPECT_EQ(made.name, expected.name);
    EXPECT_TRUE(made.pack == expected.pack);
    EXPECT_TRUE(made.index == expected.index);
    // In pieces, the entries made ahead stay where they are: the runs
    // joined are the same pack, with the same name and index.
    const GitBlobPack pieces = pack_git_objects(with_entries, true);
    std::string joined;
    std::size_t given = 0;
    std::size_t read = 0;
    EXPECT_TRUE(pieces.for_each_run([&](std::string_view run) {
      joined += run;
      return true;
    }));
    for (const GitPackPiece& piece : pieces.pieces) {
      given += piece.given.data() ? 1 : 0;
      read += piece.file >= 0 ? 1 : 0;
    }
    EXPECT_EQ(pieces.objects, expected.objects);
    EXPECT_EQ(pieces.name, expected.name);
    EXPECT_TRUE(joined == expected.pack);
    EXPECT_TRUE(pieces.index == expected.index);
    EXPECT_EQ(given > 0, every != 0 && !spilled);
    EXPECT_EQ(read > 0, spilled);
    if (every != 0) {
      EXPECT_LT(pieces.pack.size(), expected.pack.size());
    }
    // What the stream holds is what it was given.
    for (const GitBlobStream::Held& held : ahead.held()) {
      EXPECT_EQ(held.id.has_value(), held.entry.has_value());
      ASSERT_TRUE(held.id);
      EXPECT_EQ(*held.id, *git_blob_id(ahead.bytes_of(held)));
      EXPECT_EQ(held.entry->file >= 0, spilled);
    }
  }
  // Nothing is left in the folder of the spilled entries.
  EXPECT_TRUE(fs::is_empty(spill_folder));
}

TEST(GitOwnPackOfNothing, NoBlobsNoPack) {
  const GitBlobPack made = pack_git_blobs({});
  EXPECT_EQ(made.objects, 0u);
  EXPECT_TRUE(made.pack.empty());
  EXPECT_TRUE(made.index.empty());
}

}  // namespace
}  // namespace corvane::git_pack_test
