#pragma once
// Front-matter keys that a record's reader did not understand, by key: a
// std::map in all but its size. Nearly every event, fact, citation, person
// and family of a vault has none, and an empty std::map is six words in
// each of them; this is one pointer, null while there are no keys.
//
// It reads like the map it holds (find, count, contains, at, [], emplace,
// try_emplace, insert, insert_or_assign, erase, clear, iteration in key
// order, ==), copies deeply and moves. Every call that may add a key makes
// the map; erasing the last key frees it. Iterating over none gives an
// empty range (the iterators of a shared empty map, never written).
#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace corvane {

template <class Value>
class LazyMap {
 public:
  using Map = std::map<std::string, Value>;
  using key_type = typename Map::key_type;
  using mapped_type = typename Map::mapped_type;
  using value_type = typename Map::value_type;
  using size_type = typename Map::size_type;
  using iterator = typename Map::iterator;
  using const_iterator = typename Map::const_iterator;

  LazyMap() = default;
  LazyMap(std::initializer_list<value_type> items) {
    if (items.size() != 0) map_ = std::make_unique<Map>(items);
  }
  LazyMap(const Map& m) : map_(m.empty() ? nullptr : std::make_unique<Map>(m)) {}
  LazyMap(Map&& m) : map_(m.empty() ? nullptr : std::make_unique<Map>(std::move(m))) {}
  LazyMap(const LazyMap& o) : map_(o.empty() ? nullptr : std::make_unique<Map>(*o.map_)) {}
  LazyMap(LazyMap&&) noexcept = default;
  LazyMap& operator=(const LazyMap& o) {
    if (this == &o) return *this;
    if (o.empty()) map_.reset();
    else if (map_) *map_ = *o.map_;
    else map_ = std::make_unique<Map>(*o.map_);
    return *this;
  }
  LazyMap& operator=(LazyMap&&) noexcept = default;
  LazyMap& operator=(std::initializer_list<value_type> items) { return *this = LazyMap(items); }

  bool empty() const { return !map_ || map_->empty(); }
  size_type size() const { return map_ ? map_->size() : 0; }

  iterator begin() { return map_ ? map_->begin() : none().begin(); }
  iterator end() { return map_ ? map_->end() : none().end(); }
  const_iterator begin() const { return map_ ? map_->cbegin() : none().cbegin(); }
  const_iterator end() const { return map_ ? map_->cend() : none().cend(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  iterator find(const key_type& key) { return map_ ? map_->find(key) : none().end(); }
  const_iterator find(const key_type& key) const { return map_ ? map_->find(key) : none().cend(); }
  size_type count(const key_type& key) const { return map_ ? map_->count(key) : 0; }
  bool contains(const key_type& key) const { return map_ && map_->contains(key); }
  mapped_type& at(const key_type& key) { return map_ ? map_->at(key) : none().at(key); }
  const mapped_type& at(const key_type& key) const { return map_ ? map_->at(key) : none().at(key); }

  mapped_type& operator[](const key_type& key) { return made()[key]; }
  mapped_type& operator[](key_type&& key) { return made()[std::move(key)]; }
  template <class... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    return made().emplace(std::forward<Args>(args)...);
  }
  template <class K, class... Args>
  std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
    return made().try_emplace(std::forward<K>(key), std::forward<Args>(args)...);
  }
  template <class K, class M>
  std::pair<iterator, bool> insert_or_assign(K&& key, M&& value) {
    return made().insert_or_assign(std::forward<K>(key), std::forward<M>(value));
  }
  std::pair<iterator, bool> insert(const value_type& item) { return made().insert(item); }
  std::pair<iterator, bool> insert(value_type&& item) { return made().insert(std::move(item)); }
  template <class It>
  void insert(It first, It last) {
    if (first != last) made().insert(first, last);
  }

  size_type erase(const key_type& key) {
    if (!map_) return 0;
    const size_type n = map_->erase(key);
    if (map_->empty()) map_.reset();
    return n;
  }
  iterator erase(iterator it) {
    iterator next = map_->erase(it);
    if (!map_->empty()) return next;
    map_.reset();
    return none().end();
  }
  iterator erase(const_iterator it) {
    iterator next = map_->erase(it);
    if (!map_->empty()) return next;
    map_.reset();
    return none().end();
  }
  void clear() { map_.reset(); }
  void swap(LazyMap& o) noexcept { map_.swap(o.map_); }

  bool operator==(const LazyMap& o) const {
    if (empty() || o.empty()) return empty() == o.empty();
    return *map_ == *o.map_;
  }

 private:
  Map& made() {
    if (!map_) map_ = std::make_unique<Map>();
    return *map_;
  }
  // Only ever iterated over or searched: it stays empty.
  static Map& none() {
    static Map empty;
    return empty;
  }
  std::unique_ptr<Map> map_;
};

}  // namespace corvane
