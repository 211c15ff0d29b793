#pragma once
// The load's passes visit records that each lie in memory of their own, in
// an order known beforehand: the ones a few steps ahead are asked for first.

namespace corvane {

inline void prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace corvane
