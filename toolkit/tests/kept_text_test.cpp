// Painting keeps each text's layout between frames. A kept layout must draw
// exactly what a fresh one draws, wherever and however it is placed, and
// any input of the layout (text, font, size, line height, width, wrapping,
// the fonts installed) changed must lay the text out again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tk/draw.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/text.hpp"
#include "tk/text_layouts.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

namespace {

// The canvas for the frames drawn directly from a draw list; list_of also uses it as the clip of
// each text.
constexpr tk::Size kKeptTextCanvas{320, 200};

// A plain dark text with the remaining fields at their defaults. The anchor follows the corner of
// the box; the canvas labels below set their own and turn `anchored` on.
tk::TextPrimitive kept_text_at(std::string content, tk::Rect bounds, float size = 15) {
  tk::TextPrimitive t;
  t.content = std::move(content);
  t.bounds = bounds;
  t.anchor = bounds.position();
  t.size = size;
  t.color = tk::Color::from_hex(0x222222);
  return t;
}

// With `keep` false this gives the reference, a frame that uses no kept layout. The previous
// setting is put back before returning, so calls can be mixed freely and a failed ASSERT in a test
// leaves nothing switched.
tk::Snapshot kept_text_render(const tk::DrawList& list, float scale, bool keep) {
  const bool was = tk::set_keep_text_layouts(keep);
  tk::Snapshot s = tk::render_list(list, kKeptTextCanvas, tk::Color::white, scale);
  tk::set_keep_text_layouts(was);
  return s;
}

// Snapshots of different sizes give the largest size_t, which cannot pass for 0, and the check
// comes before the loop that indexes both.
std::size_t kept_text_differing_bytes(const tk::Snapshot& a, const tk::Snapshot& b) {
  if (a.width != b.width || a.height != b.height) return std::size_t(-1);
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) n += a.rgba[i] != b.rgba[i];
  return n;
}

// Looks at the red byte alone, which is enough on white (255): the dark text has 0x22 and the
// reddish one 0xB0, both under 200. Faint edge pixels are not counted.
std::size_t inked_pixels(const tk::Snapshot& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.rgba.size(); i += 4) n += s.rgba[i] < 200;
  return n;
}

tk::DrawList list_of(const std::vector<tk::TextPrimitive>& texts) {
  tk::DrawList list;
  for (const tk::TextPrimitive& t : texts) list.fill_text(t, tk::Rect(0, 0, kKeptTextCanvas.width, kKeptTextCanvas.height));
  return list;
}

// Holds letters beyond ASCII and is long enough to wrap in the narrow boxes used here, so a change
// of width or wrapping moves its lines.
const char* const kParagraph = "Zażółć gęślą jaźń: a longer sentence that wraps over several lines of its box";

}  // namespace

