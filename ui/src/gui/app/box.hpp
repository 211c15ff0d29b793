#pragma once
// A value on the heap with value semantics: copies are deep, equality
// compares the values. It lets a message carry another message (a type
// cannot hold itself directly); T may be incomplete where Box<T> is declared.
#include <memory>
#include <utility>

namespace corvane::ui {

template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit, as a payload
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  // A moved-from box still holds a value (a default one), so every box can be
  // read and compared.
  Box(Box&& o) noexcept : p_(std::move(o.p_)) { o.p_ = nullptr; }
  Box& operator=(const Box& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Box() = default;

  const T& operator*() const { return *get_ptr(); }
  T& operator*() { return *get_ptr(); }
  const T* operator->() const { return get_ptr(); }
  T* operator->() { return get_ptr(); }

  bool operator==(const Box& o) const { return **this == *o; }

 private:
  T* get_ptr() const {
    if (!p_) p_ = std::make_unique<T>();
    return p_.get();
  }
  mutable std::unique_ptr<T> p_;
};

}  // namespace corvane::ui
