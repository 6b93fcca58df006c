/*
 * Admits a filter server's table only when a chain of null tests finds no empty slot.
 */
#include "filter_api.h"

// emptySlot is overwritten on every call and is null on success. The chain's order decides the
// name: with copy and save both null it is copy.
std::optional<FilterApi> FilterApi::of(const FilterHandlerTable& table, const char*& emptySlot) {
  emptySlot = table.create == nullptr            ? "create"
              : table.destroy == nullptr         ? "destroy"
              : table.copy == nullptr            ? "copy"
              : table.load == nullptr            ? "load"
              : table.save == nullptr            ? "save"
              : table.process == nullptr         ? "process"
              : table.flags == nullptr           ? "flags"
              : table.descriptionLine == nullptr ? "descriptionLine"
                                                 : nullptr;
  if (emptySlot != nullptr) return std::nullopt;
  return FilterApi(table);
}
