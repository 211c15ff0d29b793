// The message's own operations, through its group's table; nothing here
// depends on any group's variant.
#include "gui/app/message.hpp"

#include <utility>

#include "gui/app/messages/ops.hpp"

namespace corvane::ui {
namespace {

// A default message is the first group's first variant; the group is only
// declared here, its table is defined in its operations file.
template <class First, class...>
using first_of = First;
#define CV_GROUP_ARG(Group, OwnerName, TABLE) Group,
using FirstGroup = first_of<CORVANE_MSG_GROUPS(CV_GROUP_ARG) void>;
#undef CV_GROUP_ARG

const MessageOps& first_group_ops() { return group_ops(static_cast<const FirstGroup*>(nullptr)); }

}  // namespace

Message::Message(const Message& other)
    : ops_(other.ops_), record_(other.record_ ? other.ops_->copy(other.record_) : nullptr) {}

Message::Message(Message&& other) noexcept
    : ops_(std::exchange(other.ops_, nullptr)), record_(std::exchange(other.record_, nullptr)) {}

Message& Message::operator=(const Message& other) {
  if (this != &other) {
    Message copy(other);
    std::swap(ops_, copy.ops_);
    std::swap(record_, copy.record_);
  }
  return *this;
}

Message& Message::operator=(Message&& other) noexcept {
  if (this != &other) {
    if (record_) ops_->destroy(record_);
    ops_ = std::exchange(other.ops_, nullptr);
    record_ = std::exchange(other.record_, nullptr);
  }
  return *this;
}

Message::~Message() {
  if (record_) ops_->destroy(record_);
}

const MessageOps& Message::ops() const { return ops_ ? *ops_ : first_group_ops(); }

const void* Message::record() const { return record_ ? record_ : ops().default_record(); }

void Message::make_own() {
  if (record_) return;
  ops_ = &first_group_ops();
  record_ = ops_->copy(ops_->default_record());
}

bool Message::operator==(const Message& other) const {
  const MessageOps& a = ops();
  return &a == &other.ops() && a.equal(record(), other.record());
}

const void* Message::held_variant_key() const { return ops().variant_key(record()); }

const void* Message::held_variant() const { return ops().variant(record()); }

const void* Message::held_group_key() const { return ops().group_key; }

const void* Message::held_group() const { return record(); }

Owner owner_of(const Message& message) { return message.ops().owner; }

std::string_view variant_name(const Message& message) {
  return *static_cast<const std::string_view*>(message.held_variant_key());
}

}  // namespace corvane::ui
