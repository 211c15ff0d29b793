/*
 * Builds a tree's relationship index once and hands the same shared copy to later callers, until
 * the tree's address or the revision differs from the kept one.
 */
#include "gui/views/network/vault_index.hpp"

#include <mutex>

namespace corvane::ui {

std::shared_ptr<const RelationshipIndex> network_vault_index_of(const FamilyTree& tree, Revision revision) {
  static std::mutex lock;
  static const FamilyTree* kept_tree = nullptr;
  static Revision kept_revision = 0;
  static std::shared_ptr<const RelationshipIndex> kept;
  std::lock_guard guard(lock);
  // Revision 0 builds afresh and leaves the kept index untouched.
  if (revision == 0) return std::make_shared<const RelationshipIndex>(RelationshipIndex::build(tree));
  if (!kept || kept_tree != &tree || kept_revision != revision) {
    kept = std::make_shared<const RelationshipIndex>(RelationshipIndex::build(tree));
    kept_tree = &tree;
    kept_revision = revision;
  }
  return kept;
}

}  // namespace corvane::ui
