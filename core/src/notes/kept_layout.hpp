#pragma once
// Writing a note over the file another editor shaped: the writer renders
// every key in its own order and knows nothing of comments, while a person
// may have put keys where they like and written comments beside them.
#include <string>
#include <string_view>

namespace corvane {

// `rendered` (a whole note as a writer makes it) laid over the layout of
// `on_disk` (the note now in the file): the front matter's top-level keys
// keep the file's order, a key the writer adds goes after the key that
// precedes it in the writer's order, a key whose value reads the same
// keeps its bytes (with its comments), and whole-line comments stay where
// they stand, also inside a key whose value changed as long as they stay
// comments there. The body is the rendered one. The result always reads as
// exactly the same YAML as `rendered`; when no such layout is found (a file
// without a plain "---" block, CR line ends, YAML that does not read),
// `rendered` is given back unchanged.
std::string note_over_disk_layout(std::string_view on_disk, std::string_view rendered);

}  // namespace corvane
