/* A well-made module whose load-time code starts a helper process that
 * outlives every check, holding the descriptors (handles) it was given. */
#include "small_module.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)self, (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  /* A program every Windows has, that waits about half a minute. */
  char command[] = "ping.exe -n 30 127.0.0.1";
  STARTUPINFOA startup = {sizeof startup};
  PROCESS_INFORMATION helper;
  if (CreateProcessA(NULL, command, NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL, &startup, &helper)) {
    CloseHandle(helper.hThread);
    CloseHandle(helper.hProcess);
  }
  return TRUE;
}
#else
#include <unistd.h>

__attribute__((constructor)) static void startAHelper(void) {
  if (fork() == 0) {
    sleep(30);
    _exit(0);
  }
}
#endif
