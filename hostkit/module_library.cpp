/*
 * Holds at most one shared-library handle, with null meaning that none is open. Both platform
 * branches supply open, symbol and close with the same contract; opening again, move assignment
 * and destruction release the old handle through close, and addresses got from symbol must not be
 * used after that.
 */
#include "module_library.h"

#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

ModuleLibrary::ModuleLibrary(ModuleLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

ModuleLibrary& ModuleLibrary::operator=(ModuleLibrary&& other) noexcept {
  // Without this test a self-move would unload the library it should keep.
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

ModuleLibrary::~ModuleLibrary() { close(); }

#if defined(_WIN32)

bool ModuleLibrary::open(const std::string& path, std::string& error) {
  close();
  handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
  if (handle_ != nullptr) return true;
  error = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
  return false;
}

void* ModuleLibrary::symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void ModuleLibrary::close() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
}

#else

bool ModuleLibrary::open(const std::string& path, std::string& error) {
  close();
  // A bare name would make dlopen search the library path instead of the
  // file the user meant.
  const std::string target = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
  // keeps the module's symbols from resolving references in libraries loaded later.
  handle_ = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ != nullptr) return true;
  const char* why = dlerror();
  error = why != nullptr ? std::string(why) : "cannot load " + path;
  return false;
}

void* ModuleLibrary::symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}

void ModuleLibrary::close() {
  if (handle_ != nullptr) dlclose(std::exchange(handle_, nullptr));
}

#endif