// Each case drawn fresh, then kept (the first frame lays it out, the second
// only draws what was kept): every byte the same.
TEST(KeptTextLayouts, AKeptLayoutDrawsWhatAFreshOneDraws) {
  struct DrawCase {
    const char* name;
    std::vector<tk::TextPrimitive> texts;
    float scale;
  };
  // Takes the text by value, so each case alters its own copy and `line` and `para` stay as they
  // are for the next.
  auto with = [](tk::TextPrimitive t, const std::function<void(tk::TextPrimitive&)>& change) {
    change(t);
    return t;
  };
  const tk::TextPrimitive line = kept_text_at("Person 1234 · b. 1871", {10, 10, 300, 20});
  const tk::TextPrimitive para = kept_text_at(kParagraph, {20.5f, 12.25f, 150, 170});
  // The rows vary what a layout depends on and also where it is put: alignment, anchor, fractional
  // places and scale. The last row draws one content three times in a frame, where a place or
  // colour stored with the layout would show up in the wrong copy.
  const std::vector<DrawCase> cases = {
      {"a line", {line}, 1},
      {"centred, bold, at 1.5", {with(line, [](auto& t) { t.align_x = tk::Alignment::Center; t.font.weight = tk::Weight::Bold; })}, 1.5f},
      {"at the end, italic, at 2", {with(line, [](auto& t) { t.align_x = tk::Alignment::End; t.font.italic = true; })}, 2},
      {"a paragraph by words, centred both ways",
       {with(para, [](auto& t) { t.align_x = tk::Alignment::Center; t.align_y = tk::Alignment::Center; t.line_height = tk::LineHeight::factor(1.5f); })},
       1},
      {"a long word by glyphs", {with(kept_text_at("Wielkopolska-Mazowsze-Podkarpacie", {10, 10, 60, 150}), [](auto& t) { t.wrapping = tk::Wrapping::Glyph; })}, 1.5f},
      {"lines of their own, at the end",
       {with(kept_text_at("First\nSecond line\nThird", {10, 10, 200, 100}), [](auto& t) { t.wrapping = tk::Wrapping::None; t.align_x = tk::Alignment::End; })},
       1},
      {"canvas labels anchored",
       {with(kept_text_at("Kraków 1890", {0, 0, tk::kInfinity, tk::kInfinity}),
             [](auto& t) { t.anchored = true; t.anchor = {160, 60}; t.align_x = tk::Alignment::Center; t.align_y = tk::Alignment::Center; }),
        with(kept_text_at("Kraków 1890", {0, 0, tk::kInfinity, tk::kInfinity}),
             [](auto& t) { t.anchored = true; t.anchor = {300, 150}; t.align_x = tk::Alignment::End; t.align_y = tk::Alignment::End; })},
       2},
      {"signs from the fallback fonts", {kept_text_at("★ ✕ ♂ ♀ ⚭ †", {10, 40, 300, 30}, 18)}, 1},
      {"another family, pixel line height",
       {with(para, [](auto& t) { t.font = tk::Font::named("Noto Serif", tk::Weight::Semibold); t.line_height = tk::LineHeight::pixels(30); })},
       1},
      {"one text twice in a frame, placed and coloured apart",
       {line, with(line, [](auto& t) { t.bounds.y = 80.5f; t.align_x = tk::Alignment::End; t.color = tk::Color::from_hex(0xB03020); }),
        with(line, [](auto& t) { t.bounds.y = 140; t.align_x = tk::Alignment::Center; })},
       1.5f},
  };
  for (const DrawCase& c : cases) {
    const tk::DrawList list = list_of(c.texts);
    const tk::Snapshot fresh = kept_text_render(list, c.scale, false);
    // Two blank frames would also be equal byte for byte, so the comparison means something only
    // once there is ink.
    ASSERT_GT(inked_pixels(fresh), 20u) << c.name;
    const tk::Snapshot first = kept_text_render(list, c.scale, true);
    // Read after the first kept frame, so the counts below cover the second frame alone, in which
    // nothing may be laid out.
    const tk::TextLayoutCounts before = tk::text_layout_counts();
    const tk::Snapshot again = kept_text_render(list, c.scale, true);
    const tk::TextLayoutCounts after = tk::text_layout_counts();
    EXPECT_EQ(after.laid_out, before.laid_out) << c.name;
    // Reuse is counted for each text drawn: the frame with one text three times adds three.
    EXPECT_EQ(after.reused - before.reused, c.texts.size()) << c.name;
    EXPECT_EQ(kept_text_differing_bytes(first, fresh), 0u) << c.name;
    EXPECT_EQ(kept_text_differing_bytes(again, fresh), 0u) << c.name;
  }
}

