#pragma once
// The family section of the inspector: birth parents, the parents of each
// adoptive, step or foster family, full and half siblings, each union with
// its spouse, ordinal, kind, couple events and media, and the children.
// Every relative is a link; the section only reads the tree.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gui/detail_view/link.hpp"
#include "model/records.hpp"
#include "tk/button.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

struct RelativeLinkContext {
  const FamilyTree& tree;
  const PersonLinkMaker& link;
  const PersonLabels* labels = nullptr;
};

// The rows of the section, in order; empty when the person has no family.
std::vector<tk::Element> person_relations_section(const FamilyTree& tree, const Person& person,
                                                  const PersonLinkMaker& link, const std::filesystem::path& vault_root,
                                                  const PersonLabels* labels = nullptr);

// "label:" and the links with "·" between them; nothing for no ids.
void relation_group_row(const RelativeLinkContext& context, std::vector<tk::Element>& rows, std::string label,
                        const std::vector<std::string>& ids);

// The person's label (size 14) in the link style, sending the link message.
tk::Button person_link_button(const RelativeLinkContext& context, std::string_view id);

// The composed name of a person of the tree, else the id unchanged.
std::string person_label_in_tree(const FamilyTree& tree, std::string_view id);

// Birth year ascending (unknown years last), then id by bytes; stable.
void relative_order(const FamilyTree& tree, std::vector<std::string>& ids);

}  // namespace corvane::ui
