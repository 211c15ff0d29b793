#pragma once
// The notes a journaled pass creates (its journal lists them before the
// first is written): each created exclusively in its folder, opened once
// for all the notes it gets, written with one call and left unflushed (the
// pass flushes once at its end). The bytes and the file's status, taken on
// the open file right after the write, go to the pass's blob stream, for a
// first commit that needs to read nothing back.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace corvane {

class GitBlobStream;

class NewNoteFiles {
 public:
  // `keep` may be null: the bytes are then only written.
  explicit NewNoteFiles(GitBlobStream* keep);
  ~NewNoteFiles();
  NewNoteFiles(const NewNoteFiles&) = delete;
  NewNoteFiles& operator=(const NewNoteFiles&) = delete;

  // Creates `path` (its folder exists) holding `bytes`. A name taken
  // meanwhile, or a folder that cannot be opened, goes the atomic write's
  // way (files.hpp). On a failure no file is left at `path`.
  Status write(const std::filesystem::path& path, std::string_view bytes);

 private:
  struct Folder {
    std::string path;
    int fd = -1;
  };
  int folder_fd(std::string_view folder);

  GitBlobStream* keep_;
  std::mutex lock_;
  std::vector<Folder> folders_;
};

}  // namespace corvane
