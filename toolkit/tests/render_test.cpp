#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <QImage>

#include "tk/canvas.hpp"
#include "tk/image.hpp"
#include "tk/image_decode.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

using namespace tk;

namespace {
bool near(Color a, Color b, float tol = 0.03f) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
         std::abs(a.a - b.a) <= tol;
}

const char* kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect width="24" height="24" fill="#000"/></svg>)";

ImageHandle red_square() {
  std::vector<std::uint8_t> px(8 * 8 * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) { px[i] = 255; px[i + 1] = 0; px[i + 2] = 0; px[i + 3] = 255; }
  return ImageHandle::from_rgba(8, 8, std::move(px));
}

// Every widget once, at fixed places so a few pixels can be checked.
Element gallery() {
  auto swatch = [](Color c) {
    return element(container(Space(fixed(40), fixed(40))).style([c](const Theme&) {
      ContainerStyle s;
      s.background = c;
      return s;
    }));
  };
  std::vector<std::uint8_t> svg_bytes(kSvg, kSvg + std::strlen(kSvg));
  return element(
      column({
          row({button(text("Primary")).on_press(msg(1)).width(fixed(120)).height(fixed(40)), button(text("Disabled")),
               swatch(Color::from_hex(0x00FF00))})
              .spacing(10),
          text("Heading").size(24).weight(Weight::Bold),
          text_input("Placeholder", "value").on_input([](std::string s) { return msg(s); }),
          checkbox("Check", true).on_toggle([](bool b) { return msg(b); }),
          radio("Radio", true, msg(2)),
          toggler("Toggle", true).on_toggle([](bool b) { return msg(b); }),
          slider(0, 10, 5, [](float v) { return msg(v); }),
          progress_bar(0, 1, 0.5f).height(fixed(12)),
          pick_list({"One", "Two"}, 0, [](std::size_t i) { return msg(i); }),
          row({image(red_square()).width(fixed(32)).height(fixed(32)),
               svg(SvgHandle::from_memory(svg_bytes)).width(fixed(24)).height(fixed(24)).style([](const Theme&, Status) {
                 return SvgStyle{Color::from_hex(0x0000FF)};
               })})
              .spacing(8),
          Rule::horizontal(2),
          scrollable(column({text("inside a scrollable")})).height(fixed(40)),
      })
          .spacing(8)
          .padding(10)
          .width(fill()));
}
}  // namespace

TEST(Render, GalleryRendersExpectedPixelsInLightAndDark) {
  for (const Theme& theme : {Theme::light(), Theme::dark()}) {
    for (float scale : {1.f, 2.f}) {
      tk::testing::Simulator sim(gallery, {400, 600}, theme);
      Snapshot s = sim.snapshot(scale);
      ASSERT_EQ(s.width, std::uint32_t(400 * scale));
      // Background corner, primary button body, the green swatch.
      EXPECT_TRUE(near(s.at({2, 2}, scale), theme.palette().background)) << theme.name();
      EXPECT_TRUE(near(s.at({14, 12}, scale), theme.extended().primary.base.color)) << theme.name();
      auto swatch_x = 10 + 120 + 10;
      auto disabled = sim.find_text("Disabled");
      ASSERT_TRUE(disabled);
      float sx = float(swatch_x) + disabled->bounds.width + 20 + 10 + 20;
      EXPECT_TRUE(near(s.at({sx, 30}, scale), Color::from_hex(0x00FF00))) << sx;
      // The RGBA image and the tinted icon.
      auto one = sim.find_text("One");
      ASSERT_TRUE(one);
      float img_y = one->bounds.bottom() + 5 + 8 + 16;
      EXPECT_TRUE(near(s.at({26, img_y}, scale), Color::from_hex(0xFF0000))) << img_y;
      EXPECT_TRUE(near(s.at({10 + 32 + 8 + 12, img_y - 4}, scale), Color::from_hex(0x0000FF), 0.08f));
      // Some text ink in the heading differs from the background.
      auto heading = sim.find_text("Heading");
      ASSERT_TRUE(heading);
      bool ink = false;
      for (float x = heading->bounds.x; x < heading->bounds.right() && !ink; x += 0.5f)
        ink = !near(s.at({x, heading->bounds.center().y}, scale), theme.palette().background, 0.2f);
      EXPECT_TRUE(ink);
      auto dir = std::filesystem::temp_directory_path() / "corvane-toolkit-gallery";
      std::filesystem::create_directories(dir);
      auto file = dir / (theme.name() + "-" + std::to_string(int(scale)) + ".png");
      ASSERT_TRUE(save_png(s, file));
      EXPECT_GT(std::filesystem::file_size(file), 1000u);
    }
  }
}

