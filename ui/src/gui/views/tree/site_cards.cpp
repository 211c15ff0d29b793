#include "gui/views/tree/site_cards.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "gui/views/tree/card.hpp"
#include "gui/views/tree/layout.hpp"

namespace corvane::ui {

namespace {

struct SiteTree;

// What one export prepares for all of its trees: the graph's index, each
// person's card and each card's SVG with its numbers left out, and the
// laid-out trees its pages have let go of, to be laid out again.
struct Bound {
  TreeGraphIndex index;
  TreeCardTemplates templates;
  TreeCardPieces pieces;
  // A tree laid out again into what another tree left keeps its vectors'
  // room: once warm, a page's tree allocates next to nothing. Each thread
  // keeps the trees it let go of in a slot of its own, takes them back
  // first (their memory is still in that core's cache) and shares no
  // lock or cache line with the other threads for it: a page's tree is
  // taken and let go of once per page. Threads past the slots, and trees
  // a thread has none of, go through the shared list.
  struct alignas(64) Slot {
    std::vector<std::unique_ptr<SiteTree>> trees;
  };
  static constexpr std::uint32_t kSlots = 8;
  // Tells this export from any other, even one made where it was.
  const std::uint64_t serial = next_serial();
  mutable std::array<Slot, kSlots> slots;
  mutable std::atomic<std::uint32_t> slots_given{0};
  mutable std::mutex spares_mutex;
  mutable std::vector<std::unique_ptr<SiteTree>> spares;

