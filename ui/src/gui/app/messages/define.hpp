#pragma once
// The declaration machinery of the message tables. Each message group lists
// its variants once, in a table macro of three kinds of entry:
//   U(Name)                        no payload
//   P(Name, T0, T1, ...)           positional values (members v0, v1, ...)
//   N(Name, (T, field), ...)       named fields
// and each entry becomes one struct in namespace corvane::ui::m with its name,
// its shape, a tuple view of its members and a defaulted equality. The debug
// form (messages/debug_writer.hpp) and every table-wide check read that
// metadata, so nothing is written per variant by hand. Payload records and
// enumerations with data use the same entries (CV_REC_*), minus the group.
//
// A type that contains a comma (std::pair<A, B>) cannot stand in an entry;
// such types get an alias first (types.hpp).
#include <cstdint>
#include <string_view>
#include <tuple>
#include <variant>

namespace corvane::ui {

enum class CvShape : std::uint8_t { Unit, Positional, Named };

// A group's table of operations (messages/ops.hpp).
struct MessageOps;

namespace cv_detail {
// The i-th comma-separated word of a stringised enumerator list, trimmed.
constexpr std::string_view nth_word(std::string_view list, std::size_t i) {
  std::size_t start = 0;
  for (std::size_t k = 0; k < i; ++k) {
    start = list.find(',', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  std::size_t end = list.find(',', start);
  std::string_view w = list.substr(start, end == std::string_view::npos ? list.size() - start : end - start);
  while (!w.empty() && (w.front() == ' ' || w.front() == '\n' || w.front() == '\t')) w.remove_prefix(1);
  while (!w.empty() && (w.back() == ' ' || w.back() == '\n' || w.back() == '\t')) w.remove_suffix(1);
  return w;
}
// std::variant of the listed types; the first argument (void) only absorbs
// the leading comma of a table expansion.
template <class...> struct variant_of;
template <class... Ts> struct variant_of<void, Ts...> { using type = std::variant<Ts...>; };
template <class... Ts> using variant_of_t = typename variant_of<Ts...>::type;

}  // namespace cv_detail

}  // namespace corvane::ui

// --- for-each over up to eight entries, with the entry's index -------------
#define CV_FE_1(M, a) M(0, a)
#define CV_FE_2(M, a, b) CV_FE_1(M, a) M(1, b)
#define CV_FE_3(M, a, b, c) CV_FE_2(M, a, b) M(2, c)
#define CV_FE_4(M, a, b, c, d) CV_FE_3(M, a, b, c) M(3, d)
#define CV_FE_5(M, a, b, c, d, e) CV_FE_4(M, a, b, c, d) M(4, e)
#define CV_FE_6(M, a, b, c, d, e, f) CV_FE_5(M, a, b, c, d, e) M(5, f)
#define CV_FE_7(M, a, b, c, d, e, f, g) CV_FE_6(M, a, b, c, d, e, f) M(6, g)
#define CV_FE_8(M, a, b, c, d, e, f, g, h) CV_FE_7(M, a, b, c, d, e, f, g) M(7, h)
#define CV_FE_PICK(_1, _2, _3, _4, _5, _6, _7, _8, NAME, ...) NAME
#define CV_FOR_EACH(M, ...) \
  CV_FE_PICK(__VA_ARGS__, CV_FE_8, CV_FE_7, CV_FE_6, CV_FE_5, CV_FE_4, CV_FE_3, CV_FE_2, CV_FE_1, )(M, __VA_ARGS__)

// Members of positional entries: v0, v1, ...; of named entries: their names.
// The field names of a named entry are one text, "a,b,", and the tuple view
// is a template: both cost nothing in files that never print a message.
#define CV_POS_DECL(i, T) T v##i{};
#define CV_POS_REF(i, T) , v##i
#define CV_NAMED_DECL_(T, n) T n{};
#define CV_NAMED_DECL(i, p) CV_NAMED_DECL_ p
#define CV_NAMED_REF_(T, n) , n
#define CV_NAMED_REF(i, p) CV_NAMED_REF_ p
#define CV_NAMED_STR_(T, n) #n ","
#define CV_NAMED_STR(i, p) CV_NAMED_STR_ p

// The tuple views drop the leading comma through a first dummy argument;
// CV_TIE expands its argument first, so that CV_TIE_ sees the commas.
#define CV_TIE_(first, ...) std::tie(__VA_ARGS__)
#define CV_TIE(...) CV_TIE_(__VA_ARGS__)

#define CV_STRUCT_U(Name, EXTRA)                                              \
  struct Name {                                                               \
    EXTRA                                                                     \
    static constexpr std::string_view cv_name = #Name;                        \
    static constexpr ::corvane::ui::CvShape cv_shape = ::corvane::ui::CvShape::Unit; \
    template <int = 0> auto cv_fields() const { return std::tuple<>{}; }                         \
    bool operator==(const Name&) const = default;                             \
  };

#define CV_STRUCT_P(Name, EXTRA, ...)                                         \
  struct Name {                                                               \
    EXTRA                                                                     \
    CV_FOR_EACH(CV_POS_DECL, __VA_ARGS__)                                     \
    static constexpr std::string_view cv_name = #Name;                        \
    static constexpr ::corvane::ui::CvShape cv_shape = ::corvane::ui::CvShape::Positional; \
    template <int = 0> auto cv_fields() const { return CV_TIE(0 CV_FOR_EACH(CV_POS_REF, __VA_ARGS__)); } \
    bool operator==(const Name&) const = default;                             \
  };

#define CV_STRUCT_N(Name, EXTRA, ...)                                         \
  struct Name {                                                               \
    EXTRA                                                                     \
    CV_FOR_EACH(CV_NAMED_DECL, __VA_ARGS__)                                   \
    static constexpr std::string_view cv_name = #Name;                        \
    static constexpr ::corvane::ui::CvShape cv_shape = ::corvane::ui::CvShape::Named; \
    static constexpr std::string_view cv_field_names = CV_FOR_EACH(CV_NAMED_STR, __VA_ARGS__); \
    template <int = 0> auto cv_fields() const { return CV_TIE(0 CV_FOR_EACH(CV_NAMED_REF, __VA_ARGS__)); } \
    bool operator==(const Name&) const = default;                             \
  };

// Payload records and the cases of enumerations with data.
#define CV_REC_U(Name) CV_STRUCT_U(Name, )
#define CV_REC_P(Name, ...) CV_STRUCT_P(Name, , __VA_ARGS__)
#define CV_REC_N(Name, ...) CV_STRUCT_N(Name, , __VA_ARGS__)

// Message variants: the struct knows its group (CV_GROUP_NAME, defined
// around each table's expansion).
#define CV_MSG_GROUP_TAG using cv_group = ::corvane::ui::CV_GROUP_NAME;
#define CV_MSG_U(Name) CV_STRUCT_U(Name, CV_MSG_GROUP_TAG)
#define CV_MSG_P(Name, ...) CV_STRUCT_P(Name, CV_MSG_GROUP_TAG, __VA_ARGS__)
#define CV_MSG_N(Name, ...) CV_STRUCT_N(Name, CV_MSG_GROUP_TAG, __VA_ARGS__)
#define CV_ALT(Name, ...) , m::Name

// The variants of one group: the structs of its table in namespace m, each
// knowing its group, which is only declared here, as is the group's table of
// operations (defined in the group's file under messages/ops/; the pointer
// only picks the group).
//   #define CV_GROUP_NAME WindowMsgs
//   CV_DECLARE_MSGS(WindowMsgs, CORVANE_MSGS_WINDOW)
//   #undef CV_GROUP_NAME
#define CV_DECLARE_MSGS(Group, TABLE)                                         \
  struct Group;                                                               \
  const ::corvane::ui::MessageOps& group_ops(const Group*);                   \
  namespace m {                                                               \
  TABLE(CV_MSG_U, CV_MSG_P, CV_MSG_N)                                         \
  }

// The group record itself, holding one of its variants, with its owner
// (messages/groups.hpp defines them all, and each group's operations file
// its own).
#define CV_DEFINE_GROUP(Group, OwnerName, TABLE)                              \
  struct Group {                                                              \
    using Variant = ::corvane::ui::cv_detail::variant_of_t<void TABLE(CV_ALT, CV_ALT, CV_ALT)>; \
    static constexpr std::string_view cv_name = #Group;                       \
    static constexpr Owner owner = Owner::OwnerName;                          \
    Variant alt;                                                              \
    Group() = default;                                                        \
    template <class T>                                                        \
    Group(std::in_place_type_t<T> t, T&& value) : alt(t, std::move(value)) {} \
    bool operator==(const Group&) const = default;                            \
  };

// A plain enumeration with a name for each enumerator (for debug forms).
#define CV_ENUM(Name, ...)                                                     \
  enum class Name : std::uint8_t { __VA_ARGS__ };                              \
  constexpr std::string_view enum_name(Name v) {                               \
    return ::corvane::ui::cv_detail::nth_word(#__VA_ARGS__, static_cast<std::size_t>(v)); \
  }
