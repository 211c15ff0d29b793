#pragma once
// Identifiers whose note file names would collide (I1 and i1, or two ids
// the file-name rule makes equal) get fresh identifiers before anything is
// read, in a rewritten copy of the text.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// The lower-case form of the note stem of "@{id}@": two ids with one key
// would get note files whose names differ only in letter case, or not at all.
std::string id_stem_key(std::string_view id);

struct IdRenaming {
  // (old, new), ids without their at signs, in the order chosen.
  std::vector<std::pair<std::string, std::string>> renamed;
  // The text with every "@old@" replaced by "@new@"; none when nothing
  // was renamed (the caller's text is then read as it is).
  std::optional<std::string> text;
};

// The ids of the level-0 lines ("0 @id@ ..."), the earliest of each
// colliding group kept, the later ones renamed to "{id}_{n}" with the
// smallest n >= 2 that is neither an id of the file nor colliding. The
// replacement is one pass over the text; line breaks are never touched,
// so line numbers stay those of the caller's text.
IdRenaming rename_colliding_ids(std::string_view text);

// The ids (without their at signs) of the text's records of one kind, its
// "0 @id@ INDI" lines for "INDI", in the text's order: what the records'
// notes will be named by, read long before the conversion has its records
// (an id the conversion renames or drops is there as the file gives it).
std::vector<std::string_view> level0_record_ids(std::string_view text, std::string_view tag);

}  // namespace corvane
