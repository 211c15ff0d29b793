// The main frame for looking at: two panels on the left and one on the
// right around a body, the person context menu over it, and a confirmation
// over everything, each rendered offscreen in both themes to PNGs under
// build/gallery/. It runs in a child process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include <cmath>

#include "gallery/gallery_support.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../kit/run_in_child.hpp"
#include "assets.hpp"
#include "config/panel_layout.hpp"
#include "gui/app/theme.hpp"
#include "gui/kit/glyph_fonts.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/frame/frame.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "product_profile.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

using gallery::app_theme;
using gallery::gallery_dir;
using gallery::register_window_fonts;

PanelSlot slot_of(PanelId kind, bool right, bool open, float width) {
  PanelSlot slot;
  slot.kind = static_cast<std::uint8_t>(kind);
  slot.width = width;
  slot.right = right;
  slot.open = open;
  return slot;
}

// A stand-in for the screen: a heading and a few paper cards.
tk::Element body() {
  tk::Column cards;
  cards.spacing(14).padding(24);
  cards.push(tk::text("Kowalski family").size(30).font(tk::Font::named("Fraunces", tk::Weight::Semibold)));
  for (const char* line : {"Anna Kowalska · 1901 – 1978", "Jan Nowak · 1898 – 1960", "Ewa Nowak · 1925 – 2001"})
    cards.push(tk::container(tk::text(line).size(14)).width(tk::fill()).padding(12).style(card_style));
  return tk::element(std::move(cards));
}

struct Scene {
  std::vector<PanelSlot> panels = {slot_of(PanelId::People, false, true, 260),
                                   slot_of(PanelId::Sources, false, true, 240),
                                   slot_of(PanelId::Inspector, true, true, 300),
                                   slot_of(PanelId::Tree, false, false, 280),
                                   slot_of(PanelId::Anniversaries, true, false, 280)};
  FamilyTree tree;
  std::optional<Overlay> overlay;
  std::optional<ContextMenuAt> menu;
  std::optional<ViewKind> view = view::Tree{};

  Scene() {
    Person anna;
    anna.id = "I1";
    anna.name.given = "Anna";
    anna.name.surname = "Kowalska";
    tree.persons.emplace(anna.id, anna);
  }

  ShellFrameInput input() const {
    ShellFrameInput in;
    in.content = body();
    in.view_kind = view;
    in.panels = &panels;
    in.has_edit_states = true;
    in.context_menu = menu;
    in.family = &tree;
    in.overlay = overlay ? &*overlay : nullptr;
    return in;
  }
};

TEST(FrameGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside FrameGallery.Renders";
  tk::init_platform(true);
  register_window_fonts();
  set_locale("en");
  const std::filesystem::path dir = gallery_dir();
  std::filesystem::create_directories(dir);

  Scene three_panels;
  Scene menu;
  menu.view = view::Map{};
  menu.menu = ContextMenuAt{"I1", 1180, 560};
  Scene confirm;
  confirm.overlay = ConfirmOverlay{"Delete Anna Kowalska?", "Her note goes to the vault's bin; the history keeps it.",
                                   Box<Message>(m::CloseModal{})};
  struct Shot {
    const char* name;
    const Scene& scene;
  };
  for (bool dark : {false, true}) {
    const tk::Theme theme = app_theme(dark);
    for (const Shot& shot : {Shot{"frame_three_panels", three_panels}, Shot{"frame_context_menu", menu},
                             Shot{"frame_confirm", confirm}}) {
      const tk::Snapshot png = tk::render_element(shell_frame_view(shot.scene.input()), {1280, 800}, theme);
      ASSERT_EQ(png.width, 1280u);
      EXPECT_TRUE(tk::save_png(png, dir / (std::string(shot.name) + (dark ? "_dark.png" : "_light.png"))))
          << shot.name;
    }
    // Each grip's dots sit in its middle: the ink of "⋮" (what differs from
    // the grip's own colour) is centred on the grip's 10-pixel column.
    tk::testing::Simulator sim([&] { return shell_frame_view(three_panels.input()); }, {1280, 800}, theme);
    const tk::Snapshot png = sim.snapshot();
    std::size_t grips = 0;
    for (const auto& found : sim.all_texts()) {
      if (found.text != "⋮") continue;
      ++grips;
      const tk::Rect box = found.bounds;
      const tk::Color ground = png.at({box.x + 1, box.y + 1});
      double ink = 0, weighted = 0;
      for (float y = box.y; y < box.y + box.height; y += 1)
        for (float x = box.x; x < box.x + box.width; x += 1) {
          const tk::Color c = png.at({x, y});
          double d = std::abs(c.r - ground.r) + std::abs(c.g - ground.g) + std::abs(c.b - ground.b);
          if (d < 0.3) d = 0;  // a card's faint shadow over the grip is no ink
          ink += d;
          weighted += d * (x + 0.5);
        }
      ASSERT_GT(ink, 0) << "the dots are drawn";
      EXPECT_NEAR(weighted / ink, box.x + box.width / 2, 1.0) << (dark ? "dark" : "light");
    }
    EXPECT_EQ(grips, 3u) << "the three open cards";
  }
}

TEST(FrameGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("FrameGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : {"frame_three_panels", "frame_context_menu", "frame_confirm"})
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(std::filesystem::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
