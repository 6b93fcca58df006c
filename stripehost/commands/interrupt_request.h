// SIGINT, SIGTERM and SIGHUP as a request to stop, seen even by a thread blocked
// on its input: the handler notes the signal and writes to a pipe that
// thread polls. A second signal ends the process at once, as it would have.
#pragma once

class InterruptRequest {
 public:
  InterruptRequest();   // installs the handlers
  ~InterruptRequest();  // puts the replaced handlers back
  InterruptRequest(const InterruptRequest&) = delete;
  InterruptRequest& operator=(const InterruptRequest&) = delete;

  // Readable once a signal has come; -1 when no pipe could be made (then
  // only the signal's own interruption of a blocked call is seen).
  int pollFd() const;
  // The signal that came, 0 while none has.
  int signal() const;
  // Ends the process by that signal, as if it had never been caught.
  [[noreturn]] void endBySignal() const;
};
