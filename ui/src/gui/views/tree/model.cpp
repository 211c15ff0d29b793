/*
 * Turns a family graph, a focus person and the chosen options into a finished tree model in
 * pixels. build_tree_model limits the depth, refuses a focus with too many descendants, has
 * layout_tree place the family, and then lets relations_pass add what the family layout does not
 * cover. That second step reads the placed cards, adds cards for related persons beside them,
 * draws a line per relation and moves everything if a new card went past the top or left margin.
 * It must run after the layout, since it works from card positions. One descendant counter, when
 * there is one, serves both steps, so all cards are counted alike.
 */
#include "gui/views/tree/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "i18n/relation_kinds.hpp"

namespace corvane::ui {

namespace {

// A card still to be added: `other` will be placed relative to `anchor`, which already has a
// place. The pointers reach into the graph and into the focus card's id in model.cards, so neither
// may change while candidates are in use.
struct RelationCandidate {
  const std::string* anchor;
  const std::string* other;
  const std::string* kind;
  RelationPlacement placement;
  // Where it was gathered: the note holder's id, then the relation's place
  // in its list; equal candidates are handled in this order.
  const std::string* holder;
  std::size_t position;
};

// Holds copies, not pointers, because the two ends are swapped later to make the direction of a
// relation irrelevant.
struct RelationEdge {
  std::string first;
  std::string second;
  std::string kind;
  auto key() const { return std::tie(first, second, kind); }
};

// Says where a relation's target stands as seen from its holder. An unknown kind counts as Same,
// so it is still shown, beside the anchor.
RelationPlacement placement_of(const std::string& kind) {
  auto entry = find_relation_kind(kind);
  return entry ? entry->placement : RelationPlacement::Same;
}

RelationPlacement reversed(RelationPlacement p) {
  if (p == RelationPlacement::Above) return RelationPlacement::Below;
  if (p == RelationPlacement::Below) return RelationPlacement::Above;
  return p;
}

void relations_pass(const FamilyTree& tree, TreeModel& model, DescendantCounter* counter,
                    const TreeGraphIndex* index, const TreeCardTemplates* templates) {
  const std::vector<std::string>* holders = index ? &index->relation_holders() : nullptr;
  const float W = model.card_width, H = model.card_height;
  // Keeps one place per person: emplace ignores a repeated id, so lines and anchors use the first
  // card. Added cards are entered here too.
  std::unordered_map<std::string, TreePoint> positions;
  positions.reserve(model.cards.size() * 2);
  for (const TreeCard& card : model.cards) positions.emplace(card.id, TreePoint{card.x, card.y});
  const std::string* focus = nullptr;
  for (const TreeCard& card : model.cards)
    if (card.is_focus) {
      focus = &card.id;
      break;
    }

  // Only persons holding relations can add anything; candidates and edges
  // are put in order afterwards, so the map's own order does not show.
  std::vector<RelationEdge> edges;
  std::vector<RelationCandidate> candidates;
  // Sorts each relation into a line between two shown persons, a card to add, or nothing. A holder
  // outside the tree is brought in only if it points at the focus; a target outside it only if the
  // graph holds that person.
  auto gather = [&](const std::string& id, const Person& person) {
    const bool in_tree = positions.contains(id);
    for (std::size_t i = 0; i < person.relations.size(); ++i) {
      const Relation& r = person.relations[i];
      const bool target_shown = positions.contains(r.target);
      if (target_shown && in_tree) {
        edges.push_back(RelationEdge{id, r.target, r.kind});
      } else if (target_shown && focus && r.target == *focus) {
        // The placement is told from the holder's side, but here the target is the fixed card. If
        // the focus is to be Above the holder, the holder has to go Below the focus.
        candidates.push_back({focus, &id, &r.kind, reversed(placement_of(r.kind)), &id, i});
      } else if (!target_shown && in_tree) {
        if (auto target = tree.persons.find(r.target); target != tree.persons.end())
          candidates.push_back({&id, &target->first, &r.kind, placement_of(r.kind), &id, i});
      }
    }
  };
  if (holders) {
    for (const std::string& id : *holders)
      if (auto p = tree.persons.find(id); p != tree.persons.end()) gather(p->first, p->second);
  } else {
    for (const auto& [id, person] : tree.persons)
      if (!person.relations.empty()) gather(id, person);
  }
  // The order decides who gets the nearest free place and which anchor a person related to several
  // cards is put beside, so it must not depend on the hash map.
  std::sort(candidates.begin(), candidates.end(), [](const RelationCandidate& a, const RelationCandidate& b) {
    return std::tie(*a.anchor, *a.other, *a.kind, *a.holder, a.position) <
           std::tie(*b.anchor, *b.other, *b.kind, *b.holder, b.position);
  });

  // Two cards overlap only if they are closer than a card in both directions; cards that just
  // touch count as free.
  auto free_at = [&](TreePoint c) {
    for (const auto& [id, p] : positions)
      if (std::fabs(c.x - p.x) < W && std::fabs(c.y - p.y) < H) return false;
    return true;
  };
  std::vector<TreeCard> added;
  for (const RelationCandidate& cand : candidates) {
    // An earlier candidate has already brought this person in, so a second relation adds a line
    // and no second card.
    if (positions.contains(*cand.other)) {
      edges.push_back(RelationEdge{*cand.anchor, *cand.other, *cand.kind});
      continue;
    }
    auto anchor = positions.find(*cand.anchor);
    if (anchor == positions.end()) continue;
    const float sign = cand.placement == RelationPlacement::Above   ? -1.0f
                       : cand.placement == RelationPlacement::Below ? 1.0f
                                                                    : 0.0f;
    TreePoint base = anchor->second, step;
    if (!model.horizontal) {
      base.y += sign * (H + 76);
      step = TreePoint{W + 40, 0};
    } else {
      base.x += sign * (W + 76);
      step = TreePoint{0, H + 40};
    }
    TreePoint chosen = base;
    // Tries base, then one step forward, one back, two forward and so on, up to 63 steps. Same
    // starts at 1 because its base is the anchor's own corner. With W 196 upright, the tries lie
    // 0, +236, -236, +472 from base. If none is free, base is kept.
    for (int k = cand.placement == RelationPlacement::Same ? 1 : 0; k <= 63; ++k) {
      const auto fk = static_cast<float>(k);
      const TreePoint plus{base.x + fk * step.x, base.y + fk * step.y};
      if (free_at(plus)) {
        chosen = plus;
        break;
      }
      if (k > 0) {
        const TreePoint minus{base.x - fk * step.x, base.y - fk * step.y};
        if (free_at(minus)) {
          chosen = minus;
          break;
        }
      }
    }
    TreeCard card;
    if (const auto k = templates ? index->index_of(*cand.other) : std::nullopt) {
      // Copied, since the reference holds only until the next call; the template has no position
      // or count, so these are filled in here.
      card = templates->at(*k);
      card.x = chosen.x;
      card.y = chosen.y;
      card.spouse_groups = 0;  // as build_tree_card leaves it
      if (counter) card.descendants = counter->count(*cand.other);
    } else {
      card = build_tree_card(tree, *cand.other, chosen.x, chosen.y, false, counter);
    }
    card.via_relation = true;
    // Kept apart until the end: growing model.cards now could move the id that `focus` and some
    // anchors point to.
    added.push_back(std::move(card));
    positions.emplace(*cand.other, chosen);
    edges.push_back(RelationEdge{*cand.anchor, *cand.other, *cand.kind});
  }

  // With the ends in a fixed order, the same relation noted by both persons becomes one edge, and
  // all kinds between one pair end up side by side.
  for (RelationEdge& e : edges)
    if (e.second < e.first) std::swap(e.first, e.second);
  std::stable_sort(edges.begin(), edges.end(), [](const RelationEdge& a, const RelationEdge& b) { return a.key() < b.key(); });
  edges.erase(std::unique(edges.begin(), edges.end(), [](const RelationEdge& a, const RelationEdge& b) { return a.key() == b.key(); }),
              edges.end());

  std::vector<RelationLine> lines;
  const RelationEdge* last = nullptr;
  for (const RelationEdge& e : edges) {
    auto a = positions.find(e.first), b = positions.find(e.second);
    if (a == positions.end() || b == positions.end()) continue;
    const TreePoint c1{a->second.x + W / 2, a->second.y + H / 2};
    const TreePoint c2{b->second.x + W / 2, b->second.y + H / 2};
    const float dx = c2.x - c1.x, dy = c2.y - c1.y;
    RelationLine line;
    line.kind = e.kind;
    if (dx == 0 && dy == 0) {
      line.from = c1;
      line.to = c2;
    } else {
      constexpr float inf = std::numeric_limits<float>::infinity();
      // The share of the way between centres at which the line leaves the card. For W 196, dx 236
      // and dy 0 it is 98 / 236, so the line runs from one card's right edge to the other's left
      // edge. Infinity rules out a side the line never crosses.
      const float t = std::min(dx == 0 ? inf : (W / 2) / std::fabs(dx), dy == 0 ? inf : (H / 2) / std::fabs(dy));
      line.from = TreePoint{c1.x + dx * t, c1.y + dy * t};
      line.to = TreePoint{c2.x - dx * t, c2.y - dy * t};
    }
    // The edges are sorted, so the lines of one pair are consecutive.
    if (last && last->first == e.first && last->second == e.second) line.index = lines.back().index + 1;
    last = &e;
    lines.push_back(std::move(line));
  }
  // Stored before the shift below, which has to move the lines along with the cards.
  model.relation_lines = std::move(lines);

  if (added.empty()) return;
  for (TreeCard& card : added) model.cards.push_back(std::move(card));
  float min_x = model.cards.front().x, min_y = model.cards.front().y;
  for (const TreeCard& c : model.cards) {
    min_x = std::min(min_x, c.x);
    min_y = std::min(min_y, c.y);
  }
  // Moves right and down only: a leftmost card at -30 gives 54, one at 40 gives 0.
  const float sx = std::max(24 - min_x, 0.0f), sy = std::max(24 - min_y, 0.0f);
  if (sx > 0 || sy > 0) {
    auto move = [&](TreePoint& p) {
      p.x += sx;
      p.y += sy;
    };
    for (TreeCard& c : model.cards) {
      c.x += sx;
      c.y += sy;
    }
    for (TreeLink& l : model.links) {
      for (TreeLinkChild& c : l.children) {
        c.x += sx;
        c.y += sy;
      }
      l.parent_x += sx;
      l.parent_y += sy;
      // The bus is a single coordinate, an x in a horizontal tree and a y otherwise, so it takes
      // just one of the two shifts.
      l.bus += model.horizontal ? sx : sy;
    }
    for (CoupleConnector& c : model.connectors) {
      for (TreePoint& p : c.points) move(p);
      move(c.start);
      move(c.end);
      if (c.has_label) {
        c.label_x += sx;
        c.label_y += sy;
      }
    }
    for (RelationLine& r : model.relation_lines) {
      move(r.from);
      move(r.to);
    }
  }
  set_tree_extent(model);
}

}  // namespace

TreeModel build_tree_model(const FamilyTree& tree, const std::optional<std::string>& focus,
                           const TreeOptions& options, const TreeGraphIndex* index,
                           const TreeCardTemplates* templates) {
  if (!focus) return TreeModel{};
  if (!index) templates = nullptr;  // made over another index
  const std::int32_t d = std::clamp(options.depth, 0, 12);
  const std::int32_t up = options.view == TreeView::Descendants ? 0 : d;
  const std::int32_t down = options.view == TreeView::Ancestors ? 0 : d;

  std::optional<TreeGraphIndex> own_index;
  std::optional<DescendantCounter> counter;
  if (options.marker == TreeMarker::Descendants) {
    // From here the layout reads this index too. It is declared before the counter, which points
    // to it, and so outlives it.
    if (!index) index = &own_index.emplace(TreeGraphIndex::build(tree));
    counter.emplace(*index);
  }
  // Checked before the costly layout. The count covers all generations, whatever the depth, so a
  // huge family is refused even at depth 1; a count equal to the limit still passes.
  if (options.view != TreeView::Ancestors && d > 0) {
    // A kept index counts on dense numbers even when the cards show no counts.
    std::uint64_t n = 0;
    if (counter) n = counter->count(*focus);
    else if (index) n = DescendantCounter(*index).count(*focus);
    else n = count_descendants(tree, *focus);
    if (n > kTreeMaxDescendants) {
      TreeModel empty;
      empty.too_large = true;
      return empty;
    }
  }
  const float width = options.portraits ? 196.0f : 150.0f;
  // Each extra text line adds 14: 48 with none, 62 with one, 76 with both.
  const float height = 48.0f + 14.0f * static_cast<float>(int(options.occupation) + int(options.birthplace));
  TreeModel model = layout_tree(tree, *focus, up, down, options.horizontal, width, height, options.show_all_spouses,
                                options.chosen_families, counter ? &*counter : nullptr, index, templates);
  if (options.show_relations && !model.cards.empty())
    relations_pass(tree, model, counter ? &*counter : nullptr, index, templates);
  return model;
}

// Settings missing from the config get the defaults given here; depth, view and chosen families
// are not read from it and stay as TreeOptions sets them.
TreeOptions tree_options_from_config(const AppConfig& config) {
  TreeOptions o;
  o.horizontal = config.tree_horizontal.value_or(false);
  o.portraits = config.tree_portraits.value_or(true);
  o.occupation = config.tree_occupation.value_or(false);
  o.birthplace = config.tree_birthplace.value_or(false);
  o.show_all_spouses = config.tree_show_all_spouses.value_or(false);
  o.dim_dead_ends = config.tree_dim_dead_ends.value_or(true);
  o.show_relations = config.tree_show_relations.value_or(true);
  o.relation_colors = config.tree_relation_colors.value_or(true);
  o.relation_labels = config.tree_relation_labels.value_or(true);
  o.marker = config.tree_marker;
  return o;
}

}  // namespace corvane::ui
