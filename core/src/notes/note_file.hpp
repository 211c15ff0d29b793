#pragma once
// Writing note files: the frame of a note, the outcome of one write, and
// the shared field writers of the front-matter writers.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "notes/note_errors.hpp"
#include "result.hpp"
#include "yaml/yaml.hpp"

namespace corvane {

enum class NoteType { Person, Source, Research, Place, Family };
std::string_view note_type_word(NoteType type);

enum class NoteWriteStatus { Written, Unchanged };

// The outcome of writing one note, and the text of a rendered note.
using NoteWriteResult = std::expected<NoteWriteStatus, NoteWriteError>;
using NoteTextResult = std::expected<std::string, NoteWriteError>;

// Writes `text` to `path` only when the file does not already hold exactly
// these bytes; creates missing folders; goes through the atomic write.
NoteWriteResult write_note_if_changed(const std::filesystem::path& path, std::string_view text, bool skip_flush);
// The same for a note a writer rendered from its record: over a file that
// is there, the text is first laid over the file's own layout (its key
// order and comments, note_over_disk_layout), so that only what changed
// changes.
// `reads_as_written` tells whether a note reads as the record `text` was
// rendered from (see note_over_disk_layout).
NoteWriteResult write_note_keeping_layout(const std::filesystem::path& path, std::string_view text, bool skip_flush,
                                          const std::function<bool(std::string_view)>& reads_as_written = {});

// The atomic write of a note file over one that is there, keeping that
// file's mode bits: the new file has them from its creation on. A note
// that is not there yet gets the system's default mode.
Status write_note_file_keeping_mode(const std::filesystem::path& path, std::string_view bytes, bool skip_flush = false);

// "---\n" + yaml + "---\n\n" + body: the body without its leading blank lines
// and trailing white space (its first line keeps its indent) and, when not
// empty, followed by one "\n"; `empty_body` is used instead when it is empty.
std::string frame_note(std::string_view yaml_text, std::string_view body, std::string_view empty_body = {});

// Field writers shared by the front-matter writers.
void write_note_type_field(yaml::Emitter& e, NoteType type);
void write_float64_field(yaml::Emitter& e, std::string_view key, double value);
void write_source_text_field(yaml::Emitter& e, std::string_view value);

// Finishes an emitter whose root mapping is closed and checks the text;
// a failure is a Yaml error.
NoteTextResult finish_front_matter(yaml::Emitter& e);

}  // namespace corvane
