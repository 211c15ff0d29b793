// The screens without an open vault: the picker, the loading screen and the
// error screen; and the picker's list of known vaults.
#include <array>
#include <mutex>
#include <string_view>
#include <utility>

#include "config/legacy_keys.hpp"
#include "config/settings_file.hpp"
#include "config/settings_reader.hpp"
#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/root/root.hpp"
#include "i18n/locale.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "tk/image.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The code is both what is compared with the current language and what SetLanguage carries. The
// label is the language's own name and bypasses lookup_text, so a reader can find it whatever
// language the screen is in.
struct Language {
  std::string_view code;
  std::string_view label;
};
// The buttons appear in this order. The array size must follow the list: an entry too many fails
// to compile, while one too few leaves an empty pair that language_row would draw as a blank
// button.
constexpr std::array<Language, 5> kLanguages{{
    {"en", "English"},
    {"pl", "Polski"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
}};

// Shared by the intro, the vault buttons, the name field and the closing hint, so their edges line
// up in the centred column.
constexpr float kPickerWidth = 480;

// At `size`, with the toolkit's default line height (not sized_text's).
tk::Text sized_plain(std::string content, float size) { return tk::text(std::move(content)).size(size); }
// At the toolkit's default size.
tk::Text plain(std::string content) { return tk::text(std::move(content)); }

// The light and dark logo handles, made from the first profile that asks and
// kept for the run: rebuilding them per redraw would decode them every frame.
struct PickerLogos {
  // Either may stay empty. Once picker_logos has filled them, an empty dark means that light is
  // empty too.
  std::optional<tk::ImageHandle> light, dark;
};

// Later calls ignore their profile argument and return the same handles. The reference stays valid
// because the handles are static.
const PickerLogos& picker_logos(const ProductProfile& profile) {
  static std::once_flag once;
  static PickerLogos handles;
  // If building a handle throws, the flag stays unset and the next call tries again.
  std::call_once(once, [&] {
    const std::vector<LogoImage> logos = profile.logo_images();
    auto handle = [](const LogoImage& logo) {
      return tk::ImageHandle::from_bytes(std::vector<std::uint8_t>(logo.png.begin(), logo.png.end()));
    };
    // Position decides the role: the first image is for light themes, the second for dark ones. An
    // image without bytes leaves its slot unset.
    if (!logos.empty() && !logos[0].png.empty()) handles.light = handle(logos[0]);
    if (logos.size() > 1 && !logos[1].png.empty()) handles.dark = handle(logos[1]);
    // The fallback runs one way only. A profile with a single logo shows it in both themes, but
    // one whose first image is empty shows no logo in a light theme.
    if (!handles.dark) handles.dark = handles.light;
  });
  return handles;
}

// Gives nothing without a profile or a usable image; the callers then add no item, so the column
// has no empty gap at its top.
std::optional<tk::Element> logo_of(const App& app, float width) {
  if (!app.profile) return std::nullopt;
  const PickerLogos& logos = picker_logos(*app.profile);
  // Chosen anew on each call, so a change of theme swaps the logo without rebuilding a handle.
  const std::optional<tk::ImageHandle>& chosen = app.theme().is_dark() ? logos.dark : logos.light;
  if (!chosen) return std::nullopt;
  return tk::element(tk::image(*chosen).width(tk::fixed(width)));
}

tk::Element language_row() {
  const LanguageCode current = current_language();
  std::vector<tk::Element> buttons;
  for (const Language& language : kLanguages) {
    // A regional code ("en-GB") matches no button.
    const bool chosen = current == language.code;
    buttons.push_back(tk::element(tk::button(sized_plain(std::string(language.label), 13))
                                      .padding(tk::Padding(4, 12))
                                      .style(chosen ? primary_pill_style : pill_button_style)
                                      .on_press(msg(m::SetLanguage{std::string(language.code)}))));
  }
  return tk::element(tk::row(std::move(buttons)).spacing(8));
}

// The message carries the entry's id, not the name or path shown, so two vaults with the same name
// still open separately. The lossy decoding of the path therefore affects only what is displayed.
tk::Element known_vault_button(const VaultEntry& entry) {
  tk::Element content = tk::element(
      tk::column({sized_plain(entry.name, 14), sized_plain(text::decode_utf8_lossy(entry.path.string()), 12).style(muted_text_style)})
          .spacing(4));
  return tk::element(tk::button(std::move(content))
                         .width(tk::fixed(kPickerWidth))
                         .padding(tk::Padding(6, 12))
                         .style(pill_button_style)
                         .on_press(msg(m::OpenArchive{entry.id})));
}

bool has_sample(const App& app) { return app.profile && !app.profile->sample_gedcom().file_bytes.empty(); }

}  // namespace