TEST(Render, ContainerGradientBorderAndCornerRadius) {
  auto el = container(Space(fixed(100), fixed(100))).style([](const Theme&) {
    ContainerStyle s;
    s.background = LinearGradient{0, {{0, Color::from_hex(0xFF0000)}, {1, Color::from_hex(0x0000FF)}}};
    s.border = Border{Color::from_hex(0x00FF00), 4, Radius(0, 0, 30, 0)};
    return s;
  });
  Snapshot s = render_element(element(container(el).padding(10)), {120, 120}, Theme::light());
  EXPECT_TRUE(near(s.at({12, 60}), Color::from_hex(0x00FF00)));   // left border
  EXPECT_GT(s.at({20, 60}).r, 0.8f);                              // red end of the gradient
  EXPECT_GT(s.at({100, 60}).b, 0.8f);                             // blue end
  EXPECT_TRUE(near(s.at({108, 108}), Color::white));              // rounded bottom-right corner is outside
  EXPECT_FALSE(near(s.at({11, 108}), Color::white));              // square bottom-left corner is inside
}

namespace {
class Pins : public canvas::Program {
 public:
  explicit Pins(canvas::Cache cache) : cache_(std::move(cache)) {}
  std::vector<Geometry> draw(const std::any&, const Theme&, Rect bounds, Cursor) const override {
    return {cache_.draw(bounds.size(), [](canvas::Frame& f) {
      f.fill(Path::make_circle(f.center(), 10), Color::from_hex(0xFF0000));
      Path dashed = Path::line({0, 5}, {f.width(), 5});
      f.stroke(dashed, Stroke{}.with_color(Color::from_hex(0x0000FF)).with_width(4).with_dash({10, 10}));
      f.with_save([](canvas::Frame& g) {
        g.translate({10, 30});
        g.fill_rectangle({0, 0}, {10, 10}, Color::from_hex(0x00FF00));
      });
      f.fill_text(canvas::Text{"Pin", {f.width() / 2, f.height() - 10}, Color::black, 12, {}, {}, Alignment::Center, Alignment::Center});
    })};
  }

 private:
  canvas::Cache cache_;
};
}  // namespace

TEST(Render, CanvasCacheRepaintsOnlyAfterClearOrResize) {
  canvas::Cache cache;
  Size size{100, 80};
  auto view = [&] {
    return element(canvas::Canvas(std::make_shared<Pins>(cache)).width(fixed(size.width)).height(fixed(size.height)));
  };
  tk::testing::Simulator sim(view, {200, 200});
  Snapshot s = sim.snapshot();
  EXPECT_EQ(cache.repaint_count(), 1u);
  EXPECT_TRUE(near(s.at({50, 40}), Color::from_hex(0xFF0000)));
  EXPECT_TRUE(near(s.at({2, 5}), Color::from_hex(0x0000FF)));    // first dash
  EXPECT_TRUE(near(s.at({15, 5}), Color::white));                // the gap
  EXPECT_TRUE(near(s.at({15, 35}), Color::from_hex(0x00FF00)));  // translated square
  EXPECT_FALSE(near(s.at({50, 80 - 10}), Color::white) && near(s.at({48, 70}), Color::white) &&
               near(s.at({52, 70}), Color::white));
  for (int i = 0; i < 5; ++i) { sim.rebuild(); sim.snapshot(); }
  EXPECT_EQ(cache.repaint_count(), 1u);
  cache.clear();
  sim.snapshot();
  EXPECT_EQ(cache.repaint_count(), 2u);
  sim.snapshot();
  EXPECT_EQ(cache.repaint_count(), 2u);
  size = {120, 80};
  sim.rebuild();
  sim.snapshot();
  EXPECT_EQ(cache.repaint_count(), 3u);
}

