// One instance per worker, each a copy of the configured one, made and
// released on the calling thread so the module sees only process calls,
// each on its own instance, running at once.
#pragma once

#include <vector>

#include <hostkit/filter_api.h>

class WorkerInstances {
 public:
  // Fewer than count when the module's create gives no more.
  WorkerInstances(const FilterApi& api, FilterInstance configured, unsigned count);
  ~WorkerInstances();
  WorkerInstances(const WorkerInstances&) = delete;
  WorkerInstances& operator=(const WorkerInstances&) = delete;

  const std::vector<FilterInstance>& get() const { return instances_; }

 private:
  const FilterApi& api_;
  std::vector<FilterInstance> instances_;
};
