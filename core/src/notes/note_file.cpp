#include "notes/note_file.hpp"

#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "notes/kept_layout.hpp"
#include "text.hpp"
#include "files.hpp"
#include "platform/file_ops.hpp"

namespace corvane {

namespace fs = std::filesystem;

std::string_view note_type_word(NoteType type) {
  switch (type) {
    case NoteType::Person: return "person";
    case NoteType::Source: return "source";
    case NoteType::Research: return "research";
    case NoteType::Place: return "place";
    case NoteType::Family: return "family";
  }
  return "person";
}

namespace {

std::optional<std::string> read_whole_file(const fs::path& path) {
  auto data = platform::read_file_bytes(path);
  if (!data) return std::nullopt;
  return std::move(*data);
}

NoteWriteResult write_changed_note(const fs::path& path, std::string_view text, bool skip_flush) {
  // A note the user made read-only stays as it is: the atomic write would
  // put a new, writable file in its place. The bits are read, not the
  // access the system would grant, since that says yes to an administrator.
  std::error_code mode_ec;
  const fs::file_status status = fs::symlink_status(path, mode_ec);
  if (!mode_ec && fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
    return std::unexpected(NoteWriteError{
        NoteWriteError::Kind::Io,
        fmt::format("cannot write {}: {}", path.string(), std::make_error_code(std::errc::permission_denied).message())});
  if (path.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected(NoteWriteError{NoteWriteError::Kind::Io, ec.message()});
  }
  if (auto written = write_note_file_keeping_mode(path, text, skip_flush); !written) {
    return std::unexpected(NoteWriteError{NoteWriteError::Kind::Io, written.error().message});
  }
  return {NoteWriteStatus::Written};
}

}  // namespace

Status write_note_file_keeping_mode(const fs::path& path, std::string_view bytes, bool skip_flush) {
  std::error_code ec;
  const fs::file_status before = fs::symlink_status(path, ec);
  // A note its owner closed to others (0600) or opened to a group stays so,
  // and its new bytes are never readable by more than the old ones were.
  std::optional<fs::perms> mode;
  if (!ec && fs::is_regular_file(before)) mode = before.permissions() & fs::perms::mask;
  return write_file_atomically(path, bytes, skip_flush ? AtomicWriteMode::Unflushed : AtomicWriteMode::Flushed, {},
                               mode);
}

NoteWriteResult write_note_if_changed(const fs::path& path, std::string_view text, bool skip_flush) {
  if (auto current = read_whole_file(path); current && *current == text) {
    return {NoteWriteStatus::Unchanged};
  }
  return write_changed_note(path, text, skip_flush);
}

NoteWriteResult write_note_keeping_layout(const fs::path& path, std::string_view text, bool skip_flush,
                                          const std::function<bool(std::string_view)>& reads_as_written) {
  const std::optional<std::string> current = read_whole_file(path);
  if (!current) return write_changed_note(path, text, skip_flush);
  if (*current == text) return {NoteWriteStatus::Unchanged};
  const std::string laid = note_over_disk_layout(*current, text, reads_as_written);
  if (laid == *current) return {NoteWriteStatus::Unchanged};
  return write_changed_note(path, laid, skip_flush);
}

std::string frame_note(std::string_view yaml_text, std::string_view body, std::string_view empty_body) {
  std::string out;
  out.reserve(yaml_text.size() + body.size() + 16);
  out += "---\n";
  out += yaml_text;
  out += "---\n\n";
  // Blank lines before the body and white space after it go; the first
  // line keeps its indent (an indented line opens a code block).
  std::string_view trimmed = text::trim_end(body);
  while (!trimmed.empty()) {
    const std::size_t nl = trimmed.find('\n');
    if (nl == std::string_view::npos || !text::trim(trimmed.substr(0, nl)).empty()) break;
    trimmed.remove_prefix(nl + 1);
  }
  if (!trimmed.empty()) {
    out += trimmed;
    out += '\n';
  } else {
    out += empty_body;
  }
  return out;
}

void write_note_type_field(yaml::Emitter& e, NoteType type) {
  e.text("type");
  e.text(note_type_word(type));
}

void write_float64_field(yaml::Emitter& e, std::string_view key, double value) {
  e.text(key);
  e.float64(value);
}

void write_source_text_field(yaml::Emitter& e, std::string_view value) {
  e.text("source");
  e.text(value);
}

NoteTextResult finish_front_matter(yaml::Emitter& e) {
  auto out = e.finish();
  if (!out) return std::unexpected(NoteWriteError{NoteWriteError::Kind::Yaml, std::move(out.error().message)});
  if (!text::is_valid_utf8(*out)) {
    return std::unexpected(NoteWriteError{NoteWriteError::Kind::Yaml, "the front matter is not valid UTF-8"});
  }
  return std::move(*out);
}

}  // namespace corvane
