#include "vault_tool_merge.hpp"

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "vault_tool_history.hpp"

#include "duplicates/person_merge.hpp"
#include "i18n/text_args.hpp"
#include "load/vault_load.hpp"
#include "model/labels.hpp"
#include "vault/rewrite.hpp"

namespace corvane::bench {
namespace {

// An id as typed: "@I12@" or "I12".
std::string person_id_in(const FamilyTree& tree, std::string id) {
  if (tree.persons.contains(id)) return id;
  std::string enclosed = fmt::format("@{}@", id);
  return tree.persons.contains(enclosed) ? enclosed : id;
}

}  // namespace

int merge_duplicate_command(const std::filesystem::path& vault, std::string keep, std::string drop) {
  // Taken before the vault is read and held to the end of the pass: the
  // persons merged are those of the vault as another pass leaves it.
  auto held = PassLock::take(vault, std::chrono::minutes(10));
  if (!held) {
    fmt::print(stderr, "{}\n", held.error().message);
    return 1;
  }
  auto tree = read_family_tree(vault);
  if (!tree) {
    fmt::print(stderr, "{}\n", tree.error().display());
    return 1;
  }
  keep = person_id_in(*tree, std::move(keep));
  drop = person_id_in(*tree, std::move(drop));
  // The labels name the two persons as they were before the merge.
  const std::string keep_label = person_label_or_id(*tree, keep);
  const std::string drop_label = person_label_or_id(*tree, drop);
  if (!merge_duplicate_pair(*tree, keep, drop)) {
    fmt::print(stderr, "{} and {} are not two persons of the vault\n", keep, drop);
    return 1;
  }
  std::string message =
      lookup_text_with_args("history.commit_merge_duplicate", {{"drop", drop_label}, {"keep", keep_label}});
  RewriteRequest request;
  request.snapshot_message = lookup_text_with_args("history.commit_before", {{"label", message}});
  request.commit_message = message;
  request.vault_root = vault;
  // Merge mode: the notes of the persons that stay are rewritten in place,
  // the dropped person's note goes into the safety net, and research notes
  // keep their links.
  request.mode = RewriteMode::Merge;
  request.pass_lock = &*held;
  auto outcome = rewrite_vault(*tree, std::nullopt, request, {});
  if (!outcome) {
    fmt::print(stderr, "{}\n", outcome.error().message);
    return 1;
  }
  fmt::print("{}\n", message);
  if (outcome->history_error) {
    print_history_warning(*outcome->history_error);
    return 3;
  }
  return 0;
}

}  // namespace corvane::bench
