#pragma once
// What a group's operations file compiles: the group's record, the
// conversion of each of its variants to a Message and the group's table of
// operations (ops.hpp). Only the files under messages/ops/ include this
// header, each for a few related groups, with their entries of
// CORVANE_MSG_GROUPS:
//   #include "gui/app/messages/group_ops.hpp"
//   CV_GROUP_OPS(WindowMsgs, Window, CORVANE_MSGS_WINDOW)
// Such a file defines no other group's record (groups.hpp would define them
// all), so its cost is that of its own groups. Related groups share one file
// because they share payload types, whose copies, comparisons and debug
// forms are then compiled once; a file holds up to about a hundred
// variants, and a group that does not fit starts a new file.
#include <new>
#include <string_view>
#include <utility>
#include <variant>

#include "gui/app/message.hpp"
#include "gui/app/messages/debug_writer.hpp"
#include "gui/app/messages/ops.hpp"

namespace corvane::ui {

template <class T>
  requires requires { typename T::cv_group; }
Message::Message(T value)
    : ops_(&group_ops(static_cast<const typename T::cv_group*>(nullptr))),
      record_(new typename T::cv_group(std::in_place_type<T>, std::move(value))) {}

namespace cv_detail {

// The groups as CORVANE_MSG_GROUPS lists them: an operations file's entry
// must be one of them, so that its record is the one groups.hpp defines.
struct ListedGroup {
  std::string_view group;
  Owner owner;
  std::string_view table;
};
#define CV_LISTED_GROUP(Group, OwnerName, TABLE) ListedGroup{#Group, Owner::OwnerName, #TABLE},
inline constexpr ListedGroup kListedGroups[] = {CORVANE_MSG_GROUPS(CV_LISTED_GROUP)};
#undef CV_LISTED_GROUP
constexpr bool is_listed_group(std::string_view group, Owner owner, std::string_view table) {
  for (const ListedGroup& g : kListedGroups) {
    if (g.group == group && g.owner == owner && g.table == table) return true;
  }
  return false;
}

template <class G>
struct GroupOps {
  static const void* default_record() {
    static const G value{};
    return &value;
  }
  static void* copy(const void* record) { return new G(*static_cast<const G*>(record)); }
  static void destroy(void* record) noexcept { delete static_cast<G*>(record); }
  static bool equal(const void* a, const void* b) { return *static_cast<const G*>(a) == *static_cast<const G*>(b); }
  static const void* variant_key(const void* record) {
    return std::visit([](const auto& v) -> const void* { return &std::remove_cvref_t<decltype(v)>::cv_name; },
                      static_cast<const G*>(record)->alt);
  }
  static const void* variant(const void* record) {
    return std::visit([](const auto& v) -> const void* { return &v; }, static_cast<const G*>(record)->alt);
  }
  static void debug(std::string& out, const void* record) {
    debug_form::write_group(out, *static_cast<const G*>(record));
  }
  static constexpr MessageOps table{&G::cv_name, G::owner, &default_record, &copy,   &destroy,
                                    &equal,      &variant_key, &variant,  &debug};
};

}  // namespace cv_detail
}  // namespace corvane::ui

#define CV_OPS_INST_U(Name) template Message::Message(m::Name);
#define CV_OPS_INST_P(Name, ...) CV_OPS_INST_U(Name)

// The group's record, its table and the conversion of each of its variants.
#define CV_GROUP_OPS(Group, OwnerName, TABLE)                                                   \
  namespace corvane::ui {                                                                      \
  static_assert(cv_detail::is_listed_group(#Group, Owner::OwnerName, #TABLE),                  \
                "the group's entry differs from its entry in CORVANE_MSG_GROUPS");             \
  CV_DEFINE_GROUP(Group, OwnerName, TABLE)                                                     \
  const MessageOps& group_ops(const Group*) { return cv_detail::GroupOps<Group>::table; }       \
  TABLE(CV_OPS_INST_U, CV_OPS_INST_P, CV_OPS_INST_P)                                           \
  }
