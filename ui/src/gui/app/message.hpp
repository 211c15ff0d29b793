#pragma once
// The one message type of the windowed program. Every variant is a struct
// in namespace corvane::ui::m, declared once in its group's table
// (gui/app/messages/); each group names the one handler (Owner) that takes
// its variants. m:: structs convert to Message implicitly, get_if<T>()
// reads one back, owner_of() answers in one step who takes it.
//
// Every file of the windowed application includes this header, so it keeps
// to the struct declarations. A message holds its group's table of
// operations (messages/ops.hpp) and the group record on the heap; each
// group's operations (construction, copies, equality, the debug form) are
// compiled with those of a few related groups in a file under
// messages/ops/, so the cost of a build grows per group and no file sees
// every variant. A handler that visits its groups includes
// gui/app/messages/groups.hpp.
// No Qt, JSON, TOML or YAML here; records of other subsystems are only
// declared (messages/records.hpp).
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/edit_form.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/update_check.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/messages/window.hpp"
#include "gui/app/messages/wrappers.hpp"

// Every group: its record, its owner and its table, in chain order of the
// owners, then the dispatcher's own. A new group also needs its entry in
// one of the files under messages/ops/ (CV_GROUP_OPS); without it the
// group's messages do not link.
#define CORVANE_MSG_GROUPS(G)                                       \
  G(UpdateCheckMsgs, UpdateCheck, CORVANE_MSGS_UPDATE_CHECK)        \
  G(VaultArchiveMsgs, Vault, CORVANE_MSGS_VAULT_ARCHIVE)            \
  G(VaultTransferMsgs, Vault, CORVANE_MSGS_VAULT_TRANSFER)          \
  G(ViewNavMsgs, Views, CORVANE_MSGS_VIEW_NAV)                      \
  G(GraphMsgs, Views, CORVANE_MSGS_GRAPH)                           \
  G(TimelineSnapshotMsgs, Views, CORVANE_MSGS_TIMELINE_SNAPSHOT)    \
  G(TreeMsgs, Views, CORVANE_MSGS_TREE)                             \
  G(MapLayerMsgs, Views, CORVANE_MSGS_MAP_LAYERS)                   \
  G(MapPlaybackMsgs, Views, CORVANE_MSGS_MAP_PLAYBACK)              \
  G(MapPanelMsgs, Views, CORVANE_MSGS_MAP_PANEL)                    \
  G(MapPlaceListMsgs, Views, CORVANE_MSGS_MAP_PLACE_LIST)           \
  G(MapPlaceEditMsgs, Views, CORVANE_MSGS_MAP_PLACE_EDIT)           \
  G(MapPresetMsgs, MapPreset, CORVANE_MSGS_MAP_PRESETS)             \
  G(QueryMsgs, Query, CORVANE_MSGS_QUERY)                           \
  G(EditPersonMsgs, EditForm, CORVANE_MSGS_EDIT_PERSON)             \
  G(EditFamilyMsgs, EditForm, CORVANE_MSGS_EDIT_FAMILY)             \
  G(EditFactMsgs, EditForm, CORVANE_MSGS_EDIT_FACTS)                \
  G(ShellFrameMsgs, Shell, CORVANE_MSGS_SHELL_FRAME)                \
  G(ShellPrefsMsgs, Shell, CORVANE_MSGS_SHELL_PREFS)                \
  G(ShellHealthMsgs, Shell, CORVANE_MSGS_SHELL_HEALTH)              \
  G(WindowMsgs, Window, CORVANE_MSGS_WINDOW)                        \
  G(VocabularyMsgs, Vocabulary, CORVANE_MSGS_VOCABULARY)            \
  G(GapRuleMsgs, GapRules, CORVANE_MSGS_GAP_RULES)                  \
  G(CalendarEditMsgs, CalendarEdit, CORVANE_MSGS_CALENDAR_EDIT)     \
  G(MapEditorMsgs, MapEditor, CORVANE_MSGS_MAP_EDITOR)              \
  G(PlaceReviewMsgs, PlaceReview, CORVANE_MSGS_PLACE_REVIEW)        \
  G(SettingsMsgs, Settings, CORVANE_MSGS_SETTINGS)                  \
  G(WrapperMsgs, Wrapper, CORVANE_MSGS_WRAPPERS)                    \
  G(LinkMsgs, Dispatcher, CORVANE_MSGS_LINKS)                       \
  G(HistoryMsgs, Dispatcher, CORVANE_MSGS_HISTORY)                  \
  G(TabMsgs, Dispatcher, CORVANE_MSGS_TABS)                         \
  G(ShortcutMsgs, Dispatcher, CORVANE_MSGS_SHORTCUT)                \
  G(DuplicateMsgs, Dispatcher, CORVANE_MSGS_DUPLICATES)             \
  G(SourceMsgs, Dispatcher, CORVANE_MSGS_SOURCES)                   \
  G(CaptureMsgs, Dispatcher, CORVANE_MSGS_CAPTURE)                  \
  G(ResearchMsgs, Dispatcher, CORVANE_MSGS_RESEARCH)                \
  G(DeleteResearchMsgs, Dispatcher, CORVANE_MSGS_DELETE_RESEARCH)   \
  G(PanelScopeMsgs, Dispatcher, CORVANE_MSGS_PANEL_SCOPES)          \
  G(WatchedMsgs, Dispatcher, CORVANE_MSGS_WATCHED)

