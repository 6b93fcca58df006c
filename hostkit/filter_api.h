// The filter server's table as a host calls it. A host takes a table only
// through FilterApi::of, which refuses one with an empty slot and names it,
// so no operation is ever called through a null pointer.
#pragma once

#include <optional>

#include <abi/filter_table.h>

// process alone: what a frame host runs, be it the module's or a harness's
// own renderer.
using ProcessOperation = void (*)(FilterInstance instance, const PixelAccess* access);

class FilterApi {
 public:
  // The table when all eight slots are filled; nothing otherwise, with the
  // first empty slot's name ("create", ..., "descriptionLine") in emptySlot.
  static std::optional<FilterApi> of(const FilterHandlerTable& table, const char*& emptySlot);

  FilterInstance create() const { return table_.create(); }
  void destroy(FilterInstance instance) const { table_.destroy(instance); }
  int32_t copy(FilterInstance from, FilterInstance to) const { return table_.copy(from, to); }
  int32_t load(FilterInstance instance, const LoadContext& context) const { return table_.load(instance, &context); }
  int32_t save(FilterInstance instance, const SaveContext& context) const { return table_.save(instance, &context); }
  void process(FilterInstance instance, const PixelAccess& access) const { table_.process(instance, &access); }
  int32_t flags() const { return table_.flags(); }
  const char* descriptionLine() const { return table_.descriptionLine(); }

  const FilterHandlerTable& table() const { return table_; }

 private:
  explicit FilterApi(const FilterHandlerTable& table) : table_(table) {}

  FilterHandlerTable table_;
};

// One instance owned by the host side, destroyed with it.
class ScopedInstance {
 public:
  explicit ScopedInstance(const FilterApi& api) : api_(&api), instance_(api.create()) {}
  ScopedInstance(const ScopedInstance&) = delete;
  ScopedInstance& operator=(const ScopedInstance&) = delete;
  ~ScopedInstance() {
    if (instance_ != nullptr) api_->destroy(instance_);
  }
  FilterInstance get() const { return instance_; }

 private:
  const FilterApi* api_;
  FilterInstance instance_;
};
