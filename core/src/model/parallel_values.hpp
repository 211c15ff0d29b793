#pragma once
// Visiting the values of a hash map on the data-parallel pool, a range of
// buckets per task. Only for work whose result does not depend on the order.
#include <cstddef>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_reduce.h>

namespace corvane {

// fn(key, value) for every entry; fn may write only that value.
template <class Map, class Fn>
void parallel_for_each_entry(Map& map, Fn&& fn) {
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, map.bucket_count(), 64),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& buckets) {
                              for (std::size_t b = buckets.begin(); b != buckets.end(); ++b)
                                for (auto it = map.begin(b); it != map.end(b); ++it) fn(it->first, it->second);
                            });
}

// Folds every entry into a T with add(T&, key, value); the partial results
// are joined with join(T&, const T&), which must not depend on the order.
template <class T, class Map, class Add, class Join>
T parallel_fold_entries(const Map& map, const T& identity, Add&& add, Join&& join) {
  return oneapi::tbb::parallel_reduce(
      oneapi::tbb::blocked_range<std::size_t>(0, map.bucket_count(), 64), identity,
      [&](const oneapi::tbb::blocked_range<std::size_t>& buckets, T acc) {
        for (std::size_t b = buckets.begin(); b != buckets.end(); ++b)
          for (auto it = map.begin(b); it != map.end(b); ++it) add(acc, it->first, it->second);
        return acc;
      },
      [&](T a, const T& b) {
        join(a, b);
        return a;
      });
}

}  // namespace corvane