TEST(Render, FramePathsArcsEvenOddAndRotation) {
  canvas::Frame f({100, 100});
  Path ring;
  ring.circle({50, 50}, 40).circle({50, 50}, 20);
  f.fill(ring, Fill(Background(Color::from_hex(0xFF0000)), FillRule::EvenOdd));
  Path arc;
  arc.arc({50, 50}, 45, 0, float(M_PI));  // lower half, clockwise from the right
  f.stroke(arc, Stroke{}.with_color(Color::from_hex(0x0000FF)).with_width(3).with_cap(LineCap::Round));
  f.with_save([](canvas::Frame& g) {
    g.translate({90, 10});
    g.rotate(float(M_PI / 2));
    g.fill_rectangle({0, 0}, {20, 4}, Color::from_hex(0x00FF00));  // now runs downwards
  });
  Snapshot s = render_list(*f.into_geometry(), {100, 100}, Color::white);
  EXPECT_TRUE(near(s.at({50, 50}), Color::white));                // the hole
  EXPECT_TRUE(near(s.at({50, 20}), Color::from_hex(0xFF0000)));   // the ring
  EXPECT_TRUE(near(s.at({50, 95}), Color::from_hex(0x0000FF)));   // bottom of the arc
  EXPECT_FALSE(near(s.at({50, 5}), Color::from_hex(0x0000FF)));   // no top half
  EXPECT_TRUE(near(s.at({88, 25}), Color::from_hex(0x00FF00)));
}

TEST(Render, ImagesFromPathAndEncodedBytesAndIntoFramesWithRadiusAndOpacity) {
  // Make a small PNG: left half red, right half blue.
  std::vector<std::uint8_t> px(20 * 10 * 4);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      auto* p = &px[std::size_t(y * 20 + x) * 4];
      p[0] = x < 10 ? 255 : 0; p[1] = 0; p[2] = x < 10 ? 0 : 255; p[3] = 255;
    }
  Snapshot src{20, 10, px};
  auto file = std::filesystem::temp_directory_path() / "corvane-toolkit-image.png";
  ASSERT_TRUE(save_png(src, file));
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(file));
  {
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  auto from_path = ImageHandle::from_path(file);
  auto from_bytes = ImageHandle::from_bytes(bytes);
  EXPECT_EQ(image_dimensions(from_path).width, 20u);
  EXPECT_NE(from_path.id(), from_bytes.id());
  Snapshot s = render_element(element(column({image(from_path), image(from_bytes).width(fixed(40)).height(fixed(20))})),
                              {100, 100}, Theme::light());
  EXPECT_TRUE(near(s.at({2, 5}), Color::from_hex(0xFF0000)));
  EXPECT_TRUE(near(s.at({18, 5}), Color::from_hex(0x0000FF)));
  EXPECT_TRUE(near(s.at({35, 20}), Color::from_hex(0x0000FF)));
  EXPECT_FALSE(image_dimensions(ImageHandle::from_bytes({1, 2, 3})).width);

  canvas::Frame f({100, 100});
  f.draw_image(from_bytes, Rect(0, 0, 100, 100), Radius(50), 0.5f);
  Snapshot c = render_list(*f.into_geometry(), {100, 100}, Color::white);
  EXPECT_TRUE(near(c.at({2, 2}), Color::white));                     // cut by the corner radius
  EXPECT_TRUE(near(c.at({25, 50}), Color{1, 0.5f, 0.5f, 1}, 0.05f));  // half-transparent red over white
}

TEST(Render, OutlinedCirclesDrawTheirFillAndRingAtEveryScale) {
  for (float scale : {1.f, 2.f}) {
    canvas::Frame f({100, 100});
    for (float x : {20.f, 50.f, 80.f}) {
      Path p = Path::make_circle({x, 50}, 10);
      f.fill(p, Color::from_hex(0xFF0000));
      f.stroke(p, Stroke{}.with_color(Color::from_hex(0x0000FF)).with_width(3));
    }
    Snapshot s = render_list(*f.into_geometry(), {100, 100}, Color::white, scale);
    for (float x : {20.f, 50.f, 80.f}) {
      EXPECT_TRUE(near(s.at({x, 50}, scale), Color::from_hex(0xFF0000))) << x << " at " << scale;
      EXPECT_TRUE(near(s.at({x + 10, 50}, scale), Color::from_hex(0x0000FF), 0.1f)) << x << " at " << scale;
      EXPECT_TRUE(near(s.at({x + 14, 50}, scale), Color::white)) << x << " at " << scale;
    }
  }
}

