#pragma once
// An optional value kept on the heap: one pointer wide when absent. Record
// fields that most records leave unset (a death, the extra texts of an
// event, a citation's editing state) take this instead of std::optional,
// which holds the whole value's room in every record of a large vault.
//
// It reads like std::optional (has_value, *, ->, emplace, reset, value_or,
// assignment from a value, nullopt or a std::optional) and copies deeply.
// It does not convert to std::optional on its own: a callee holding a
// reference into such a copy would dangle, so the compiler names each place.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace corvane {

template <class T>
class HeapOptional {
 public:
  using value_type = T;

  HeapOptional() = default;
  HeapOptional(std::nullopt_t) {}
  HeapOptional(const T& v) : p_(std::make_unique<T>(v)) {}
  HeapOptional(T&& v) : p_(std::make_unique<T>(std::move(v))) {}
  // From anything a T is made of ("text" for a string), as std::optional.
  template <class U>
    requires std::is_convertible_v<U&&, T> && (!std::is_same_v<std::remove_cvref_t<U>, T>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, HeapOptional>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>)
  HeapOptional(U&& v) : p_(std::make_unique<T>(std::forward<U>(v))) {}
  HeapOptional(const std::optional<T>& o) : p_(o ? std::make_unique<T>(*o) : nullptr) {}
  HeapOptional(std::optional<T>&& o) : p_(o ? std::make_unique<T>(std::move(*o)) : nullptr) {}
  HeapOptional(const HeapOptional& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  HeapOptional(HeapOptional&&) noexcept = default;

  HeapOptional& operator=(const HeapOptional& o) {
    if (this == &o) return *this;
    if (!o.p_) p_.reset();
    else if (p_) *p_ = *o.p_;
    else p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  HeapOptional& operator=(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(std::nullopt_t) {
    p_.reset();
    return *this;
  }
  template <class U = T>
    requires std::is_constructible_v<T, U&&> && std::is_assignable_v<T&, U&&> &&
             (!std::is_same_v<std::remove_cvref_t<U>, HeapOptional>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>)
  HeapOptional& operator=(U&& v) {
    if (p_) *p_ = std::forward<U>(v);
    else p_ = std::make_unique<T>(std::forward<U>(v));
    return *this;
  }
  HeapOptional& operator=(const std::optional<T>& o) {
    if (!o) p_.reset();
    else *this = *o;
    return *this;
  }
  HeapOptional& operator=(std::optional<T>&& o) {
    if (!o) p_.reset();
    else *this = std::move(*o);
    return *this;
  }

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }

  T& operator*() & { return *p_; }
  const T& operator*() const& { return *p_; }
  T&& operator*() && { return std::move(*p_); }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }

  T& value() & {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }
  const T& value() const& {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }
  template <class U>
  T value_or(U&& fallback) const& {
    return p_ ? *p_ : static_cast<T>(std::forward<U>(fallback));
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    p_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *p_;
  }
  void reset() { p_.reset(); }

  // A std::optional copy, for the places that hand the value on as one.
  std::optional<T> to_optional() const { return p_ ? std::optional<T>(*p_) : std::nullopt; }

  friend bool operator==(const HeapOptional& a, const HeapOptional& b) {
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return *a.p_ == *b.p_;
  }
  friend bool operator==(const HeapOptional& a, std::nullopt_t) { return !a.p_; }
  friend bool operator==(const HeapOptional& a, const std::optional<T>& b) {
    if (!a.p_ || !b) return !a.p_ && !b;
    return *a.p_ == *b;
  }
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, HeapOptional> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>) &&
            requires(const T& t, const U& u) { t == u; }
  friend bool operator==(const HeapOptional& a, const U& b) {
    return a.p_ && *a.p_ == b;
  }

 private:
  std::unique_ptr<T> p_;
};

// An optional text one pointer wide while absent.
using OptionalText = HeapOptional<std::string>;

// A read-only look at an optional text held either way (std::optional,
// HeapOptional, a plain string or none), without a copy: for helpers that
// read texts of records and of their own values alike. It refers to the
// text it was made from and lives no longer than the call it is passed to.
class OptionalTextRef {
 public:
  OptionalTextRef(std::nullopt_t) {}
  OptionalTextRef(const std::optional<std::string>& o) : p_(o ? &*o : nullptr) {}
  OptionalTextRef(const OptionalText& o) : p_(o ? &*o : nullptr) {}
  OptionalTextRef(const std::string& s) : p_(&s) {}

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  const std::string& operator*() const { return *p_; }
  const std::string* operator->() const { return p_; }
  std::string value_or(std::string_view fallback) const { return p_ ? *p_ : std::string(fallback); }
  std::optional<std::string> to_optional() const { return p_ ? std::optional<std::string>(*p_) : std::nullopt; }

 private:
  const std::string* p_ = nullptr;
};

}  // namespace corvane
