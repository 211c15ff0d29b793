#pragma once
// Why a note file could not be read, and why it could not be written: two
// types, so that a reader never reports a write error or the other way round.
#include <cstdint>
#include <string>

namespace corvane {

// Why a note file cannot be read: the file itself (Io) or its front matter
// (Yaml).
struct NoteReadError {
  enum class Kind : std::uint8_t { Io, Yaml };
  Kind kind = Kind::Io;
  std::string message;
  // "IO error: ..." or "YAML error: ..."
  std::string display() const { return (kind == Kind::Io ? "IO error: " : "YAML error: ") + message; }
};

// Why a note file cannot be written: the file (Io) or the YAML writer (Yaml).
struct NoteWriteError {
  enum class Kind { Io, Yaml };
  Kind kind = Kind::Io;
  std::string message;
  // "IO error: ..." or "YAML error: ..."
  std::string display() const { return (kind == Kind::Io ? "IO error: " : "YAML error: ") + message; }
};

}  // namespace corvane