// Starting from a kept paragraph, one input changed at a time: the inputs
// of the layout give a new one, the others (colour, place, alignment) draw
// the kept one; either way the frame is what a fresh layout draws.
TEST(KeptTextLayouts, ChangingAnInputOfTheLayoutLaysTheTextOutAgain) {
  struct ChangeCase {
    const char* name;
    std::function<void(tk::TextPrimitive&)> change;
    bool new_layout;
  };
  // The width of 160 with a line height of 1.3 is shared by none of the paragraphs in the test
  // above, so a layout kept there cannot stand in for one expected to be new here.
  tk::TextPrimitive base = kept_text_at(kParagraph, {10, 10, 160, 180});
  base.line_height = tk::LineHeight::factor(1.3f);
  const std::vector<ChangeCase> cases = {
      {"the text", [](auto& t) { t.content += "!"; }, true},
      {"the family", [](auto& t) { t.font.family = "Noto Serif"; }, true},
      {"the weight", [](auto& t) { t.font.weight = tk::Weight::Bold; }, true},
      {"italic", [](auto& t) { t.font.italic = true; }, true},
      {"the size", [](auto& t) { t.size = 17; }, true},
      {"the line height", [](auto& t) { t.line_height = tk::LineHeight::factor(1.7f); }, true},
      {"the width", [](auto& t) { t.bounds.width = 115; }, true},
      {"the wrapping", [](auto& t) { t.wrapping = tk::Wrapping::Glyph; }, true},
      {"no wrapping", [](auto& t) { t.wrapping = tk::Wrapping::None; }, true},
      {"the colour", [](auto& t) { t.color = tk::Color::from_hex(0x2050C0); }, false},
      {"the place", [](auto& t) { t.bounds.x = 33.5f; t.bounds.y = 4.25f; }, false},
      {"the alignment", [](auto& t) { t.align_x = tk::Alignment::End; }, false},
      {"the box's height and vertical alignment", [](auto& t) { t.bounds.height = 150; t.align_y = tk::Alignment::End; }, false},
  };
  for (const ChangeCase& c : cases) {
    tk::TextPrimitive changed = base;
    c.change(changed);
    const tk::DrawList base_list = list_of({base});
    const tk::DrawList changed_list = list_of({changed});
    // The reference is the changed text with nothing kept. After it the base is painted with
    // keeping on, so its layout is at hand when the changed text comes.
    const tk::Snapshot fresh = kept_text_render(changed_list, 1, false);
    (void)kept_text_render(base_list, 1, true);
    const tk::TextLayoutCounts before = tk::text_layout_counts();
    const tk::Snapshot kept = kept_text_render(changed_list, 1, true);
    const tk::TextLayoutCounts after = tk::text_layout_counts();
    // The base is already kept when the counts are read, so a changed input gives exactly one new
    // layout, and a change of colour or place gives none.
    EXPECT_EQ(after.laid_out - before.laid_out, c.new_layout ? 1u : 0u) << c.name;
    EXPECT_EQ(kept_text_differing_bytes(kept, fresh), 0u) << c.name;
    // Guards the case itself: if the change altered no pixel, wrongly drawing the old layout would
    // pass the comparison above.
    EXPECT_NE(kept_text_differing_bytes(fresh, kept_text_render(base_list, 1, false)), 0u) << c.name << " changes nothing";
  }
  // Unwrapped text breaks only where its lines end: the width is no input.
  tk::TextPrimitive single = kept_text_at("Jan Kowalski (1850–1920)", {10, 10, 200, 30});
  single.wrapping = tk::Wrapping::None;
  (void)kept_text_render(list_of({single}), 1, true);
  const tk::TextLayoutCounts before = tk::text_layout_counts();
  // Wider by 60 and aligned to the end: the line moves to the right, yet its layout must be the
  // kept one. The last check compares it with a fresh frame, so the new width has to count when
  // the line is placed.
  single.bounds.width = 260;
  single.align_x = tk::Alignment::End;
  const tk::Snapshot kept = kept_text_render(list_of({single}), 1, true);
  EXPECT_EQ(tk::text_layout_counts().laid_out, before.laid_out);
  EXPECT_EQ(kept_text_differing_bytes(kept, kept_text_render(list_of({single}), 1, false)), 0u);
}