// A 1-bit palette picture shown small is its colour, as shown large: the
// reader's own scaling of such a file gives grey noise.
TEST(Render, AOneBitPalettePictureShownSmallKeepsItsColour) {
  const auto file = std::filesystem::temp_directory_path() / "corvane-toolkit-mono.png";
  QImage mono(1000, 800, QImage::Format_Mono);
  mono.setColorTable({qRgb(200, 30, 30), qRgb(255, 255, 255)});
  mono.fill(0);
  ASSERT_TRUE(mono.save(QString::fromStdString(file.string()), "PNG"));
  const ImageHandle picture = ImageHandle::from_path(file);
  for (const Size shown : {Size{100, 80}, Size{40, 32}, Size{1000, 800}}) {
    const Snapshot s =
        render_element(element(image(picture).width(fixed(shown.width)).height(fixed(shown.height))), shown, Theme::light());
    for (const Point at : {Point{shown.width / 2, shown.height / 2}, Point{2, 2}, Point{shown.width - 3, shown.height - 3}})
      EXPECT_TRUE(near(s.at(at), Color::from_hex(0xC81E1E), 0.03f)) << shown.width << " at " << at.x << "," << at.y;
  }
  std::filesystem::remove(file);
}

// A backdrop prepared on a worker while the window starts: the frame that
// first shows it decodes nothing, and shows the picture.
TEST(Render, APicturePreparedOnAWorkerIsNotDecodedInTheFrame) {
  const std::uint32_t w = 640, h = 400;
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 30, px[i + 1] = 160, px[i + 2] = 90, px[i + 3] = 255;
  const auto file = std::filesystem::temp_directory_path() / "corvane-toolkit-backdrop.png";
  ASSERT_TRUE(write_rgba_image(DecodedRgba{w, h, std::move(px)}, file, "PNG"));
  std::FILE* in = std::fopen(file.string().c_str(), "rb");
  ASSERT_TRUE(in);
  std::vector<std::uint8_t> bytes;
  for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(in);
  const ImageHandle backdrop = ImageHandle::from_bytes(std::move(bytes));
  std::thread worker([&] { prepare_image(backdrop); });
  worker.join();
  const std::uint64_t before = painted_image_decodes();
  const Snapshot shown =
      render_element(element(image(backdrop).width(fill()).height(fill()).content_fit(ContentFit::Cover)), {512, 384},
                     Theme::light());
  EXPECT_EQ(painted_image_decodes(), before) << "decoded on the worker, not in the frame";
  EXPECT_TRUE(near(shown.at({256, 192}), Color::rgb8(30, 160, 90), 0.03f));
  std::filesystem::remove(file);
}

// A backdrop scaled on a worker to where it will be drawn: the frame that
// first shows it there scales nothing, and its pixels are those of the same
// picture scaled in the frame. A gradient with a grid, so that a copy of
// another size or placement would differ.
TEST(Render, APicturePreparedForItsPlaceIsOnlyCopiedByTheFrame) {
  const std::uint32_t w = 960, h = 560;
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = &px[(std::size_t(y) * w + x) * 4];
      const bool line = x % 37 == 0 || y % 23 == 0;
      p[0] = line ? 0 : std::uint8_t(x * 255 / w);
      p[1] = line ? 0 : std::uint8_t(y * 255 / h);
      p[2] = 120;
      p[3] = std::uint8_t(200 + (x + y) % 56);
    }
  const auto file = std::filesystem::temp_directory_path() / "corvane-toolkit-prepared-backdrop.png";
  ASSERT_TRUE(write_rgba_image(DecodedRgba{w, h, std::move(px)}, file, "PNG"));
  std::FILE* in = std::fopen(file.string().c_str(), "rb");
  ASSERT_TRUE(in);
  std::vector<std::uint8_t> bytes;
  for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(in);
  std::filesystem::remove(file);

  struct Case {
    const char* name;
    Size window;
    float left;  // room before the picture (a rail)
    ContentFit fit;
    float scale;
  };
  const Case cases[] = {
      {"cover, wider than the picture", {1280, 600}, 0, ContentFit::Cover, 1},
      {"cover, taller, after a rail", {1024, 768}, 57, ContentFit::Cover, 1},
      {"cover at a scale", {800, 500}, 41, ContentFit::Cover, 1.25f},
      {"contain", {700, 700}, 13, ContentFit::Contain, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shown = [&](const ImageHandle& picture) {
      return element(row({element(Space(fixed(c.left), fill())),
                          element(image(picture).width(fill()).height(fill()).content_fit(c.fit))}));
    };
    // Each its own handle: the painter's caches know pictures by handle.
    const ImageHandle scaled_in_frame = ImageHandle::from_bytes(bytes);
    const ImageHandle prepared = ImageHandle::from_bytes(bytes);
    const Snapshot expected = render_element(shown(scaled_in_frame), c.window, Theme::light(), c.scale);
    std::thread worker([&] {
      prepare_image(prepared, Rect(c.left, 0, c.window.width - c.left, c.window.height), c.fit, c.scale);
    });
    worker.join();
    const std::uint64_t before = painted_image_scalings();
    const Snapshot first = render_element(shown(prepared), c.window, Theme::light(), c.scale);
    EXPECT_EQ(painted_image_scalings(), before) << "scaled on the worker, not in the frame";
    ASSERT_EQ(first.width, expected.width);
    ASSERT_EQ(first.height, expected.height);
    EXPECT_TRUE(first.rgba == expected.rgba) << "the prepared copy paints as the frame's own scaling";
  }
}

