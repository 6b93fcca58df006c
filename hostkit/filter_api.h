// The filter server's table as a host calls it: every slot is checked for
// null before the call, and a missing one is named.
#pragma once

#include <stdexcept>
#include <string>

#include <abi/filter_table.h>

class MissingOperation : public std::runtime_error {
 public:
  explicit MissingOperation(const char* slot)
      : std::runtime_error(std::string("the module's filter table has no ") + slot + " operation") {}
};

class FilterApi {
 public:
  FilterApi() = default;
  explicit FilterApi(const FilterHandlerTable& table) : table_(table) {}

  FilterInstance create() const { return need(table_.create, "create")(); }
  void destroy(FilterInstance instance) const { need(table_.destroy, "destroy")(instance); }
  int32_t copy(FilterInstance from, FilterInstance to) const { return need(table_.copy, "copy")(from, to); }
  int32_t load(FilterInstance instance, const LoadContext& context) const {
    return need(table_.load, "load")(instance, &context);
  }
  int32_t save(FilterInstance instance, const SaveContext& context) const {
    return need(table_.save, "save")(instance, &context);
  }
  void process(FilterInstance instance, const PixelAccess& access) const {
    need(table_.process, "process")(instance, &access);
  }
  int32_t flags() const { return need(table_.flags, "flags")(); }
  const char* descriptionLine() const { return need(table_.descriptionLine, "descriptionLine")(); }

  const FilterHandlerTable& table() const { return table_; }

 private:
  template <class Operation>
  static Operation need(Operation operation, const char* slot) {
    if (operation == nullptr) throw MissingOperation(slot);
    return operation;
  }

  FilterHandlerTable table_{};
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
