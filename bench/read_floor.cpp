// The floor of a whole vault-reading process: walk the folder tree and read
// every ".md" file's bytes on two threads, nothing else. The CLI's `stats`
// run is measured against this program on the same vault.
//
//   corvane-read-floor VAULT
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: corvane-read-floor VAULT\n");
    return 2;
  }
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(argv[1], error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && name.starts_with('.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && it->path().extension() == ".md") files.push_back(it->path().string());
  }
  if (error) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> bytes{0};
  auto work = [&] {
    std::string text;
    for (std::size_t i = next++; i < files.size(); i = next++) {
      std::ifstream in(files[i], std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      bytes += text.size();
    }
  };
  std::thread second(work);
  work();
  second.join();
  std::printf("%zu notes, %zu bytes\n", files.size(), bytes.load());
  return 0;
}
