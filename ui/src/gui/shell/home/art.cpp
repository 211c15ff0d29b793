/*
 * Supplies the home screen's artwork and the pieces built on it. Embedded pictures become image
 * handles held in statics, so repeated calls reuse the same handle, and the logos come by
 * reference from a shared store. The brand header and the tile button are assembled afresh on each
 * call from those handles and the kit's styles.
 */
#include "gui/shell/home/art.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include "assets.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The handle takes a vector of its own, so the embedded bytes are copied. An unknown path gives a
// default handle instead of an error.
tk::ImageHandle embedded_png(const char* path) {
  const auto bytes = assets::embedded_asset(path);
  if (!bytes) return {};
  return tk::ImageHandle::from_bytes(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
}

}  // namespace

const tk::ImageHandle& home_backdrop_image(bool dark) {
  // Statics: one handle (and one identity for the painter's cache) per process.
  static const tk::ImageHandle light = embedded_png("art/home_backdrop_light.png");
  // Both themes' handles are made on the first call, whichever is asked for, so a later theme
  // switch only picks the other reference.
  static const tk::ImageHandle dark_one = embedded_png("art/home_backdrop_dark.png");
  return dark ? dark_one : light;
}

tk::Element home_backdrop(bool dark) {
  return tk::element(tk::image(home_backdrop_image(dark))
                         .width(tk::fill())
                         .height(tk::fill())
                         .content_fit(tk::ContentFit::Cover));
}

const std::optional<LogoHandles>& shell_logo_handles(const ProductProfile& profile) {
  return shared_logo_handles(profile);
}

// Returns the Column and not an Element, so that a caller can still push below the accent bar.
tk::Column home_brand_header(const ProductProfile& profile, bool dark, std::string title) {
  tk::Column column;
  column.spacing(14).align_x(tk::Alignment::Center);
  if (const auto& logos = shell_logo_handles(profile))
    column.push(tk::image(dark ? logos->dark : logos->light).width(tk::fixed(210)));
  column.push(sized_text(std::move(title), 30).font(tk::Font::named("Fraunces", tk::Weight::Semibold)));
  column.push(accent_bar());
  return column;
}

tk::Element home_tile_button(std::string caption, std::string name, Message message) {
  // The badge must be built before the words: the initials are read from `name`, which is moved
  // away in the next statement.
  auto badge = tk::container(sized_text(initials_of(name), 15)
                                 .font(tk::Font::named("Fraunces", tk::Weight::Semibold))
                                 .style(primary_text_style))
                   .width(tk::fixed(40))
                   .height(tk::fixed(40))
                   .center()
                   .style(initials_badge_style);
  auto words = tk::column({sized_text(std::move(caption), 12).style(muted_text_style),
                           sized_text(std::move(name), 14).font(tk::Font::named("Inter", tk::Weight::Semibold))})
                   .spacing(2);
  // The flexible space takes up the spare width and pushes the "›" to the right edge, however
  // short the name is.
  auto content = tk::row({std::move(badge), std::move(words), tk::horizontal_space(),
                          sized_text("›", 17).style(faint_text_style)})
                     .spacing(8)
                     .width(tk::fill())
                     .align_y(tk::Alignment::Center);
  return tk::element(tk::button(std::move(content))
                         .width(tk::fixed(264))
                         .padding(12)
                         .style(card_button_style)
                         .on_press(msg(std::move(message))));
}

}  // namespace corvane::ui