// A backdrop made ready for a place that the frame then moves by part of a
// pixel (a panel sliding in beside it): each width the slide gives it is
// drawn from the copy made ahead, none scaled in the frame.
TEST(Render, APicturePreparedForItsPlaceServesTheFramesThatMoveItByPartOfAPixel) {
  const std::uint32_t w = 900, h = 525;
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 200, px[i + 1] = 120, px[i + 2] = 40, px[i + 3] = 255;
  const auto file = std::filesystem::temp_directory_path() / "corvane-toolkit-sliding-backdrop.png";
  ASSERT_TRUE(write_rgba_image(DecodedRgba{w, h, std::move(px)}, file, "PNG"));
  const ImageHandle backdrop = ImageHandle::from_path(file);
  const float height = 700;
  std::thread worker([&] { prepare_image(backdrop, Rect(60, 0, 1000, height), ContentFit::Cover); });
  worker.join();
  const std::uint64_t before = painted_image_scalings();
  for (const float panel : {0.f, 0.3f, 0.7f, 1.2f, 1.9f}) {
    const Snapshot s = render_element(
        element(row({element(Space(fixed(60 + panel), fill())),
                     element(image(backdrop).width(fill()).height(fill()).content_fit(ContentFit::Cover))})),
        {1060, height}, Theme::light());
    EXPECT_TRUE(near(s.at({500, 350}), Color::rgb8(200, 120, 40), 0.02f)) << panel;
    EXPECT_TRUE(near(s.at({1058, 698}), Color::rgb8(200, 120, 40), 0.02f)) << panel << ": covered to the corner";
  }
  EXPECT_EQ(painted_image_scalings(), before);
  std::filesystem::remove(file);
}

// A first frame made ready on a worker before it is shown: showing it
// scales no picture, it shows the picture and the texts as a frame made
// without it, and the fonts come back once each, with the characters
// beyond ASCII drawn in them, for the thread that will lay the frame out.
TEST(Render, AFramePreparedOnAWorkerIsShownAsOneMadeWithout) {
  const std::uint32_t w = 800, h = 500;
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4)
    px[i] = std::uint8_t(i / 4 % w * 255 / w), px[i + 1] = 90, px[i + 2] = std::uint8_t(i / 4 / w * 255 / h), px[i + 3] = 255;
  const auto file = std::filesystem::temp_directory_path() / "corvane-toolkit-prepared-frame.png";
  ASSERT_TRUE(write_rgba_image(DecodedRgba{w, h, std::move(px)}, file, "PNG"));
  const auto frame = [](const ImageHandle& picture) {
    return element(stack({element(image(picture).width(fill()).height(fill()).content_fit(ContentFit::Cover)),
                          element(column({element(Space(fill(), fixed(37))), element(text("A heading").size(30)),
                                          element(text("first line").size(13)), element(text("second liné").size(13))})
                                      .align_x(Alignment::Center)
                                      .width(fill()))}));
  };
  const Size window{1100, 650};
  const Snapshot expected = render_element(frame(ImageHandle::from_path(file)), window, Theme::light());
  const ImageHandle prepared = ImageHandle::from_path(file);
  std::vector<SizedFont> fonts;
  std::thread worker([&] { fonts = prepare_frame(frame(prepared), window, Theme::light()); });
  worker.join();
  const std::uint64_t before = painted_image_scalings();
  const Snapshot shown = render_element(frame(prepared), window, Theme::light());
  EXPECT_EQ(painted_image_scalings(), before) << "the picture was scaled on the worker";
  EXPECT_TRUE(shown.rgba == expected.rgba);
  EXPECT_EQ(fonts, (std::vector<SizedFont>{{Font{}, 30, ""}, {Font{}, 13, "é"}}));
  std::filesystem::remove(file);
}

