// Host callbacks carry no context, so each finds its object through a
// thread-local "current" value, a pointer or what a callback reads most.
// This sets one for a scope and puts the outer one back however the scope
// ends, an exception included.
#pragma once

template <class Value>
class ThreadCurrent {
 public:
  ThreadCurrent(Value& slot, const Value& current) noexcept : slot_(slot), outer_(slot) { slot_ = current; }
  ~ThreadCurrent() { slot_ = outer_; }
  ThreadCurrent(const ThreadCurrent&) = delete;
  ThreadCurrent& operator=(const ThreadCurrent&) = delete;

 private:
  Value& slot_;
  const Value outer_;
};
