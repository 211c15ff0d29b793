// The network keeps one relationship index per graph revision.
#include <gtest/gtest.h>

#include "gui/views/network/graph.hpp"
#include "gui/views/network/vault_index.hpp"
#include "views/tree/tree_fixture.hpp"

namespace corvane::ui {
namespace {

TEST(NetworkVaultIndex, KeptIndexServesOneRevisionAndIsBuiltAgainForTheNext) {
  testing::TreeBuilder b;
  b.person("@I1@");
  b.person("@I2@");
  b.family("@F1@", "@I1@", std::nullopt, {"@I2@"});
  // The tree stays the same through all the calls, so a differing result can come from the
  // revision number alone. The comparison tells one built index from another, not equal contents
  // from unequal ones.
  const auto first = network_vault_index_of(b.tree, 7);
  EXPECT_EQ(network_vault_index_of(b.tree, 7), first);
  EXPECT_NE(network_vault_index_of(b.tree, 8), first);
  // Revision 0 keeps nothing.
  EXPECT_NE(network_vault_index_of(b.tree, 0), network_vault_index_of(b.tree, 0));
  NetworkOptions options;
  options.depth = 1;
  // The kept index is a shortcut only: one step out from @I1@, it must yield the same graph as
  // reading the tree directly.
  EXPECT_EQ(build_network_graph(*network_vault_index_of(b.tree, 8), std::string_view("@I1@"), options),
            build_network_graph(b.tree, std::string_view("@I1@"), options));
}

}  // namespace
}  // namespace corvane::ui
