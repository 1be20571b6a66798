// PDF glue library: the shared library's image. Every export is defined in the
// glue's modules, declared from the boundary's rows in common/docjoin_interface.h.
#define DOCJOIN_API __attribute__((visibility("default")))
#include "common/docjoin_interface.h"
