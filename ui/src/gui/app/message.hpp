#pragma once
// The one message type of the windowed program. Every variant is a struct
// in namespace corvane::ui::m, declared once in its group's table
// (gui/app/messages/); a group is a std::variant of its variants and names
// the one handler (Owner) that takes them. Message is a variant of the
// groups: m:: structs convert to it implicitly, get_if<T>() reads one back,
// owner_of() answers in one step who takes it.
//
// This header is included by every file of the windowed application: it
// pulls in no Qt, JSON, TOML or YAML, and records of other subsystems are
// only declared (messages/records.hpp).
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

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

namespace corvane::ui {

class Message {
 public:
  // The groups in chain order of their owners, then the dispatcher's.
  using Groups =
      std::variant<UpdateCheckMsgs, VaultArchiveMsgs, VaultTransferMsgs, ViewNavMsgs, GraphMsgs, TimelineSnapshotMsgs,
                   TreeMsgs, MapLayerMsgs, MapPlaybackMsgs, MapPanelMsgs, MapPlaceListMsgs, MapPlaceEditMsgs,
                   MapPresetMsgs, QueryMsgs, EditPersonMsgs, EditFamilyMsgs, EditFactMsgs, ShellFrameMsgs,
                   ShellPrefsMsgs, ShellHealthMsgs, WindowMsgs, VocabularyMsgs, GapRuleMsgs, CalendarEditMsgs,
                   MapEditorMsgs, PlaceReviewMsgs, SettingsMsgs, WrapperMsgs, LinkMsgs, HistoryMsgs, TabMsgs,
                   ShortcutMsgs, DuplicateMsgs, SourceMsgs, CaptureMsgs, ResearchMsgs, DeleteResearchMsgs,
                   PanelScopeMsgs, WatchedMsgs>;

  // A default message exists only so that containers and boxes can be
  // default-built; it is the first variant of the first group.
  Message() = default;

  template <class T>
    requires requires { typename T::cv_group; }
  Message(T value) : groups_(typename T::cv_group{std::move(value)}) {}  // NOLINT: implicit by design

  // The variant T (an m:: struct) or the group T (a ...Msgs record), or
  // nullptr when the message holds something else.
  template <class T>
  const T* get_if() const {
    if constexpr (requires { typename T::cv_group; }) {
      const auto* g = std::get_if<typename T::cv_group>(&groups_);
      return g ? std::get_if<T>(&g->alt) : nullptr;
    } else {
      return std::get_if<T>(&groups_);
    }
  }
  template <class T>
  T* get_if() {
    return const_cast<T*>(std::as_const(*this).get_if<T>());
  }

  const Groups& groups() const { return groups_; }
  Groups& groups() { return groups_; }

  bool operator==(const Message&) const = default;

 private:
  Groups groups_;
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

// Calls f with the variant held, as its m:: struct.
template <class F>
decltype(auto) visit_variant(const Message& message, F&& f) {
  return std::visit([&](const auto& group) -> decltype(auto) { return std::visit(f, group.alt); },
                    message.groups());
}

}  // namespace corvane::ui
