// Fuzz target of the second line's pattern-scan library and its adapter:
// the input's first part becomes the pattern database of the store, the rest
// the scanned bytes, scanned as data and as a URL through the adapter; the
// first part is also read as one pattern's information items. Every heap
// block must be given back after each input; a leak aborts.
//
// Input: a 16-bit little-endian length of the database data, the database
// data, then the scanned bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel2/viruscheck/scan_adapter.h"
#include "kernel2/viruscheck/scanlib.h"

namespace {

using namespace tova2;

std::string gFolder;

void WriteStoreFile(const char* name, const uint8_t* data, uint32_t length)
{
    const std::string path = gFolder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        abort();
    const uint8_t header[12] = {'Z', 'Y', 'S', 'B', 1, 0, 0, 0, uint8_t(length), uint8_t(length >> 8), 0, 0};
    std::fwrite(header, 1, sizeof header, f);
    std::fwrite(data, 1, length, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/fuzz_scan2-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    gFolder = pattern;
    setenv("AL_ZYNFSDIR", gFolder.c_str(), 1);
    static const char config[] = "[default]\nScanEnable=1\n";
    WriteStoreFile(SCANLIB_CONFIG_FILE, reinterpret_cast<const uint8_t*>(config), sizeof config - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 0xFFFF)
        return 0;
    uint32_t db_length = uint32_t(data[0] | data[1] << 8);
    if (db_length > size - 2)
        db_length = uint32_t(size - 2);
    const uint8_t* db = data + 2;
    const uint8_t* scanned = db + db_length;
    const uint32_t scanned_length = uint32_t(size - 2 - db_length);
    const int32_t held = ScanLib_BlocksHeld();

    ScanLibPatternInfo info;
    ScanLib_ReadPatternInfo(db, db_length, &info);
    if (std::strlen(info.fName) > SCANLIB_NAME_MAX || info.fCountedLength > SCANLIB_COUNTED_MAX)
        abort();

    WriteStoreFile(SCANLIB_DATABASE_FILE, db, db_length);
    ScanAdapterContext* context = nullptr;
    if (ScanAdapter_Open(&context) == 0) {
        ScanAdapterChecker* checker = nullptr;
        if (ScanAdapter_NewChecker(context, &checker) == 0) {
            ScanAdapter_SetType(checker, 0);
            int32_t clean = -1;
            const int32_t level = ScanAdapter_ScanData(checker, scanned, int32_t(scanned_length), true, &clean);
            if (level == 0 && clean != int32_t(scanned_length))
                abort();
            if (scanned_length > 0)
                ScanAdapter_CheckURL(checker, reinterpret_cast<const char*>(scanned), int32_t(scanned_length));
            ScanAdapterLog* log = nullptr;
            if (ScanAdapter_NewLog(checker, &log) == 0 && ScanAdapter_LogLength(log) != 12)
                abort();
            ScanAdapter_DeleteChecker(checker);
        }
        ScanAdapter_Close(context);
    }
    if (ScanLib_BlocksHeld() != held)
        abort();
    return 0;
}
