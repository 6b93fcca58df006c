/*
 * Makes the instances in the constructor, stopping at the first null from create, copies the
 * configured settings into each, and destroys them all in the destructor.
 */
#include "worker_instances.h"

WorkerInstances::WorkerInstances(const FilterApi& api, FilterInstance configured, unsigned count) : api_(api) {
  instances_.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    const FilterInstance instance = api.create();
    if (instance == nullptr) break;
    instances_.push_back(instance);
    api.copy(configured, instance);
  }
}

WorkerInstances::~WorkerInstances() {
  for (FilterInstance instance : instances_) api_.destroy(instance);
}
