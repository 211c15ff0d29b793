#include "gui/views/tree/screen.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/screen_bar.hpp"
#include "gui/kit/styles.hpp"
#include "gui/views/map/tree_filters.hpp"
#include "gui/views/tree/layout.hpp"
#include "gui/views/tree/model.hpp"
#include "gui/views/tree/render.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The index and the cards of the last graph a tree was built on: one
// index per graph change, one set of cards per graph change, language and
// name order (each card made when a tree first shows its person), shared
// by the tabs. GUI thread only, but kept behind its lock as every
// process-wide value is; the lock is held while a tree is built on them.
struct KeptTreeGraph {
  std::mutex lock;
  const FamilyTree* tree = nullptr;
  Revision revision = 0;
  std::unique_ptr<TreeGraphIndex> index;
  LanguageCode language;
  std::uint8_t name_order = 0;
  std::unique_ptr<TreeCardTemplates> cards;
};

KeptTreeGraph& kept_tree_graph() {
  static KeptTreeGraph kept;
  return kept;
}

// The kept index and cards, made again when the graph, the language or the
// name order differ from theirs. The caller holds the lock.
void refresh_kept_tree_graph(KeptTreeGraph& kept, const FamilyTree& tree, Revision revision) {
  if (!kept.index || kept.tree != &tree || kept.revision != revision || revision == 0) {
    kept.cards.reset();  // made over the old index
    kept.index = std::make_unique<TreeGraphIndex>(TreeGraphIndex::build(tree));
    kept.tree = &tree;
    kept.revision = revision;
  }
  LanguageCode language = current_language();
  const std::uint8_t order = corvane::name_order();
  if (!kept.cards || kept.language != language || kept.name_order != order) {
    kept.cards = std::make_unique<TreeCardTemplates>(TreeCardTemplates::on_first_use(tree, *kept.index));
    kept.language = std::move(language);
    kept.name_order = order;
  }
}

tk::Element tree_notice(std::string_view key) { return screen_notice(lookup_text(key), "tree-notice"); }

}  // namespace

bool tree_screen_has_cards(const TreeScreen& screen) { return !screen.model.too_large && !screen.model.cards.empty(); }

tk::Element tree_screen_view(const TreeScreen& screen, const std::filesystem::path& vault_root, TreeScreenFlags flags) {
  const bool cards = tree_screen_has_cards(screen);
  tk::Element top = tk::element(
      tk::row({screen_bar_button("← " + lookup_text("nav.back"),
                               flags.back ? std::optional<Message>(m::NavBack{}) : std::nullopt, "tree-back"),
               screen_bar_button(lookup_text("nav.forward") + " →",
                               flags.forward ? std::optional<Message>(m::NavForward{}) : std::nullopt, "tree-forward"),
               // The hint takes the room left and wraps, so the SVG button stays whole.
               tk::element(sized_text(lookup_text("screen.tree_hint"), 12).style(muted_text_style).width(tk::fill())),
               screen_bar_button(lookup_text("action.export_svg"),
                               cards ? std::optional<Message>(m::ExportTreeSvg{}) : std::nullopt, "tree-export-svg")})
          .spacing(8)
          .padding(tk::Padding(6, 12))
          .align_y(tk::Alignment::Center)
          .width(tk::fill()));

  tk::Element body;
  if (screen.model.too_large) {
    body = tree_notice("scale.too_large");
  } else if (screen.focus && screen.model.cards.empty()) {
    body = tree_notice("msg.person_not_found");
  } else {
    TreeCanvas canvas;
    canvas.vault_root = vault_root;
    canvas.pan = screen.pan;
    canvas.matches = screen.filter_matches ? &*screen.filter_matches : nullptr;
    canvas.model = &screen.model;
    canvas.cache = screen.cache;
    canvas.painted_dark = screen.painted_dark;
    canvas.zoom = screen.zoom;
    if (!screen.camera_moved) canvas.fitted = screen.fitted;
    canvas.marker = screen.options.marker;
    canvas.portraits = screen.options.portraits;
    canvas.occupation = screen.options.occupation;
    canvas.birthplace = screen.options.birthplace;
    canvas.dim_dead_ends = screen.options.dim_dead_ends;
    canvas.relation_colors = screen.options.relation_colors;
    canvas.relation_labels = screen.options.relation_labels;
    body = tk::element(tk::container(tk::element(tk::canvas_of(tree_canvas_program(std::move(canvas)))
                                                     .width(tk::fill())
                                                     .height(tk::fill())))
                           .width(tk::fill())
                           .height(tk::fill())
                           .id("tree-canvas"));
  }
  return tk::element(tk::column({std::move(top), std::move(body)}).width(tk::fill()).height(tk::fill()));
}

void refilter_tree_screen(TreeScreen& screen, const FamilyTree& tree) {
  screen.cache.clear();
  if (!screen.any_filter()) {
    screen.filter_matches.reset();
    return;
  }
  // Only the shown persons are ever looked up (the painter dims cards), so
  // only they are tested: the same cards dim as with the whole vault tested,
  // and a typed character costs the cards, not the vault.
  std::unordered_map<std::string, Person> shown;
  shown.reserve(screen.model.cards.size());
  for (const TreeCard& card : screen.model.cards)
    if (auto it = tree.persons.find(card.id); it != tree.persons.end()) shown.emplace(it->first, it->second);
  screen.filter_matches = persons_matching_tree_filters(shown, screen.options);
}

void rebuild_tree_screen(TreeScreen& screen, const FamilyTree& tree, Revision revision) {
  KeptTreeGraph& kept = kept_tree_graph();
  {
    std::lock_guard guard(kept.lock);
    refresh_kept_tree_graph(kept, tree, revision);
    screen.model = build_tree_model(tree, screen.focus, screen.options, kept.index.get(), kept.cards.get());
  }
  screen.model_stale = false;
  refilter_tree_screen(screen, tree);
}

}  // namespace corvane::ui
