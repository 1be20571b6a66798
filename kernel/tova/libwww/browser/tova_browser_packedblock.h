// Saved blocks of packed data in memory: what the host stores of a window's
// history or of the visits and gives back later, whole.
#pragma once

#include "tova/libtova/coll/tova_coll_packeddata.h"
#include "tova/libtova/tank/tova_memory.h"

// Runs the serializer over the source into a new vhandle; 0 with the block
// and its length, else the failure (nothing is made).
int32_t iTBrowser_SaveBlock(TSerializerSource* source, tova_vhandle* out_block, int32_t* out_length);
// Runs the deserializer over the bytes into the sink; 0 when every unit was
// read, -1 for data that is cut, damaged or refused, -6 without memory.
int32_t iTBrowser_LoadBlock(TDeserializerSink* sink, const void* bytes, int32_t length);