// A new default family, a new fallback list and a newly registered font
// each change what a kept text would resolve to: all are laid out again.
TEST(KeptTextLayouts, ANewFontDefaultOrFallbackLaysEveryTextOutAgain) {
  // Remembered so that later cases can put them back. These settings are shared by the whole
  // program, and leaving one changed would alter the text of other tests.
  const std::string default_family = tk::default_font_family();
  const std::vector<std::string> fallbacks = tk::fallback_font_families();
  const tk::TextPrimitive plain = kept_text_at("Maria Nowak ★", {10, 10, 300, 30}, 20);
  tk::TextPrimitive named = kept_text_at("Maria Nowak", {10, 60, 300, 30}, 20);
  // One text uses the default family and one names its own. Both are expected to be laid out again
  // after each change, including a change of default that the second does not ask for.
  named.font.family = "Fraunces";
  const tk::DrawList list = list_of({plain, named});
  struct FontCase {
    const char* name;
    std::function<void()> change;
  };
  const std::filesystem::path font_file =
      std::filesystem::path(CORVANE_TEST_SOURCE_DIR) / "assets" / "fonts" / "Fraunces_600SemiBold.ttf";
  // The order matters: each case starts from the fonts the one before left, and those with "back"
  // undo an earlier one. The registered font stays.
  const std::vector<FontCase> cases = {
      {"another default family", [] { tk::set_default_font_family("Noto Serif"); }},
      {"the default family back", [&] { tk::set_default_font_family(default_family); }},
      {"fallback fonts", [] { tk::set_fallback_font_families({"DejaVu Sans"}); }},
      {"a font registered",
       [&] {
         std::ifstream in(font_file, std::ios::binary);
         // The extra brackets round the first iterator keep this from being read as a function
         // declaration. Stream buffer iterators take each byte as it is, where the formatted ones
         // would skip white space.
         const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         ASSERT_TRUE(tk::register_font(bytes));
       }},
      {"the fallbacks back", [&] { tk::set_fallback_font_families(fallbacks); }},
  };
  for (const FontCase& c : cases) {
    // The frame before the change, used at the end to show that the change was visible. The list
    // is then painted with keeping on, so there are layouts for the change to make stale.
    const tk::Snapshot old_fresh = kept_text_render(list, 1, false);
    (void)kept_text_render(list, 1, true);
    c.change();
    const tk::Snapshot fresh = kept_text_render(list, 1, false);
    const tk::TextLayoutCounts before = tk::text_layout_counts();
    const tk::Snapshot kept = kept_text_render(list, 1, true);
    // Both texts of the list, hence two; a smaller number would mean that a layout from the old
    // fonts was used again.
    EXPECT_EQ(tk::text_layout_counts().laid_out - before.laid_out, 2u) << c.name;
    EXPECT_EQ(kept_text_differing_bytes(kept, fresh), 0u) << c.name;
    // Made a std::string so that the characters are compared and not two pointers.
    if (c.name != std::string("the fallbacks back")) {  // the star alone may come from the same font
      EXPECT_NE(kept_text_differing_bytes(fresh, old_fresh), 0u) << c.name << " changes nothing";
    }
  }
}

// What is drawn every frame stays while ever new texts pass through; what
// was drawn once leaves once enough others were drawn after it.
TEST(KeptTextLayouts, ATextDrawnEveryFrameStaysWhileOthersComeAndGo) {
  const tk::TextPrimitive steady = kept_text_at("The heading of every frame", {5, 5, 300, 20});
  int serial = 0;
  // The running number makes each text new, across both loops below, so none can be served from a
  // kept layout.
  auto passing = [&serial] {
    return kept_text_at("A text drawn once, number " + std::to_string(serial++) + std::string(70, 'x'), {5, 40, 300, 20}, 11);
  };
  for (int frame = 0; frame < 40; ++frame) {
    std::vector<tk::TextPrimitive> texts{steady};
    for (int i = 0; i < 60; ++i) texts.push_back(passing());
    const tk::TextLayoutCounts before = tk::text_layout_counts();
    (void)kept_text_render(list_of(texts), 1, true);
    // The first frame lays out the 60 passing texts and the steady one, 61 in all. From then on 60
    // means that the steady one was reused, even after 39 * 60 = 2,340 others had passed.
    EXPECT_EQ(tk::text_layout_counts().laid_out - before.laid_out, frame == 0 ? 61u : 60u) << "frame " << frame;
  }
  const tk::TextPrimitive once = kept_text_at("Drawn in one frame only", {5, 5, 300, 20});
  (void)kept_text_render(list_of({once}), 1, true);
  for (int frame = 0; frame < 40; ++frame) {
    std::vector<tk::TextPrimitive> texts;
    for (int i = 0; i < 60; ++i) texts.push_back(passing());
    (void)kept_text_render(list_of(texts), 1, true);
  }
  const tk::TextLayoutCounts before = tk::text_layout_counts();
  (void)kept_text_render(list_of({once}), 1, true);
  // Between its two frames 40 * 60 = 2,400 other texts were drawn, so this one must have been let
  // go and is laid out once more.
  EXPECT_EQ(tk::text_layout_counts().laid_out - before.laid_out, 1u);
}

