#pragma once
// The layout of a note file: a YAML front-matter block between two lines of
// three dashes, then the Markdown body; and the note's kind from `type`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yaml/yaml.hpp"
#include "model/records.hpp"
#include "result.hpp"

namespace corvane {

// The front-matter block as a view into `note` (no copy). One leading
// byte-order mark is skipped first, so notes saved by other editors keep
// their front matter.
std::optional<std::string_view> split_front_matter(std::string_view note);
// The block as YAML text: with the line break before the closing line,
// which ends the block's last line. A block text at the end of the block
// ("|", "|+") reads with its last line break and its blank lines only so.
// A view into `note`.
std::optional<std::string_view> front_matter_yaml(std::string_view note);
// The same for a block split_front_matter gave.
std::string_view front_matter_yaml_of_block(std::string_view note, std::string_view block);
// The note from just after its opening "---" line (the BOM and leading
// blanks passed over as split_front_matter does), for a reader that finds
// the block's end as it reads it: the block split_front_matter gives starts
// there. Absent when the note has no opening line.
std::optional<std::string_view> text_after_opening_line(std::string_view note);
// The body after the block: trimmed, "\r\n" turned into "\n"; absent when
// empty or when the note has no block.
std::optional<std::string> note_body_after_front_matter(std::string_view note);
// The same for a note whose block split_front_matter gave, without finding
// the block again.
std::optional<std::string> note_body_after_block(std::string_view note, std::string_view block);

NoteKind note_kind_from_type(std::string_view type);
// The `type` word of a kind ("person", ...); empty for Other.
std::string_view note_kind_word(NoteKind kind);

// Why split_front_matter finds no block in `note`: a readable reason, and
// the 1-based line of the note at fault when there is one.
struct FrontMatterFault {
  std::string reason;
  std::optional<std::uint64_t> line;
};
FrontMatterFault front_matter_fault(std::string_view note);
// The kind of a whole note text; `Other` for every failure.
NoteKind read_type_hint(std::string_view note);

// `TypeHint`: the `type` key of a block, read through the YAML reader.
struct TypeHint {
  std::string type;
};
Result<TypeHint> read_type_hint_block(std::string_view block);
// The same from the block's document, already read.
Result<TypeHint> read_type_hint_document(const yaml::Document& document);

// Line-based reading for notes whose YAML may be broken.
std::optional<std::string> front_matter_block_lenient(std::string_view note);
// The same block as a view into the note (line ends as written), for the
// hot paths that only look up a key in it.
std::optional<std::string_view> front_matter_view_lenient(std::string_view note);
std::optional<std::string> front_matter_line_value(std::string_view block, std::string_view key);
// The value of `key`, else that of `fallback_key`, in one pass.
std::optional<std::string> front_matter_line_value(std::string_view block, std::string_view key,
                                                   std::string_view fallback_key);
// front_matter_line_value(*front_matter_view_lenient(note), key, fallback_key)
// in one pass over the note: `block` tells whether the note has that front
// matter at all.
struct LenientLineValue {
  bool block = false;
  std::optional<std::string> value;
};
LenientLineValue front_matter_line_value_lenient(std::string_view note, std::string_view key,
                                                std::string_view fallback_key);

}  // namespace corvane
