// Fuzz target of the card text reader: any text in; a card read writes a
// text that reads back to itself, and every field it answers lies inside
// its own buffer. A leak, a read past a buffer or a broken round trip aborts.
#include <cstdlib>

#include "fuzz/fuzz_clipa_common.h"

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    TClipaRecord* record = ClipaRecord_New(FuzzClipa_Procs());
    const int32_t read = ClipaRecord_Parse(record, reinterpret_cast<const char*>(data), int32_t(size));
    if (read == 0) {
        for (int32_t index = 0; index < kClipaField_Count; ++index) {
            TClipaText field;
            if (ClipaRecord_GetField(record, &field, index) == 0 && field.fLength > 0 &&
                field.fText[field.fLength] != 0)
                abort();  // every field ends in its NUL
        }
        FuzzClipa_CheckRoundTrip(record);
        uint8_t binary[kClipaBinary_MaxCardLength];
        int32_t length = 0;
        (void)ClipaRecord_ToBinary(record, binary, &length);
    } else if (ClipaRecord_GetType(record) != kClipaType_Unknown) {
        abort();  // a failed read leaves the record empty
    }
    ClipaRecord_Delete(record);
    // The item forms take the same bytes.
    TClipaItemList* list = ClipaItemList_New(FuzzClipa_Procs());
    (void)ClipaItemList_ReadItems(list, data, int32_t(size));
    (void)ClipaItemList_ReadValues(list, data, int32_t(size));
    int32_t length = 0;
    (void)ClipaItemList_WriteItems(list, nullptr, &length);
    ClipaItemList_Delete(list);
    if (FuzzClipa_LiveBuffers() != 0)
        abort();
    return 0;
}
