#include "gui/app/message.hpp"

#include "gui/app/messages/groups.hpp"

namespace corvane::ui {
namespace {

const MessageGroups& default_groups() {
  static const MessageGroups value{};
  return value;
}

}  // namespace

template <class T>
  requires requires { typename T::cv_group; }
Message::Message(T value)
    : groups_(std::make_unique<MessageGroups>(MessageGroups{MessageGroups::Variant(
          std::in_place_type<typename T::cv_group>,
          typename T::cv_group{typename T::cv_group::Variant(std::in_place_type<T>, std::move(value))})})) {}

// The conversion of every variant, from the tables.
#define CV_INST_U(Name) template Message::Message(m::Name);
#define CV_INST_P(Name, ...) CV_INST_U(Name)
#define CV_INST_GROUP(Group, OwnerName, TABLE) TABLE(CV_INST_U, CV_INST_P, CV_INST_P)
CORVANE_MSG_GROUPS(CV_INST_GROUP)
#undef CV_INST_GROUP
#undef CV_INST_P
#undef CV_INST_U

Message::Message() noexcept = default;
Message::Message(const Message& other)
    : groups_(other.groups_ ? std::make_unique<MessageGroups>(*other.groups_) : nullptr) {}
Message::Message(Message&& other) noexcept = default;
Message& Message::operator=(const Message& other) {
  if (this != &other) groups_ = other.groups_ ? std::make_unique<MessageGroups>(*other.groups_) : nullptr;
  return *this;
}
Message& Message::operator=(Message&& other) noexcept = default;
Message::~Message() = default;

const MessageGroups& Message::groups() const { return groups_ ? *groups_ : default_groups(); }

MessageGroups& Message::groups() {
  make_own();
  return *groups_;
}

void Message::make_own() {
  if (!groups_) groups_ = std::make_unique<MessageGroups>();
}

bool Message::operator==(const Message& other) const { return groups() == other.groups(); }

const void* Message::held_variant_key() const {
  return visit_variant(*this, [](const auto& v) -> const void* { return &std::remove_cvref_t<decltype(v)>::cv_name; });
}

const void* Message::held_variant() const {
  return visit_variant(*this, [](const auto& v) -> const void* { return &v; });
}

const void* Message::held_group_key() const {
  return std::visit([](const auto& g) -> const void* { return &std::remove_cvref_t<decltype(g)>::cv_name; },
                    groups().v);
}

const void* Message::held_group() const {
  return std::visit([](const auto& g) -> const void* { return &g; }, groups().v);
}

Owner owner_of(const Message& message) {
  return std::visit([](const auto& group) { return std::remove_cvref_t<decltype(group)>::owner; },
                    message.groups().v);
}

std::string_view variant_name(const Message& message) {
  return visit_variant(message, [](const auto& v) { return std::remove_cvref_t<decltype(v)>::cv_name; });
}

}  // namespace corvane::ui
