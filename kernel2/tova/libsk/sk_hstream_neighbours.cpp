/*
 * Empties an operation table by zeroing its bytes, leaving each slot null.
 */
#include "tova/libsk/sk_hstream_neighbours.h"

#include <cstring>

#include "tova/libsk/sk_hstream.h"

namespace tova2 {

void OpsTable_Clear(THStreamOps* ops) { std::memset(ops, 0, sizeof(*ops)); }

}  // namespace tova2
