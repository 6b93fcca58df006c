// Host callbacks carry no context, so each finds its object through a
// thread-local "current" pointer. This sets one for a scope and puts the
// outer one back however the scope ends, an exception included.
#pragma once

template <class Object>
class ThreadCurrent {
 public:
  ThreadCurrent(Object*& slot, Object* current) noexcept : slot_(slot), outer_(slot) { slot_ = current; }
  ~ThreadCurrent() { slot_ = outer_; }
  ThreadCurrent(const ThreadCurrent&) = delete;
  ThreadCurrent& operator=(const ThreadCurrent&) = delete;

 private:
  Object*& slot_;
  Object* const outer_;
};
