/* A panel service that loses a control: the activation reports success
 * instead of ActivateBadService. */
#define LOST_CONTROL_RESULT ActivateOk
#include "small_module.h"
