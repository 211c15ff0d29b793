#pragma once
// Why a note file could not be read, and why it could not be written: two
// types, so that a reader never reports a write error or the other way round.
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// "IO error: ..." or "YAML error: ...", the text both errors show.
inline std::string note_error_display(bool io, std::string_view message) {
  return (io ? "IO error: " : "YAML error: ") + std::string(message);
}

// Why a note file cannot be read: the file itself (Io) or its front matter
// (Yaml).
struct NoteReadError {
  enum class Kind : std::uint8_t { Io, Yaml };
  Kind kind = Kind::Io;
  std::string message;
  std::string display() const { return note_error_display(kind == Kind::Io, message); }
};

// Why a note file cannot be written: the file (Io) or the YAML writer (Yaml).
struct NoteWriteError {
  enum class Kind { Io, Yaml };
  Kind kind = Kind::Io;
  std::string message;
  std::string display() const { return note_error_display(kind == Kind::Io, message); }
};

}  // namespace corvane