// A scanned page shown as a thumbnail: decoded once, at the shown size, and
// the painter keeps that small copy, never the whole scan. The left third is
// red, the rest blue, so the thumbnail still shows the picture.
TEST(Render, ALargePictureShownSmallIsDecodedOnceAtItsShownSize) {
  const std::uint32_t w = 3000, h = 2000;
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = &px[(std::size_t(y) * w + x) * 4];
      p[0] = x < w / 3 ? 255 : 0; p[1] = 0; p[2] = x < w / 3 ? 0 : 255; p[3] = 255;
    }
  const auto file = std::filesystem::temp_directory_path() / "corvane-toolkit-scan.jpg";
  ASSERT_TRUE(write_rgba_image(DecodedRgba{w, h, std::move(px)}, file, "JPEG"));
  const ImageHandle scan = ImageHandle::from_path(file);
  const auto thumbnail = [&] {
    return render_element(element(image(scan).width(fixed(120)).height(fixed(80))), {120, 80}, Theme::light());
  };
  const std::uint64_t before = painted_image_decodes();
  const std::size_t held_before = painter_image_bytes();
  const Snapshot first = thumbnail();
  EXPECT_EQ(painted_image_decodes() - before, 1u);
  EXPECT_TRUE(near(first.at({10, 40}), Color::from_hex(0xFF0000), 0.08f));
  EXPECT_TRUE(near(first.at({100, 40}), Color::from_hex(0x0000FF), 0.08f));
  for (int frame = 0; frame < 3; ++frame) thumbnail();
  EXPECT_EQ(painted_image_decodes() - before, 1u) << "later frames decode nothing";
  EXPECT_LT(painter_image_bytes(), held_before + std::size_t(w) * h) << "the whole scan is not kept";
  std::filesystem::remove(file);
}

// A picture made from pixels is painted from one decoded copy while its
// handle lives, and the copy goes with the handle: a view that paints a
// picture of its own for many frames does not pile them up.
TEST(Render, APictureFromPixelsIsLetGoWithItsHandle) {
  constexpr std::uint32_t kSide = 256;
  const auto picture = [](std::uint8_t red) {
    std::vector<std::uint8_t> px(std::size_t(kSide) * kSide * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) { px[i] = red; px[i + 1] = 40; px[i + 2] = 90; px[i + 3] = 255; }
    return ImageHandle::from_rgba(kSide, kSide, std::move(px));
  };
  const auto paint = [](const ImageHandle& h) {
    DrawList list;
    canvas::Frame f({kSide, kSide});
    f.draw_image(h, Rect(0, 0, kSide, kSide));
    list.push(op::DrawGeometry{f.into_geometry(), {}, Rect(0, 0, kSide, kSide)});
    return render_list(list, {kSide, kSide}, Color::white);
  };
  const std::size_t one = std::size_t(kSide) * kSide * 4;
  ImageHandle kept = picture(200);
  EXPECT_TRUE(near(paint(kept).at({5, 5}), Color::rgb8(200, 40, 90)));
  const std::size_t held = painter_image_bytes();
  paint(kept);
  EXPECT_EQ(painter_image_bytes(), held) << "one copy while it is painted again";
  for (int frame = 0; frame < 20; ++frame) {
    ImageHandle next = picture(static_cast<std::uint8_t>(frame * 10));
    EXPECT_TRUE(near(paint(next).at({5, 5}), Color::rgb8(frame * 10, 40, 90))) << frame;
  }
  // The last one's copy goes when the next picture is decoded.
  EXPECT_LE(painter_image_bytes(), held + one) << "the gone pictures' copies went too";
  EXPECT_TRUE(near(paint(kept).at({5, 5}), Color::rgb8(200, 40, 90))) << "the living one is still painted";
}