// Reads the state and changes nothing. In a phase other than NoVault it still draws, with an empty
// name and no known vaults.
tk::Element vault_picker_view(const App& app) {
  static const std::vector<VaultEntry> kNone;
  const NoVault* picker = std::get_if<NoVault>(&app.phase);
  const std::string typed = picker ? picker->typed_name : std::string();
  // Both branches are const lvalues, so the list is bound without a copy; a temporary in place of
  // kNone would force one on every redraw.
  const std::vector<VaultEntry>& known = picker ? picker->known_vaults : kNone;

  std::vector<tk::Element> items;
  if (auto logo = logo_of(app, 190)) items.push_back(std::move(*logo));
  items.push_back(tk::element(
      sized_plain(lookup_text("app.title"), 30).font(tk::Font::named("Fraunces", tk::Weight::Semibold))));
  items.push_back(accent_bar());
  items.push_back(language_row());
  items.push_back(tk::element(sized_plain(lookup_text("app.vault_intro"), 14).width(tk::fixed(kPickerWidth))));
  for (const VaultEntry& entry : known) items.push_back(known_vault_button(entry));
  // The field shows typed_name from the state, so a keystroke has to travel through
  // ArchiveNameTyped and back before it appears here.
  items.push_back(tk::element(padded_text_input(lookup_text("app.archive_name_hint"), typed)
                                  .on_input([](std::string text) { return msg(m::ArchiveNameTyped{std::move(text)}); })
                                  .on_submit(msg(m::CreateArchive{}))
                                  .width(tk::fixed(kPickerWidth))
                                  .id("archive-name")));
  tk::Button create = tk::button(plain(lookup_text("app.create_archive")))
                          .padding(tk::Padding(6, 12))
                          .style(primary_pill_style);
  // A name of spaces alone trims to nothing, so the button gets no message; "Smith" gives it
  // CreateArchive.
  if (!text::trim(typed).empty()) create.on_press(msg(m::CreateArchive{}));
  items.push_back(tk::element(std::move(create)));
  items.push_back(tk::element(tk::button(sized_plain(lookup_text("app.bring_in_folder"), 13))
                                  .padding(tk::Padding(5, 10))
                                  .style(pill_button_style)
                                  .on_press(msg(m::BringInFolderPicker{}))));
  if (has_sample(app))
    items.push_back(tk::element(tk::button(sized_plain(lookup_text("app.try_demo"), 13))
                                    .padding(tk::Padding(5, 10))
                                    .style(pill_button_style)
                                    .on_press(msg(m::OpenDemoVault{}))));
  items.push_back(tk::element(
      sized_plain(lookup_text("app.vault_gedcom_hint"), 12).width(tk::fixed(kPickerWidth)).style(muted_text_style)));

  tk::Element column = tk::element(
      tk::column(std::move(items)).padding(40).spacing(14).align_x(tk::Alignment::Center));
  // Centring is split in two: this container centres across the width inside the scrollable, and
  // the outer one centres the scrollable in the window's height.
  tk::Element centred = tk::element(tk::container(std::move(column)).width(tk::fill()).center_x().id("vault-picker"));
  return tk::element(tk::container(tk::scrollable(std::move(centred))).width(tk::fill()).height(tk::fill()).center_y());
}

tk::Element loading_screen_view(const App& app) {
  const Loading* loading = std::get_if<Loading>(&app.phase);
  std::vector<tk::Element> items;
  if (auto logo = logo_of(app, 150)) items.push_back(std::move(*logo));
  // The spinner takes its time from the app's clock and keeps no state here.
  items.push_back(activity_spinner(app.clock));
  items.push_back(tk::element(sized_plain(loading ? loading->message : std::string(), 13).style(muted_text_style)));
  tk::Element column = tk::element(tk::column(std::move(items)).spacing(14).align_x(tk::Alignment::Center));
  return tk::element(tk::container(std::move(column)).width(tk::fill()).height(tk::fill()).center().id("loading-screen"));
}

// The stored error text is shown as it stands, and the one control leads away through
// SwitchArchive.
tk::Element vault_error_view(const App& app) {
  const Failed* failed = std::get_if<Failed>(&app.phase);
  tk::Element column = tk::element(
      tk::column({sized_plain(lookup_text("app.error"), 24), plain(failed ? failed->error : std::string()),
                  tk::button(plain(lookup_text("app.pick_another_vault")))
                      .padding(tk::Padding(5, 10))
                      .style(pill_button_style)
                      .on_press(msg(m::SwitchArchive{}))})
          .spacing(12)
          .padding(20)
          .align_x(tk::Alignment::Start));
  return tk::element(tk::container(std::move(column)).width(tk::fill()).height(tk::fill()).center().id("error-screen"));
}

// --- Known vaults

std::vector<VaultEntry> read_known_vaults_quietly(const std::filesystem::path& file) {
  return load_app_config_quietly(file).vaults;
}

// Decides whether a message should make the picker read its list again. The two named messages are
// tested first, so their answers hold whatever owner they have: typing a name does not reread the
// config file at every letter, and a language change does.
bool rereads_known_vaults(const Message& message) {
  if (message.get_if<m::ArchiveNameTyped>()) return false;
  if (message.get_if<m::SetLanguage>()) return true;
  return owner_of(message) == Owner::Vault;
}

// Does nothing outside the picker. The first call there reads the list whatever reread says; after
// that only reread = true does, so a typed letter returns early and SetLanguage loads the file
// again.
void refresh_known_vaults(App& app, bool reread) {
  NoVault* picker = std::get_if<NoVault>(&app.phase);
  if (!picker || (picker->known_vaults_read && !reread)) return;
  picker->known_vaults = read_known_vaults_quietly(app_config_path());
  // Set even when the list came back empty, otherwise a user with no vaults would cause a read on
  // every call.
  picker->known_vaults_read = true;
}

}  // namespace corvane::ui
