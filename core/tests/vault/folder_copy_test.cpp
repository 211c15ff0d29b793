/*
 * Copies a folder tree and checks what arrives, what is left out and counted, and how failures are
 * reported. Source, target and a file that must stay untouched all lie inside one temporary vault.
 */
#include "vault/folder_copy.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "git_test_support.hpp"

namespace corvane::folder_copy_test {
namespace {

using namespace corvane::testing_git;

class FolderCopy : public TempVault {
 protected:
  void SetUp() override {
    TempVault::SetUp();
    source_ = vault_ / "source";
    // Neither this folder nor its parent exists yet, so the first test also needs the copy to
    // create both.
    target_ = vault_ / "archives" / "copy";
    outside_ = vault_ / "secret.txt";
    put(outside_, "private key\n");
  }
  fs::path source_, target_, outside_;
};

// Folders (hidden ones too) and regular files arrive byte for byte; links
// and FIFOs stay behind, counted, and the copy does not wait on the FIFO.
TEST_F(FolderCopy, CopiesFoldersAndRegularFilesOnly) {
  put(source_ / "Persons" / "Ann.md", "---\nid: \"@I1@\"\n---\n");
  // The length is given because the bytes begin with a NUL, which would otherwise end the string
  // at once.
  put(source_ / ".git" / "objects" / "ab" / "cdef", std::string("\0\x01\x02", 3));
  put(source_ / "empty.bin", "");
  fs::create_directories(source_ / "Empty folder");
  fs::create_symlink(outside_, source_ / "key.md");
  // Points at a folder that contains the source itself; following it would never come to an end.
  fs::create_directory_symlink(vault_, source_ / "loop");
  ASSERT_EQ(::mkfifo((source_ / "pipe.md").c_str(), 0600), 0);

  auto counts = copy_folder_recursive(source_, target_);
  ASSERT_TRUE(counts) << counts.error();
  // Three files; five folders, namely Persons, .git, objects, ab and the empty one, without the
  // source itself; two links; one FIFO.
  EXPECT_EQ(*counts, (FolderCopyCounts{3, 5, 2, 1}));
  EXPECT_EQ(slurp(target_ / "Persons" / "Ann.md"), "---\nid: \"@I1@\"\n---\n");
  EXPECT_EQ(slurp(target_ / ".git" / "objects" / "ab" / "cdef"), std::string("\0\x01\x02", 3));
  EXPECT_TRUE(fs::is_directory(target_ / "Empty folder"));
  // Asks about the entry itself without following it, so a copied link would be noticed even if it
  // led nowhere.
  for (const char* gone : {"key.md", "loop", "pipe.md"})
    EXPECT_EQ(fs::symlink_status(target_ / gone).type(), fs::file_type::not_found) << gone;
}

TEST_F(FolderCopy, AMissingSourceFailsWithTheSystemText) {
  auto counts = copy_folder_recursive(source_ / "gone", target_);
  ASSERT_FALSE(counts);
  EXPECT_NE(counts.error().find("cannot list"), std::string::npos) << counts.error();
  EXPECT_NE(counts.error().find("No such file or directory"), std::string::npos) << counts.error();
}

TEST_F(FolderCopy, NeverWritesThroughAnEntryAlreadyInTheTarget) {
  put(source_ / "a.md", "new\n");
  fs::create_directories(target_);
  // The name to be copied is already taken by a link to the outside file. The copy has to fail, as
  // writing through the link would overwrite that file.
  fs::create_symlink(outside_, target_ / "a.md");
  auto counts = copy_folder_recursive(source_, target_);
  EXPECT_FALSE(counts);
  EXPECT_EQ(slurp(outside_), "private key\n");
}

}  // namespace
}  // namespace corvane::folder_copy_test
