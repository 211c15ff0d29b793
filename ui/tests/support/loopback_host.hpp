/*
 * Serves byte strings from memory over HTTP: a test fills the map with serve(), gives base() plus
 * a path to the code it tests, and reads afterwards what was asked. The handler runs on the
 * server's own threads, so the map and the list of targets share one mutex.
 */
#pragma once
// A web server on 127.0.0.1 for the download tests: it answers a GET of a
// path it was given the bytes of, 404 otherwise, and counts the requests.
#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace corvane::ui::testing {

class LoopbackHost {
 public:
  LoopbackHost() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard guard(lock_);
      targets_.push_back(req.target);
      // The key is the whole request target, query included: bytes served as "/a" are not found
      // for "/a?x=1".
      if (auto it = files_.find(req.target); it != files_.end())
        res.set_content(it->second, "application/octet-stream");
      else
        res.status = 404;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The port is bound before the thread starts, so base() is usable once the constructor
    // returns.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackHost() {
    // stop() ends the listening loop; without it join() would wait forever.
    server_.stop();
    thread_.join();
  }
  LoopbackHost(const LoopbackHost&) = delete;
  LoopbackHost& operator=(const LoopbackHost&) = delete;

  std::string base() const { return fmt::format("http://127.0.0.1:{}", port_); }
  void serve(const std::string& path, std::string bytes) {
    std::lock_guard guard(lock_);
    files_[path] = std::move(bytes);
  }
  std::size_t requests() {
    std::lock_guard guard(lock_);
    return targets_.size();
  }
  std::vector<std::string> targets() {
    std::lock_guard guard(lock_);
    return targets_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex lock_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> targets_;
};

}  // namespace corvane::ui::testing
