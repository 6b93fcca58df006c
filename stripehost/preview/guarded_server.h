// The preview's HTTP server with its connections bounded, so that no client
// without the token can keep the page from its answers: every connection
// has a thread of its own (a slow one holds only itself), at most
// kMostConnections are served at once, and each request must arrive, head
// and body, within kRequestTime of its first byte being awaited. When every
// place is taken, the connection that has waited longest for a request
// gives way to the newcomer, so a request with the token still gets in
// under a flood of idle or slow connections.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>

inline constexpr size_t kMostConnections = 64;
inline constexpr std::chrono::seconds kRequestTime{10};

class GuardedServer : public httplib::Server {
 public:
  GuardedServer();

  // For the routes, on the thread answering: the request's head has
  // arrived (the connection no longer gives way to a newcomer), and the
  // connection is to be closed once this request is answered (its body, if
  // any, was refused unread).
  static void headArrived();
  static void closeAfterAnswer(httplib::Response& response);

 private:
  struct Connection {
    socket_t socket;
    bool awaitingRequest = true;
    std::chrono::steady_clock::time_point waitingSince;
    bool closeAfter = false;
  };
  class DeadlineStream;
  struct Current;
  static thread_local Current current_;

  bool process_and_close_socket(socket_t sock) override;
  // A place for the connection, or null when every place is answering.
  Connection* admit(socket_t sock);
  void release(Connection* connection);
  bool awaitNextRequest(socket_t sock) const;

  std::mutex mutex_;
  std::list<Connection> connections_;
};
