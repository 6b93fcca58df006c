/*
 * Finds the formats library on disk, loads it on the first request and gives each later caller the
 * same object. formatsLibrary runs load once and keeps its result, library or message, in a
 * static, so a load that failed with a message is not tried again.
 */
#include "formats_library.h"

#include <dlfcn.h>
#include <stripehost/process/program_path.h>

#include <filesystem>
#include <mutex>

namespace {

struct Loaded {
  FormatsLibrary* library = nullptr;
  std::string error;
};

bool exists(const std::string& path) { return std::filesystem::exists(path); }

Loaded load() {
  // Beside the program in a build tree; with the module in an installed one.
  std::string path = besideThisProgram(kFormatsLibraryFileName);
  // When neither place holds the library, path stays the one beside the program, and that is the
  // path the load error names.
  if (!exists(path)) {
    const std::string installed = std::filesystem::path(besideThisProgram(std::string(STRIPEHOST_INSTALLED_MODULES) +
                                                                          "/" + kFormatsLibraryFileName))
                                      .lexically_normal()
                                      .string();
    if (exists(installed)) path = installed;
  }
  Loaded loaded;
  // RTLD_NOW resolves the library's functions here, so a missing one fails with a message instead
  // of at a later call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    loaded.error = "formats other than PNG need " + path + ", which cannot be loaded (" +
                   (why != nullptr ? why : "no reason given") + ")";
    return loaded;
  }
  // Never closed: its readers and their destructors live in it.
  const auto entry = reinterpret_cast<FormatsLibraryEntry>(dlsym(handle, kFormatsLibraryEntryName));
  if (entry == nullptr) {
    loaded.error = path + " is not stripehost's formats library: it exports no " + kFormatsLibraryEntryName;
    return loaded;
  }
  loaded.library = entry();
  return loaded;
}

}  // namespace

FormatsLibrary* formatsLibrary(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  // Threads that arrive during the first load wait here until loaded is filled.
  std::call_once(once, [] { loaded = load(); });
  if (loaded.library == nullptr) error = loaded.error;
  return loaded.library;
}
