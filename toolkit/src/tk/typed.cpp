/*
 * Turns type identities into readable names and uses them in two reports on stderr: one for a
 * dropped message, after which the program goes on, and one for a wrong message type, which
 * aborts.
 */
#include "tk/typed.hpp"

#include "tk/app.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace tk {

std::string type_name(const std::type_info& t) {
  if (t == typeid(void)) return "nothing (an empty message)";
  int status = 0;
  // The demangler returns a malloc'd buffer, hence std::free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                                         &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(t.name());
}

void report_foreign_message(const std::string& type_name, const std::string& expected) {
  std::string line = "tk: dropped a message of type " + type_name + " (the application takes " + expected + ")\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

namespace detail {

void wrong_message_type(const std::type_info& expected, const std::type_info& actual, const char* where) {
  std::fprintf(stderr, "%s: wrong message type: expected %s, got %s\n", where, type_name(expected).c_str(),
               type_name(actual).c_str());
  // Flushed first, as std::abort need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail
}  // namespace tk