// A card with a soft shadow paints the same pixels as its shadow drawn
// alone and the card laid over it, whatever its size, place, corners,
// shadow and the window's scale: the painter may skip the shadow under an
// opaque card, never where the card lets it show.
TEST(Render, ACardOverItsShadowPaintsAsTheShadowAloneThenTheCard) {
  struct CardCase {
    Rect bounds;
    float radius;
    Shadow shadow;
    Color card;
    float scale;
  };
  const Shadow soft{Color::rgb8(0x3E, 0x30, 0x20, 0.20f), {0, 6}, 24};
  const Shadow dark{Color::black.with_alpha(0.60f), {0, 6}, 24};
  const Shadow hard{Color::black.with_alpha(0.5f), {3, 4}, 0};
  const CardCase cases[] = {
      {{20, 20, 120, 90}, 12, soft, Color::from_hex(0xFFFDF8), 1},
      {{20.5f, 17.25f, 101.3f, 77.7f}, 12, dark, Color::from_hex(0x2A2622), 1},
      {{20.5f, 17.25f, 101.3f, 77.7f}, 8, soft, Color::from_hex(0xFFFDF8), 1.5f},
      {{30, 25, 90, 60}, 0, soft, Color::from_hex(0xEEEEEE), 2},
      {{30, 25, 90, 60}, 6, hard, Color::from_hex(0xEEEEEE), 1},
      {{50, 40, 10, 8}, 4, dark, Color::from_hex(0xFFFFFF), 2},  // smaller than its corners
      {{-30, -20, 100, 80}, 10, soft, Color::from_hex(0xFFFDF8), 1},  // partly off the window
      {{20, 20, 120, 90}, 12, soft, Color::from_hex(0xFFFDF8).with_alpha(0.7f), 1},  // a translucent card shows it
  };
  for (const CardCase& c : cases) {
    const auto stripes = [](DrawList& list) {
      for (int i = 0; i < 8; ++i)
        list.fill_quad(Rect(0, float(i) * 20, 200, 10), Background(Color::from_hex(i % 2 ? 0x3060C0 : 0xC06030)));
    };
    DrawList one;
    stripes(one);
    one.push_clip(Rect(5, 5, 190, 150));
    one.fill_quad(c.bounds, Background(c.card), Border{Color::from_hex(0x806040), 1, Radius(c.radius)}, c.shadow);
    one.pop_clip();
    DrawList two;
    stripes(two);
    two.push_clip(Rect(5, 5, 190, 150));
    two.fill_quad(c.bounds, Background(), Border{Color::transparent, 0, Radius(c.radius)}, c.shadow);
    two.fill_quad(c.bounds, Background(c.card), Border{Color::from_hex(0x806040), 1, Radius(c.radius)});
    two.pop_clip();
    const Snapshot a = render_list(one, {200, 160}, Color::white, c.scale);
    const Snapshot b = render_list(two, {200, 160}, Color::white, c.scale);
    ASSERT_EQ(a.width, b.width);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) differ += a.rgba[i] != b.rgba[i];
    EXPECT_EQ(differ, 0u) << c.bounds.x << "," << c.bounds.y << " " << c.bounds.width << "x" << c.bounds.height
                          << " radius " << c.radius << " blur " << c.shadow.blur << " at " << c.scale;
  }
}

// A translucent wash over the window just before an opaque card (a
// dialog's scrim) paints the same pixels as the wash and the card painted
// apart, whatever their sizes, places, corners and the window's scale: the
// painter may leave out only the part of the wash the card paints over.
TEST(Render, AWashBeforeAnOpaqueCardPaintsAsTheWashThenTheCard) {
  struct WashCase {
    Rect wash, card;
    float radius;
    Color wash_colour, card_colour;
    float scale;
  };
  const Color scrim = Color::black.with_alpha(0.35f);
  const Color paper = Color::from_hex(0xFFFDF8);
  const WashCase cases[] = {
      {{0, 0, 200, 160}, {30, 20, 140, 120}, 16, scrim, paper, 1},
      {{0, 0, 200, 160}, {30.5f, 19.25f, 140.3f, 117.7f}, 12, scrim, Color::from_hex(0x2A2622), 1.5f},
      {{10.5f, 5.25f, 170.5f, 140.75f}, {30, 20, 140, 120}, 0, Color::from_hex(0x203040).with_alpha(0.6f), paper, 2},
      {{40, 30, 60, 50}, {20, 10, 160, 140}, 8, scrim, paper, 1},  // the card covers the whole wash
      {{0, 0, 200, 160}, {150, 100, 120, 100}, 10, scrim, paper, 1},  // the card runs past the wash
      {{0, 0, 100, 160}, {120, 20, 60, 60}, 4, scrim, paper, 1.5f},  // apart
      {{0, 0, 200, 160}, {30, 20, 140, 120}, 16, scrim, paper.with_alpha(0.8f), 1},  // a translucent card shows it
  };
  for (const WashCase& c : cases) {
    auto scene = [&c](bool apart) {
      DrawList list;
      for (int i = 0; i < 8; ++i)
        list.fill_quad(Rect(0, float(i) * 20, 200, 10), Background(Color::from_hex(i % 2 ? 0x3060C0 : 0xC06030)));
      list.fill_quad(c.wash, Background(c.wash_colour));
      if (apart) {
        list.push(op::PushTransform{});
        list.push(op::PopTransform{});
      }
      list.fill_quad(c.card, Background(c.card_colour), Border{Color::from_hex(0x806040), 1, Radius(c.radius)},
                     Shadow{Color::black.with_alpha(0.2f), {0, 6}, 24});
      return list;
    };
    const Snapshot a = render_list(scene(false), {200, 160}, Color::white, c.scale);
    const Snapshot b = render_list(scene(true), {200, 160}, Color::white, c.scale);
    ASSERT_EQ(a.width, b.width);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) differ += a.rgba[i] != b.rgba[i];
    EXPECT_EQ(differ, 0u) << "wash " << c.wash.x << "," << c.wash.y << " " << c.wash.width << "x" << c.wash.height
                          << " card " << c.card.x << "," << c.card.y << " at " << c.scale;
  }
}