// Frames painted at once from several threads each draw what one fresh
// frame draws (each painting thread keeps its own layouts).
TEST(KeptTextLayouts, FramesPaintedAtOnceOnSeveralThreadsDrawAlike) {
  std::vector<tk::TextPrimitive> texts;
  // Twelve rows 15.5 apart put every second one at half a pixel; the last ends at 5 + 170.5 + 16 =
  // 191.5, still on the canvas.
  for (int i = 0; i < 12; ++i)
    texts.push_back(kept_text_at("Row " + std::to_string(i) + " · Wrona, Stanisław", {5, 5 + 15.5f * float(i), 300, 16}, 12));
  texts.push_back(kept_text_at(kParagraph, {160, 5, 150, 190}, 13));
  const tk::DrawList list = list_of(texts);
  const tk::Snapshot fresh = kept_text_render(list, 1, false);
  // One counter for each thread, made before they start, so they write to separate elements and
  // need no lock.
  std::vector<std::size_t> differing(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < differing.size(); ++k)
    threads.emplace_back([&, k] {
      // Calls render_list itself instead of the helper, which would switch the keeping of layouts
      // on and off between frames. Over 15 rounds a thread meets its texts both for the first time
      // and again, and the sum shows a difference from any round.
      for (int round = 0; round < 15; ++round)
        differing[k] += kept_text_differing_bytes(tk::render_list(list, kKeptTextCanvas, tk::Color::white, 1), fresh);
    });
  // The threads use the list, the reference frame and the counters by reference, so all must have
  // ended before these are read or go out of scope.
  for (std::thread& t : threads) t.join();
  for (std::size_t k = 0; k < differing.size(); ++k) EXPECT_EQ(differing[k], 0u) << "thread " << k;
}

// Through an interface, as the window draws it: a list of rows and a typed
// field, frame after frame, equal to the frame drawn with nothing kept.
TEST(KeptTextLayouts, AnInterfaceDrawsAlikeFrameAfterFrame) {
  std::string typed;
  // The rows repeat what was typed, so a key changes the field and the text beside all 30 names,
  // while the names themselves stay as they were. `typed` is declared first because the view and
  // the update both refer to it.
  auto view = [&typed] {
    std::vector<tk::Element> rows;
    rows.push_back(tk::element(tk::text_input("Search", typed).on_input([](std::string s) { return tk::msg(s); }).id("q")));
    for (int i = 0; i < 30; ++i)
      rows.push_back(tk::element(tk::row({tk::text("Person " + std::to_string(i)).width(tk::fixed(160)),
                                          tk::text(typed.empty() ? "—" : typed).size(13)})));
    return tk::element(tk::column(std::move(rows)).spacing(2).padding(8));
  };
  tk::testing::Simulator sim(view, {400, 700});
  // Closes the loop: typing makes the field send its new content as a message, this stores it, and
  // the next view shows it.
  sim.set_update([&typed](const tk::Message& m) {
    if (const auto* s = tk::as<std::string>(m)) typed = *s;
  });
  // The click gives the field the focus that typing needs, so without it the rest of the test
  // would have nothing to compare.
  ASSERT_TRUE(sim.click_id("q"));
  for (const char* key : {"", "K", "o", "w"}) {
    sim.type(key);
    const bool was = tk::set_keep_text_layouts(false);
    // Taken with nothing kept, after the key was handled: the two frames that follow show the same
    // interface with keeping on.
    const tk::Snapshot fresh = sim.snapshot(1.5f);
    tk::set_keep_text_layouts(true);
    const tk::Snapshot first = sim.snapshot(1.5f);
    const tk::Snapshot again = sim.snapshot(1.5f);
    tk::set_keep_text_layouts(was);
    EXPECT_EQ(kept_text_differing_bytes(first, fresh), 0u) << typed;
    EXPECT_EQ(kept_text_differing_bytes(again, fresh), 0u) << typed;
  }
  // Shows that the keys arrived; otherwise the loop would have compared one unchanged interface
  // with itself.
  EXPECT_EQ(typed, "Kow");
}
