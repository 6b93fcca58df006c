#include "guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;


// A thread for each connection, so a connection that sends slowly holds
// no other's place; shutdown() waits for every one to end.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> task) override {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      ++state_->running;
    }
    try {
      std::thread([state = state_, task = std::move(task)] {
        task();
        std::lock_guard<std::mutex> lock(state->mutex);
        if (--state->running == 0) state->ended.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      // No thread to be had: served here, holding up only the accepting.
      task();
      std::lock_guard<std::mutex> lock(state_->mutex);
      --state_->running;
    }
  }

  void shutdown() override {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->ended.wait(lock, [this] { return state_->running == 0; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    size_t running = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

int millisecondsLeft(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits for the socket to become ready for events until the time given;
// false at that time, or on an error.
bool ready(socket_t sock, short events, Clock::time_point until) {
  for (;;) {
    pollfd watched{sock, events, 0};
    const int result = poll(&watched, 1, millisecondsLeft(until));
    if (result > 0) return true;
    if (result == 0 || errno != EINTR) return false;
  }
}

void peerOf(socket_t sock, bool local, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int got = local ? getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length)
                        : getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length);
  if (got != 0 || address.ss_family != AF_INET) return;
  const auto& inet = reinterpret_cast<const sockaddr_in&>(address);
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &inet.sin_addr, text, sizeof text) != nullptr) ip = text;
  port = ntohs(inet.sin_port);
}

}  // namespace

// The connection the calling thread serves, for the routes to mark.
struct GuardedServer::Current {
  GuardedServer* server = nullptr;
  Connection* connection = nullptr;
};
thread_local GuardedServer::Current GuardedServer::current_;

// The socket as httplib reads and writes a request through it: every read
// of one request ends at its deadline, however slowly the bytes come.
class GuardedServer::DeadlineStream : public httplib::Stream {
 public:
  explicit DeadlineStream(socket_t sock) : sock_(sock) {}

  void startRequest() { deadline_ = Clock::now() + kRequestTime; }

  bool is_readable() const override {
    if (ready(sock_, POLLIN, readUntil())) return true;
    failedRead_ = true;
    return false;
  }
  // A read waited out its time, or failed: what is left of the request
  // cannot be trusted to start where the next one begins.
  bool failedRead() const { return failedRead_; }
  bool is_writable() const override { return ready(sock_, POLLOUT, Clock::now() + kWriteTime); }

  ssize_t read(char* bytes, size_t size) override {
    if (!is_readable()) return -1;
    for (;;) {
      const ssize_t got = recv(sock_, bytes, size, 0);
      if (got > 0) return got;
      if (got < 0 && errno == EINTR) continue;
      failedRead_ = true;
      return got;
    }
  }

  ssize_t write(const char* bytes, size_t size) override {
    if (!is_writable()) return -1;
    for (;;) {
      const ssize_t sent = send(sock_, bytes, size, MSG_NOSIGNAL);
      if (sent >= 0 || errno != EINTR) return sent;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { peerOf(sock_, false, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { peerOf(sock_, true, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  // A read waits no longer than httplib's own read time, nor past the
  // request's deadline.
  Clock::time_point readUntil() const { return std::min(deadline_, Clock::now() + kReadTime); }

  static constexpr std::chrono::seconds kReadTime{5};
  static constexpr std::chrono::seconds kWriteTime{5};
  socket_t sock_;
  mutable bool failedRead_ = false;
  Clock::time_point deadline_ = Clock::now() + kRequestTime;
};

GuardedServer::GuardedServer() {
  new_task_queue = [] { return new ThreadPerConnection; };
}

void GuardedServer::headArrived() {
  if (current_.connection == nullptr) return;
  std::lock_guard<std::mutex> lock(current_.server->mutex_);
  current_.connection->awaitingRequest = false;
}

void GuardedServer::closeAfterAnswer(httplib::Response& response) {
  response.set_header("Connection", "close");  // so the client does not send another on it
  if (current_.connection != nullptr) current_.connection->closeAfter = true;
}

GuardedServer::Connection* GuardedServer::admit(socket_t sock) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t open = 0;
  Connection* longestWaiting = nullptr;
  for (Connection& connection : connections_) {
    if (connection.socket == INVALID_SOCKET) continue;  // already made to give way
    ++open;
    if (connection.awaitingRequest &&
        (longestWaiting == nullptr || connection.waitingSince < longestWaiting->waitingSince))
      longestWaiting = &connection;
  }
  if (open >= kMostConnections) {
    if (longestWaiting == nullptr) return nullptr;  // every place is being answered
    // Its thread sees the end of its input and closes it.
    shutdown(longestWaiting->socket, SHUT_RDWR);
    longestWaiting->socket = INVALID_SOCKET;
  }
  connections_.push_back({sock, true, Clock::now(), false});
  return &connections_.back();
}

void GuardedServer::release(Connection* connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end(); ++it)
    if (&*it == connection) {
      connections_.erase(it);
      return;
    }
}

// Between two requests on a kept-alive connection: the next one's first
// byte, for as long as httplib would wait, while the server runs.
bool GuardedServer::awaitNextRequest(socket_t sock) const {
  const auto until = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
  while (svr_sock_ != INVALID_SOCKET) {
    const auto slice = std::min(until, Clock::now() + std::chrono::milliseconds(100));
    if (ready(sock, POLLIN, slice)) return true;
    if (Clock::now() >= until) return false;
  }
  return false;
}

namespace {

// A connection closed with input unread would be reset, and the client may
// lose the answer it was sent; so the answer is ended first and what
// follows is read and dropped for a moment, a little of it at most.
void lingeringClose(socket_t sock) {
  shutdown(sock, SHUT_WR);
  const auto until = Clock::now() + std::chrono::seconds(1);
  char dropped[4096];
  for (size_t left = size_t{1} << 20; left > 0 && ready(sock, POLLIN, until);) {
    const ssize_t got = recv(sock, dropped, sizeof dropped, 0);
    if (got <= 0) break;
    left -= std::min(left, static_cast<size_t>(got));
  }
}

}  // namespace

bool GuardedServer::process_and_close_socket(socket_t sock) {
  Connection* connection = admit(sock);
  bool kept = false;
  if (connection != nullptr) {
    current_ = {this, connection};
    DeadlineStream stream(sock);
    for (size_t served = 0; served < keep_alive_max_count_; ++served) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (connection->socket == INVALID_SOCKET) break;  // gave way to a newcomer
        connection->awaitingRequest = true;
        connection->waitingSince = Clock::now();
      }
      if (served > 0 && !awaitNextRequest(sock)) break;
      stream.startRequest();
      bool closed = false;
      kept = process_request(stream, served + 1 == keep_alive_max_count_, closed, nullptr);
      if (!kept || closed || stream.failedRead() || connection->closeAfter || svr_sock_ == INVALID_SOCKET) break;
    }
    current_ = {};
    const bool unread = connection->closeAfter;
    release(connection);  // before the close: nobody shuts a number reused since
    if (unread) lingeringClose(sock);
  }
  shutdown(sock, SHUT_RDWR);
  close(sock);
  return kept;
}
