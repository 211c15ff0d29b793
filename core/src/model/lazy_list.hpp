#pragma once
// A list that most records leave empty, one pointer wide while it is: a
// std::vector in all but its size (an empty vector is three words in each
// record of a large vault).
//
// It reads like the vector it holds (size, empty, iteration, [], at, front,
// back, data, push_back, emplace_back, insert, erase, reserve, resize,
// assign, clear, ==) and converts to the vector itself, so a callee taking
// one sees the list. It copies deeply and moves. Every call that may add an
// item makes the vector; `clear` and assigning an empty list free it.
// Iterating over none gives an empty range (the iterators of a shared
// empty vector, never written).
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace corvane {

template <class T>
class LazyList {
 public:
  using Vector = std::vector<T>;
  using value_type = T;
  using size_type = typename Vector::size_type;
  using difference_type = typename Vector::difference_type;
  using reference = T&;
  using const_reference = const T&;
  using iterator = typename Vector::iterator;
  using const_iterator = typename Vector::const_iterator;

  LazyList() = default;
  LazyList(std::initializer_list<T> items) {
    if (items.size() != 0) list_ = std::make_unique<Vector>(items);
  }
  LazyList(const Vector& v) : list_(v.empty() ? nullptr : std::make_unique<Vector>(v)) {}
  LazyList(Vector&& v) : list_(v.empty() ? nullptr : std::make_unique<Vector>(std::move(v))) {}
  LazyList(const LazyList& o) : list_(o.empty() ? nullptr : std::make_unique<Vector>(*o.list_)) {}
  LazyList(LazyList&&) noexcept = default;
  LazyList& operator=(const LazyList& o) {
    if (this == &o) return *this;
    if (o.empty()) list_.reset();
    else if (list_) *list_ = *o.list_;
    else list_ = std::make_unique<Vector>(*o.list_);
    return *this;
  }
  LazyList& operator=(LazyList&&) noexcept = default;
  LazyList& operator=(const Vector& v) {
    if (list_ && &v == list_.get()) return *this;
    if (v.empty()) list_.reset();
    else if (list_) *list_ = v;
    else list_ = std::make_unique<Vector>(v);
    return *this;
  }
  LazyList& operator=(Vector&& v) {
    if (list_ && &v == list_.get()) return *this;
    if (v.empty()) list_.reset();
    else if (list_) *list_ = std::move(v);
    else list_ = std::make_unique<Vector>(std::move(v));
    return *this;
  }
  LazyList& operator=(std::initializer_list<T> items) { return *this = Vector(items); }

  // The vector itself: made (empty) by the mutable form.
  operator const Vector&() const { return list_ ? *list_ : none(); }
  operator Vector&() { return made(); }
  const Vector& vector() const { return *this; }
  // For templates, which do not convert: the vector, made when there is none.
  Vector& mut() { return made(); }

  bool empty() const { return !list_ || list_->empty(); }
  size_type size() const { return list_ ? list_->size() : 0; }

  iterator begin() { return list_ ? list_->begin() : none().begin(); }
  iterator end() { return list_ ? list_->end() : none().end(); }
  const_iterator begin() const { return list_ ? list_->cbegin() : none().cbegin(); }
  const_iterator end() const { return list_ ? list_->cend() : none().cend(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  T& operator[](size_type i) { return (*list_)[i]; }
  const T& operator[](size_type i) const { return (*list_)[i]; }
  T& at(size_type i) { return list_ ? list_->at(i) : none().at(i); }
  const T& at(size_type i) const { return list_ ? list_->at(i) : none().at(i); }
  T& front() { return list_->front(); }
  const T& front() const { return list_->front(); }
  T& back() { return list_->back(); }
  const T& back() const { return list_->back(); }
  T* data() { return list_ ? list_->data() : nullptr; }
  const T* data() const { return list_ ? list_->data() : nullptr; }

  void push_back(const T& item) { made().push_back(item); }
  void push_back(T&& item) { made().push_back(std::move(item)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return made().emplace_back(std::forward<Args>(args)...);
  }
  // Positions are taken as offsets: before the vector is made, they are the
  // shared empty vector's.
  iterator insert(const_iterator pos, const T& item) {
    const auto at = pos - cbegin();
    Vector& v = made();
    return v.insert(v.cbegin() + at, item);
  }
  iterator insert(const_iterator pos, T&& item) {
    const auto at = pos - cbegin();
    Vector& v = made();
    return v.insert(v.cbegin() + at, std::move(item));
  }
  template <class It>
  iterator insert(const_iterator pos, It first, It last) {
    const auto at = pos - cbegin();
    if (first == last) return begin() + at;
    Vector& v = made();
    return v.insert(v.cbegin() + at, first, last);
  }
  iterator erase(const_iterator pos) { return list_->erase(pos); }
  iterator erase(const_iterator first, const_iterator last) {
    if (first == last) return begin() + (first - cbegin());
    return list_->erase(first, last);
  }
  void pop_back() { list_->pop_back(); }
  void reserve(size_type n) {
    if (n != 0) made().reserve(n);
  }
  void resize(size_type n) {
    if (n == 0) list_.reset();
    else made().resize(n);
  }
  void resize(size_type n, const T& item) {
    if (n == 0) list_.reset();
    else made().resize(n, item);
  }
  template <class It>
  void assign(It first, It last) {
    *this = Vector(first, last);
  }
  void clear() { list_.reset(); }
  void swap(LazyList& o) noexcept { list_.swap(o.list_); }

  friend bool operator==(const LazyList& a, const LazyList& b) { return a.vector() == b.vector(); }
  friend bool operator==(const LazyList& a, const Vector& b) { return a.vector() == b; }

 private:
  Vector& made() {
    if (!list_) list_ = std::make_unique<Vector>();
    return *list_;
  }
  // Only ever iterated over or searched: it stays empty.
  static Vector& none() {
    static Vector empty;
    return empty;
  }
  std::unique_ptr<Vector> list_;
};

// As std::erase and std::erase_if on the vector; nothing is made for none.
template <class T, class U>
typename LazyList<T>::size_type erase(LazyList<T>& list, const U& value) {
  return list.empty() ? 0 : std::erase(list.mut(), value);
}
template <class T, class Pred>
typename LazyList<T>::size_type erase_if(LazyList<T>& list, Pred pred) {
  return list.empty() ? 0 : std::erase_if(list.mut(), pred);
}

}  // namespace corvane
