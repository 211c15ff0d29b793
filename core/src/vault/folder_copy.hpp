#pragma once
// Copying a folder picked by the user into a vault folder of the program.
// Only folders and regular files are copied: a link could bring any file
// of the computer (a key, another vault) into the copy and every later
// backup of it, and a FIFO or device would block the copy or feed it
// without end. Those entries are skipped and counted.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace corvane {

struct FolderCopyCounts {
  std::uint64_t files = 0;
  std::uint64_t folders = 0;
  std::uint64_t links_skipped = 0;
  std::uint64_t special_skipped = 0;  // FIFOs, sockets, devices
  bool operator==(const FolderCopyCounts&) const = default;
};

// Creates `target` with its parents and copies the contents of `source`
// into it, hidden folders (a git repository) included. Each file is opened
// without following a link and without waiting on a FIFO, and is created
// new in the target (never written through an existing entry). The first
// error ends the copy with the system's text; what was copied stays.
std::expected<FolderCopyCounts, std::string> copy_folder_recursive(const std::filesystem::path& source,
                                                                   const std::filesystem::path& target);

}  // namespace corvane