namespace corvane::ui {

class Message {
 public:
  // The first variant of the first group, with its payload's defaults; it
  // exists so that boxes and containers can be default-built.
  Message() noexcept = default;
  // Every variant converts; defined in its group's operations file.
  template <class T>
    requires requires { typename T::cv_group; }
  Message(T value);  // NOLINT: implicit by design

  Message(const Message& other);  // a deep copy
  Message(Message&& other) noexcept;
  Message& operator=(const Message& other);
  Message& operator=(Message&& other) noexcept;
  ~Message();

  // The variant T (an m:: struct) or the group T (a ...Msgs record, from
  // messages/groups.hpp), or nullptr when the message holds something else.
  // Each static name is an inline variable, so its address names its type.
  template <class T>
  const T* get_if() const {
    if constexpr (requires { typename T::cv_group; }) {
      return held_variant_key() == &T::cv_name ? static_cast<const T*>(held_variant()) : nullptr;
    } else {
      return held_group_key() == &T::cv_name ? static_cast<const T*>(held_group()) : nullptr;
    }
  }
  template <class T>
  T* get_if() {
    if (!std::as_const(*this).get_if<T>()) return nullptr;
    make_own();
    return const_cast<T*>(std::as_const(*this).get_if<T>());
  }

  bool operator==(const Message& other) const;

 private:
  friend Owner owner_of(const Message& message);
  friend std::string_view variant_name(const Message& message);
  friend std::string debug_text(const Message& message);

  // The group's table and record; a default message answers with the first
  // group's table and its shared default record.
  const MessageOps& ops() const;
  const void* record() const;
  const void* held_variant_key() const;
  const void* held_variant() const;
  const void* held_group_key() const;
  const void* held_group() const;
  // A default message shares one read-only value; writing needs its own.
  void make_own();

  // Both null: the default message. Otherwise the group record, owned.
  const MessageOps* ops_ = nullptr;
  void* record_ = nullptr;
};

// The handler or dispatcher case that takes the message.
Owner owner_of(const Message& message);
// The variant's name ("StatusTick").
std::string_view variant_name(const Message& message);
// The log form: the name; the name and its positional values in
// parentheses; or the name and its named fields in braces. Texts and paths
// quoted, None/Some(..), Ok(..)/Err(..), enumerations by their names,
// handles to other records as the record's name and "..".
std::string debug_text(const Message& message);

}  // namespace corvane::ui
