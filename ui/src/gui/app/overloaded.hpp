#pragma once
// One visitor out of several lambdas, for std::visit over a record's cases.

namespace corvane::ui {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace corvane::ui
