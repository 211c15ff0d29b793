#pragma once
// Running a child program with an argument vector, never through a shell.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "result.hpp"

namespace corvane::platform {

struct ProcessOutput {
  // Absent when the child was ended by a signal.
  std::optional<int> exit_code;
  std::string stdout_text;
  std::string stderr_text;

  bool succeeded() const { return exit_code == 0; }
};

enum class ProcessErrorKind : std::uint8_t {
  NotFound,  // the program could not be found along PATH (or at the given path)
  Io,        // any other failure to start the child or to wait for it
};

struct ProcessError {
  ProcessErrorKind kind = ProcessErrorKind::Io;
  std::string message;
};

struct ProcessOptions {
  // Working folder of the child; empty keeps the caller's.
  std::filesystem::path cwd;
  // Variables added to (or replacing in) the caller's environment.
  std::vector<std::pair<std::string, std::string>> env;
  // Bytes fed to the child's standard input, which is then closed. Without
  // it the child's standard input is empty.
  std::optional<std::string> stdin_text;
};

// The program's path along PATH (the caller's, or the given value), or
// nothing. Empty PATH elements (the working folder) are not searched.
// POSIX systems only.
std::optional<std::string> find_program_on_path(const std::string& program,
                                                const std::vector<std::pair<std::string, std::string>>& env = {});

// Starts `program` (searched along PATH when it holds no "/") with `args`
// (not including the program itself), waits for it and returns its exit
// code and everything it wrote. Blocks the calling thread.
std::expected<ProcessOutput, ProcessError> run_process(const std::string& program,
                                                       const std::vector<std::string>& args,
                                                       const ProcessOptions& options = {});

#ifdef _WIN32
// Windows command lines: UTF-8 to UTF-16, and one argument appended with the
// quoting the C runtime undoes when it splits the line.
std::wstring widen(const std::string& s);
void append_quoted(std::wstring& line, const std::wstring& arg);
#endif

}  // namespace corvane::platform
