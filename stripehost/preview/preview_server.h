// The preview page's web server: loopback only, one random token, and
// only requests that name this server in their Host header, so neither
// another user's program nor a web page in the browser can reach the module
// (a rebound DNS name carries its own Host). No request names a file: frames
// are picked by number and the files written were fixed at the start.
#pragma once

#include <memory>
#include <string>

class ModuleWorker;

class PreviewServer {
 public:
  PreviewServer(ModuleWorker& worker, size_t frameCount);
  ~PreviewServer();
  PreviewServer(const PreviewServer&) = delete;
  PreviewServer& operator=(const PreviewServer&) = delete;

  // Binds 127.0.0.1:port, a free port when port is 0.
  bool bind(int port, std::string& error);
  // The page's address, token included.
  std::string address() const;
  // Serves until stop(), which any thread may call.
  void run();
  void stop();

 private:
  struct Routes;
  std::unique_ptr<Routes> routes_;
};
