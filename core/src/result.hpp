/*
 * Gives fallible operations a common error type that carries one message, and a helper that builds
 * the failing side.
 */
#pragma once
// Errors are values: every fallible core operation returns Result<T>.
#include <expected>
#include <string>
#include <utility>

namespace corvane {

struct Error {
  std::string message;

  Error() = default;
  explicit Error(std::string text) : message(std::move(text)) {}
  const std::string& what() const { return message; }
  bool operator==(const Error&) const = default;
};

template <class T>
using Result = std::expected<T, Error>;

using Status = std::expected<void, Error>;

// The result converts to a Result of any value type and to Status, so callers need not name
// theirs.
inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected<Error>(Error(std::move(message)));
}

}  // namespace corvane
