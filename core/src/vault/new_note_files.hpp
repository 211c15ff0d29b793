#pragma once
// The notes a journaled pass creates (its journal lists them before the
// first is written): each created exclusively in its folder, opened once
// for all the notes it gets, written with one call and left unflushed (the
// pass flushes once at its end). The bytes and the file's status, taken on
// the open file right after the write, go to the pass's blob stream, for a
// first commit that needs to read nothing back.
//
// The files are created and written on a thread of their own, one after
// another in the order given, while the caller renders the next notes:
// creating tens of thousands of files in one folder is mostly the kernel's
// work, as long as rendering them. One file at a time is ever being
// written, as when the caller wrote them itself, so a pass cut off leaves
// at most one note short (the journal's roll-back removes it).
//
// While many files are being written, a third thread begins the disk's
// write-back of the files written so far every so many files (theirs
// only, not the whole file system's), so that the disk writes the notes back
// while the later ones are made and the pass's one flush at its end waits
// only for the last of them (the kernel's own write-back would wait half
// a minute or more, and the flush at the end then waited about a second).
// The first flush comes after a thousand files and the cadence doubles
// up to its most: a pass of a couple of thousand notes, whose writing
// takes a tenth of a second, had waited half as long again for its one
// flush at the end (flushing more often held the writer up for longer).
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "result.hpp"
#include "vault/git_blob_stream.hpp"

namespace corvane {

#ifndef _WIN32
// True when the open folder holds no entry but "." and "..". A pass looks
// names up only in folders that are empty when it starts.
bool folder_is_empty(int dir);
#endif

class NewNoteFiles {
 public:
  // `keep` may be null: the bytes are then only written. The write-back of
  // the files written is begun each time `flush_every` more are written (never with 0),
  // the first times sooner: after kFirstFlush files, then twice as many
  // more each time until `flush_every`.
  static constexpr std::size_t kFlushEvery = 4096;
  static constexpr std::size_t kFirstFlush = 1024;
  explicit NewNoteFiles(GitBlobStream* keep, std::size_t flush_every = kFlushEvery);
  // Waits for the files still to be written (see finish()).
  ~NewNoteFiles();
  NewNoteFiles(const NewNoteFiles&) = delete;
  NewNoteFiles& operator=(const NewNoteFiles&) = delete;

  // Creates `path` (its folder exists) holding `bytes`, soon: the file is
  // there once finish() returns. A name taken meanwhile, or a folder that
  // cannot be opened, goes the atomic write's way (files.hpp). Fails with
  // the first failure of an earlier file, after which no file is begun;
  // on a failure no file is left at the path that failed.
  Status write(const std::filesystem::path& path, std::string_view bytes);

  // Names the files (vault-relative paths under `root`) the pass will
  // give, before the first: the writer looks each name up once while its
  // folder is still empty, so that creating it later needs no search of a
  // folder of tens of thousands of entries for it (the kernel then knows
  // the name is free). Only a hint: files not named here are written the
  // same, names never given cost nothing but the look-up. `rels` is read
  // by the writer when it starts: it outlives the first write.
  void expect(const std::filesystem::path& root, std::span<const std::string> rels);

  // Waits until every file given is written (or the first failure), puts
  // the written ones in the blob stream in the order given, and gives the
  // first failure. Later writes are made at once, on the calling thread.
  Status finish();

  // How often write-back was begun while files were written.
  std::size_t flushes() const { return flushes_; }

 private:
  struct Folder {
    std::string path;
    int fd = -1;
  };
  struct Job {
    std::string path;                      // the full path's text
    std::string_view bytes;                // in the stream's texts or in `own`
    std::optional<GitBlobStream::Kept> kept;
    std::string own;                       // the copy when the stream keeps none
    std::optional<GitFileStat> stat;       // set by the writer
    bool written = false;
  };
  // At most this many files wait while their bytes are copies of our own
  // (no stream keeps them), so that the copies stay few.
  static constexpr std::size_t kMostOwnCopiesWaiting = 256;

  int folder_fd(std::string_view folder);
  // Looks up each expected name in its folder (those that exist), once,
  // before the first file is created; the folders opened are kept.
  void look_up_expected();
  // Creates and writes one file: `stat` is its status after the write
  // when the fast way made it.
  Status write_now(const std::string& path, std::string_view bytes, std::optional<GitFileStat>& stat,
                   bool& fast);
  void run_writer();
  void run_flusher();
  // Puts the jobs the writer is through with in the blob stream, in order
  // (on the caller's thread, while the writer catches up).
  void hold_done(std::unique_lock<std::mutex>& hold);

  GitBlobStream* keep_;
  std::vector<Folder> folders_;  // the writer's only, once it runs
  std::string expected_root_;
  std::span<const std::string> expected_;  // the writer's only, once it runs

  std::mutex lock_;
  std::condition_variable changed_;
  // The jobs from the first not yet held on (the rest are let go of as
  // they are held: a new vault's hundreds of thousands would stand at
  // tens of MB at the end); references stay valid as jobs are added or
  // let go of. Job counts below count from the first job ever given.
  std::deque<Job> jobs_;
  std::size_t let_go_ = 0;  // jobs let go of, before jobs_.front()
  std::size_t given() const { return let_go_ + jobs_.size(); }
  Job& job_at(std::size_t i) { return jobs_[i - let_go_]; }
  std::size_t next_ = 0;  // the first job not yet taken by the writer
  std::size_t done_ = 0;  // jobs the writer is through with
  std::size_t held_ = 0;  // jobs put in the blob stream (or passed over)
  std::size_t flush_every_;
  std::size_t flush_step_;  // the files between this flush and the next
  std::size_t flush_due_ = static_cast<std::size_t>(-1);  // done_ at which the flusher wants waking
  std::size_t flushes_ = 0;
  bool flusher_wanted_;
  // Files written since the flusher last began their write-back.
  std::vector<std::string> to_write_back_;
  std::condition_variable flush_wake_;  // the flusher's own, woken only when it has work or is through
  // While finish() waits: done_ at which it wants waking to hold the next run.
  static constexpr std::size_t kHeldAtOnce = 512;
  std::size_t hold_due_ = static_cast<std::size_t>(-1);
  std::condition_variable hold_wake_;
  bool closing_ = false;
  std::optional<Error> failure_;
  std::thread writer_;
  std::thread flusher_;
  bool finished_ = false;
};

}  // namespace corvane
