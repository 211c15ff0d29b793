#pragma once
// The walk over a vault's Markdown notes that history and the watcher use:
// files whose extension is exactly "md", at any depth, without descending
// into links or folders that begin with "." or are named "queries" or
// "graph". Sorted full paths; a failing walk is logged and what was found
// so far is returned.
#include <filesystem>
#include <vector>

namespace corvane {

std::vector<std::filesystem::path> list_vault_note_files(const std::filesystem::path& root);

}  // namespace corvane
