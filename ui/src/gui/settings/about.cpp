#include "gui/settings/about.hpp"

#include <utility>

#include "app_identity.hpp"
#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/settings/cards.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::Element about_card(const OverlayContext& context) {
  const AppIdentity& identity = app_identity();
  // Without a site address (kSiteBaseAddress empty) there are no links.
  tk::Row links;
  links.spacing(8);
  if (identity.docs_page_path)
    if (auto address = site_page_url(*identity.docs_page_path))
      links.push(settings_link_button(lookup_text("info.guides"), std::move(*address)));
  if (auto address = site_page_url("/contact/")) links.push(settings_link_button(lookup_text("info.contact"), std::move(*address)));

  std::vector<tk::Element> children{
      settings_row(lookup_text("app.title"), "v" + identity.version, tk::element(std::move(links))),
      tk::element(sized_text(lookup_text("info.about"), 13)),
      tk::element(sized_text(lookup_text("info.licenses_fonts"), 12).style(muted_text_style))};
  const ProductProfile* product = context.app->profile.get();
  if (!product || !product->zero_value()) {
    children.push_back(tk::element(sized_text(lookup_text("info.licenses_places"), 12).style(muted_text_style)));
    children.push_back(tk::element(sized_text(lookup_text("info.licenses_era"), 12).style(muted_text_style)));
  }
  return icon_titled_card("home", lookup_text("settings.card_about"), std::nullopt, std::move(children));
}

}  // namespace corvane::ui
