/* Real Windows files for the PE reader's tests, made by the linker, kept
 * beside this source as they were made (4 KB each):
 *
 *   x86_64-w64-mingw32-gcc -O2 -shared -nostdlib -s -e DllMainCRTStartup \
 *     -Wl,--no-insert-timestamp -o NAME.dll small_dll.c NAME.def
 *
 * record_alone.def exports the record by name alone;
 * with_ordinal_only_export.def adds an entry exported by ordinal only. */
const struct {
  unsigned sync, version, machine;
} _mod_descrip = {0x04121994u, 2, 0x300};

int hiddenEntry(void) { return 4; }

int __stdcall DllMainCRTStartup(void* self, unsigned reason, void* reserved) {
  (void)self, (void)reason, (void)reserved;
  return 1;
}
