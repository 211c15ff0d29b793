/*
 * Copies a folder tree depth first, one directory level per call of copy_contents, with one set of
 * counts shared by all levels. Directories are created before their contents, and files are
 * streamed through a fixed buffer, so their size does not matter for memory. The first failure
 * travels up through every level as text, and the counts gathered so far are dropped with it.
 */
#include "vault/folder_copy.hpp"

#include <array>
#include <system_error>

#include <fmt/format.h>

#include "files.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

std::unexpected<std::string> failure(std::string_view what, const fs::path& p, std::string_view why) {
  return std::unexpected(fmt::format("{} {}: {}", what, display_path(p), why));
}

// A file that turned into something else between the listing and the open
// is skipped like the listing would have skipped it.
enum class FileCopy { Copied, NotRegular };

std::expected<FileCopy, std::string> copy_one_file(const fs::path& from, const fs::path& to) {
  auto reader = platform::FileReader::open(from);
  if (!reader) {
    // The reader is opened before the target file is created, so a skipped entry leaves no empty
    // file behind. The link-levels error is what an open that refuses links reports when the entry
    // has become one.
    if (reader.error() == platform::make_error_code(platform::FileReadRefusal::NotARegularFile) ||
        reader.error() == std::errc::too_many_symbolic_link_levels)
      return FileCopy::NotRegular;
    return failure("cannot read", from, reader.error().message());
  }
  auto writer = platform::NewFile::create(to);
  if (!writer) return std::unexpected(writer.error().message);
  std::array<char, 64 * 1024> buffer{};
  while (true) {
    auto got = reader->read_some(buffer.data(), buffer.size());
    if (!got) return failure("cannot read", from, got.error().message());
    // Zero bytes read marks the end of the file; an empty file therefore still gets created and
    // counted as copied.
    if (*got == 0) break;
    if (auto w = writer->write_all(std::string_view(buffer.data(), *got)); !w)
      return failure("cannot write", to, w.error().message);
  }
  writer->close();
  return FileCopy::Copied;
}

std::expected<void, std::string> copy_contents(const fs::path& source, const fs::path& target,
                                               FolderCopyCounts& counts) {
  std::error_code ec;
  fs::directory_iterator it(source, ec);
  if (ec) return failure("cannot list", source, ec.message());
  // When increment fails, the iterator becomes the end iterator and the loop stops as if the
  // folder were finished. Only the check of ec after the loop tells the two apart, so the
  // increment must stay the last step to touch ec.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path from = it->path();
    const fs::path to = target / from.filename();
    const fs::file_type type = platform::listed_type(*it, ec);
    if (ec) return failure("cannot read", from, ec.message());
    switch (type) {
      case fs::file_type::directory: {
        // create_directory returns false without an error when the folder is already there. That
        // is refused too, so a subfolder is never merged into an existing one, while the top
        // target may exist beforehand.
        if (!fs::create_directory(to, ec) || ec) return failure("cannot create", to, ec ? ec.message() : "it exists");
        ++counts.folders;
        if (auto r = copy_contents(from, to, counts); !r) return r;
        break;
      }
      case fs::file_type::regular: {
        auto r = copy_one_file(from, to);
        if (!r) return std::unexpected(std::move(r.error()));
        // A file that became a link after the listing is counted here under special_skipped, not
        // under links_skipped.
        if (*r == FileCopy::Copied) ++counts.files;
        else ++counts.special_skipped;
        break;
      }
      case fs::file_type::symlink: ++counts.links_skipped; break;
      default: ++counts.special_skipped; break;
    }
  }
  if (ec) return failure("cannot list", source, ec.message());
  return {};
}

}  // namespace

std::expected<FolderCopyCounts, std::string> copy_folder_recursive(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return failure("cannot create", target, ec.message());
  FolderCopyCounts counts;
  if (auto r = copy_contents(source, target, counts); !r) return std::unexpected(std::move(r.error()));
  return counts;
}

}  // namespace corvane
