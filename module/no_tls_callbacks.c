/* The C runtime's DLL start-up calls its thread-local initialiser only when
 * this pointer is set. Defined here as null, the runtime's TLS support is not
 * linked and the file has no TLS directory: no code of the module runs when
 * the host starts or ends a thread, and the module has no thread-local
 * objects that would need it. */
#include <windows.h>

const PIMAGE_TLS_CALLBACK __dyn_tls_init_callback = NULL;
