#pragma once
// Zip archives written entry by entry for tests of the archive readers:
// hostile names, links and sizes that the program's own writers never make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace corvane::testing {

// Entries stored uncompressed (so a test can rewrite their declared sizes):
// name, bytes, and whether the entry claims to be a symbolic link.
inline void make_zip(const std::filesystem::path& path,
                     const std::vector<std::tuple<std::string, std::string, bool>>& items) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const auto& [name, data, link] : items) {
    zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
    zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(idx, 0);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    if (link)
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  ASSERT_EQ(zip_close(za), 0);
}

// The same archive's bytes, as a download holds them; written through a
// scratch file in `dir`, which is removed again.
inline std::string make_zip_bytes(const std::filesystem::path& dir,
                                  const std::vector<std::tuple<std::string, std::string, bool>>& items) {
  const std::filesystem::path file = dir / "zip-bytes.zip";
  make_zip(file, items);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(file);
  return bytes;
}

// Deflated entries (the stored ones of make_zip_bytes cannot make a bomb).
inline std::string deflated_zip_bytes(const std::filesystem::path& dir, const std::vector<std::pair<std::string, std::string>>& items) {
  const std::filesystem::path file = dir / "deflated.zip";
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(za, nullptr);
  for (const auto& [name, data] : items)
    EXPECT_GE(zip_file_add(za, name.c_str(), zip_source_buffer(za, data.data(), data.size(), 0), ZIP_FL_ENC_UTF_8), 0);
  EXPECT_EQ(zip_close(za), 0);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(file);
  return bytes;
}

// Rewrites the uncompressed size of every entry, in the local and the
// central headers, to `size`.
inline std::string with_declared_size(std::string bytes, std::uint32_t size) {
  auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  };
  for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) put(at + 22);
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) put(at + 24);
  return bytes;
}

}  // namespace corvane::testing