  static std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  // The calling thread's slot, or none past the slots. A thread keeps its
  // slot while it serves this export; coming back from another export it
  // is given a new one, so no two threads ever share a slot.
  Slot* slot_of_this_thread() const {
    thread_local std::uint64_t served = 0;
    thread_local std::uint32_t slot = 0;
    if (served != serial) {
      served = serial;
      slot = slots_given.fetch_add(1, std::memory_order_relaxed);
    }
    return slot < kSlots ? &slots[slot] : nullptr;
  }
};

// A laid-out mini-tree as the provider hands it back to itself: the model
// and, when bound, its lean cards and the export's kept cards.
struct SiteTree {
  LeanTreeLayout laid;
  std::shared_ptr<const Bound> bound;
};

// The id of the i-th card of a laid-out tree: a bound tree's cards by
// their numbers, its whole cards (the focus first, persons the graph
// lacks) in the model between them.
std::string_view site_card_id(const void* source, std::size_t i) {
  const auto& site = *static_cast<const SiteTree*>(source);
  const std::vector<std::uint32_t>& keys = site.laid.cards.keys;
  if (keys.empty()) return site.laid.model.cards[i].id;
  if (const std::uint32_t key = keys[i]; key != kNoTreeCardKey) return site.bound->index.id_at(key);
  const auto whole_before = std::count(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i), kNoTreeCardKey);
  return site.laid.model.cards[static_cast<std::size_t>(whole_before)].id;
}

// The blocks of the laid-out trees' share counts, kept by the thread that
// let them go for its next trees: a page's tree is taken and let go of
// once per page, and its count is then not allocated and freed each time.
// Only single blocks of the one count type are kept, a few per thread.
template <class T>
struct KeptCountAllocator {
  using value_type = T;
  KeptCountAllocator() = default;
  template <class U>
  KeptCountAllocator(const KeptCountAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (std::vector<void*>& kept = spares().blocks; n == 1 && !kept.empty()) {
      void* block = kept.back();
      kept.pop_back();
      return static_cast<T*>(block);
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept {
    if (std::vector<void*>& kept = spares().blocks; n == 1 && kept.size() < kMost) {
      try {
        kept.push_back(block);
        return;
      } catch (...) {
        // No room to keep it: it goes.
      }
    }
    ::operator delete(block);
  }
  template <class U>
  bool operator==(const KeptCountAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static constexpr std::size_t kMost = 16;
  struct Spares {
    std::vector<void*> blocks;
    ~Spares() {
      for (void* block : blocks) ::operator delete(block);
    }
  };
  static Spares& spares() {
    thread_local Spares kept;
    return kept;
  }
};

// A bound export's spare tree, or a new one; given back to the export's
// spares when the page lets go of it. A spare holds no share of the
// export, so the export's cards go when its last tree does.
std::shared_ptr<SiteTree> kept_site_tree(std::shared_ptr<const Bound> bound) {
  std::unique_ptr<SiteTree> tree;
  if (Bound::Slot* slot = bound->slot_of_this_thread(); slot && !slot->trees.empty()) {
    tree = std::move(slot->trees.back());
    slot->trees.pop_back();
  } else {
    std::lock_guard lock(bound->spares_mutex);
    if (!bound->spares.empty()) {
      tree = std::move(bound->spares.back());
      bound->spares.pop_back();
    }
  }
  if (!tree) tree = std::make_unique<SiteTree>();
  tree->bound = std::move(bound);
  return std::shared_ptr<SiteTree>(tree.release(), [](SiteTree* done) {
    std::unique_ptr<SiteTree> owned(done);
    const std::shared_ptr<const Bound> bound = std::move(owned->bound);
    try {
      if (Bound::Slot* slot = bound->slot_of_this_thread()) {
        slot->trees.push_back(std::move(owned));
      } else {
        std::lock_guard lock(bound->spares_mutex);
        bound->spares.push_back(std::move(owned));
      }
    } catch (...) {
      // No room to keep it: it goes.
    }
  }, KeptCountAllocator<SiteTree>{});
}

SiteTreeLayout site_tree_layout(const FamilyTree& tree, const std::string& focus, std::int32_t generations,
                                std::shared_ptr<const Bound> bound) {
  static const ChosenFamilies kNone;
  std::shared_ptr<SiteTree> site;
  // No descendant counts: the site draws no markers, and the mini-trees
  // of early ancestors would each walk whole lines of descendants.
  // Bound, only the focus and persons the graph lacks get cards made: the
  // writer draws the others from the export's kept cards.
  if (bound) {
    site = kept_site_tree(std::move(bound));
    layout_lean_tree(site->laid, tree, focus, generations, generations, false, 150.0f, 48.0f, site->bound->index,
                     site->bound->templates);
  } else {
    site = std::make_shared<SiteTree>();
    site->laid.model = layout_tree(tree, focus, generations, generations, false, 150.0f, 48.0f, false, kNone);
  }
  SiteTreeLayout layout;
  // The ids are read where the layout keeps them, not copied per tree.
  const LeanTreeLayout& laid = site->laid;
  const std::size_t count = laid.cards.keys.empty() ? laid.model.cards.size() : laid.cards.keys.size();
  layout.card_person_ids = SiteTreeCardIds(count, site.get(), &site_card_id);
  layout.detail = std::move(site);
  return layout;
}

// The image of a laid-out tree; a bound one's cards from the export's kept
// cards, with `kept_links` their links too (link_of giving the same).
void append_site_tree(std::string& out, const SiteTreeLayout& layout, const TreeCardLinkOf& link_of,
                      bool kept_links = false) {
  const auto* site = static_cast<const SiteTree*>(layout.detail.get());
  if (!site) return append_linked_tree_card_svg(out, TreeModel{}, link_of, true, true);
  if (!site->bound) return append_linked_tree_card_svg(out, site->laid.model, link_of, true, true);
  append_linked_tree_card_svg(out, site->laid.model, link_of, true, true, &site->bound->pieces, &site->laid.cards,
                              kept_links);
}

// Made in place: the pieces point at the index and the templates.
std::shared_ptr<const Bound> bound_to(const FamilyTree& tree, const TreeCardLinkOf* page_link) {
  auto made = std::make_shared<Bound>();
  // The site's trees count no descendants: no counter walks the index.
  made->index = TreeGraphIndex::build_uncounted(tree);
  made->templates = TreeCardTemplates::build_drawn(tree, made->index);
  made->pieces = TreeCardPieces::build(made->templates, made->index);
  if (page_link) made->pieces.keep_links(*page_link);
  return made;
}

}  // namespace

std::shared_ptr<const SiteTreeCards> site_tree_cards() {
  auto cards = std::make_shared<SiteTreeCards>();
  cards->lay_out = [](const FamilyTree& tree, const std::string& focus, std::int32_t generations) {
    return site_tree_layout(tree, focus, generations, nullptr);
  };
  // One index, one set of cards and their SVG per export: a site lays out
  // a tree on nearly every page, and each person's card shows on several.
  cards->bind = [](const FamilyTree& tree) {
    return [&tree, bound = bound_to(tree, nullptr)](const std::string& focus, std::int32_t generations) {
      return site_tree_layout(tree, focus, generations, bound);
    };
  };
  // The same with each person's page link kept opened and escaped beside
  // its card: a mini-tree's cards then ask for no link at all.
  cards->bind_pages = [](const FamilyTree& tree, const TreeCardLinkOf& page_link) {
    return [&tree, bound = bound_to(tree, &page_link)](const std::string& focus, std::int32_t generations) {
      return site_tree_layout(tree, focus, generations, bound);
    };
  };
  cards->append_page_linked = [](std::string& out, const SiteTreeLayout& layout, const TreeCardLinkOf& link_of) {
    append_site_tree(out, layout, link_of, true);
  };
  cards->render = [](const SiteTreeLayout& layout, const std::unordered_map<std::string, std::string>& links) {
    std::string out;
    append_site_tree(out, layout, [&links](const std::string& id) -> std::optional<std::string_view> {
      auto link = links.find(id);
      if (link == links.end()) return std::nullopt;
      return std::string_view(link->second);
    });
    return out;
  };
  cards->render_linked = [](const SiteTreeLayout& layout, const TreeCardLinkOf& link_of) {
    std::string out;
    append_site_tree(out, layout, link_of);
    return out;
  };
  cards->append_linked = [](std::string& out, const SiteTreeLayout& layout, const TreeCardLinkOf& link_of) {
    append_site_tree(out, layout, link_of);
  };
  return cards;
}

}  // namespace corvane::ui
