#pragma once
// Writing a note over the file another editor shaped: the writer renders
// every key in its own order and knows nothing of comments, while a person
// may have put keys where they like and written comments beside them.
#include <functional>
#include <string>
#include <string_view>

namespace corvane {

// `rendered` (a whole note as a writer makes it) laid over the layout of
// `on_disk` (the note now in the file): the front matter's top-level keys
// keep the file's order, a key the writer adds goes after the key that
// precedes it in the writer's order, a key whose value reads the same
// (spelt otherwise, or through an alias) keeps its bytes (with its
// comments), a changed text that was a block scalar stays one, and
// whole-line comments stay where they stand, also inside a key whose value
// changed as long as they stay comments there. A body that reads the same
// as the rendered one keeps its bytes; the file's byte-order mark, opening
// and closing lines and line ends ("\r\n" too) stay. The result always
// reads as exactly the same YAML as `rendered`; a file without front matter
// gets `rendered` unchanged, and one whose front matter does not read gets
// the rendered front matter in its frame.
// Whether a whole note reads as the record the writer wrote: a kind's
// reader may read two texts alike (one it trims, say).
using NoteReadsAs = std::function<bool(std::string_view note)>;

// With `reads_as_written`, the file's lines of a top-level key whose value
// differs from the writer's as YAML keep their bytes when the note reads
// as the writer's with them: a text the reader trims, a word it does not
// know and takes as its default, a block it reads as the writer's word.
// Inside a key that did change, a line of the file that the writer's line
// of the same key stands in for stays where the note still reads so (a
// padded page of one citation while another citation changed).
std::string note_over_disk_layout(std::string_view on_disk, std::string_view rendered,
                                  const NoteReadsAs& reads_as_written = {});

}  // namespace corvane