// A kept layer rebuilt at the size of one that has gone paints its own
// content only: the same pixels as a layer rasterised into a new image,
// nothing left of the one before, at every scale, whether or not it starts
// with a fill (moved into place) that may cover the whole layer.
TEST(Render, ALayerRebuiltAtTheSizeOfAGoneOneShowsNothingOfIt) {
  enum class First { Nothing, OpaqueOverAll, OpaqueShortOfAnEdge, TranslucentOverAll };
  struct RebuiltLayerCase {
    Size size;
    float scale;
    First first = First::Nothing;
  };
  const RebuiltLayerCase cases[] = {{{37, 23}, 1},
                                    {{37, 23}, 2},
                                    {{41.5f, 19}, 1.5f},
                                    {{37, 23}, 1, First::OpaqueOverAll},
                                    {{41.5f, 19}, 1.5f, First::OpaqueOverAll},
                                    {{37, 23}, 1, First::OpaqueShortOfAnEdge},
                                    {{41.5f, 19}, 1.5f, First::OpaqueShortOfAnEdge},
                                    {{37, 23}, 2, First::TranslucentOverAll}};
  for (const RebuiltLayerCase& c : cases) {
    const auto layer_of = [&](bool before) {
      auto list = std::make_shared<DrawList>();
      list->layer = c.size;
      if (before) {
        list->fill_quad(Rect(0, 0, c.size.width, c.size.height), Background(Color::from_hex(0xC03020)));
        return Geometry(std::move(list));
      }
      if (c.first != First::Nothing) {
        // The sea of a map: the frame moved by its offset, the fill moved back.
        const Vector offset{-13.25f, 7.5f};
        const float short_by = c.first == First::OpaqueShortOfAnEdge ? 0.5f : 0;
        list->push(op::Translate{offset});
        list->push(op::FillPath{Path::make_rectangle({-offset.x, -offset.y}, {c.size.width - short_by, c.size.height}),
                                Fill(c.first == First::TranslucentOverAll ? Color::from_hex(0x30A050).with_alpha(0.5f)
                                                                          : Color::from_hex(0x30A050))});
        list->push(op::Translate{Vector{-offset.x, -offset.y}});
      }
      list->fill_quad(Rect(4, 3, 20, 12), Background(Color::from_hex(0x2050C0).with_alpha(0.5f)),
                      Border{Color::from_hex(0x106030), 1, Radius(4)});
      return Geometry(std::move(list));
    };
    const auto painted = [&](const Geometry& g) {
      DrawList frame;
      frame.push(op::DrawGeometry{g, {}, Rect(0, 0, kInfinity, kInfinity)});
      return render_list(frame, c.size, Color::white, c.scale);
    };
    const Geometry fresh = layer_of(false);
    const Snapshot expected = painted(fresh);  // no gone layer of this size yet: a new image
    Geometry gone = layer_of(true);
    const Snapshot before = painted(gone);
    gone.reset();
    const Snapshot rebuilt = painted(layer_of(false));
    EXPECT_NE(before.rgba, expected.rgba);
    EXPECT_EQ(rebuilt.rgba, expected.rgba) << c.size.width << "x" << c.size.height << " at " << c.scale << ", first "
                                           << int(c.first);
  }
}
