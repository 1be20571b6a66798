// Second-line character sets: the least form of the set table's name lookup.
#include "tova/libtova/util/tova_charset_table.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

// Finds a character set's record by name in a constant table. Row builds each entry and takes the
// name's length from Length, so CharSetInfo_Lookup can compare texts by pointer and length.
constexpr uint16_t Length(const char* s)
{
    uint16_t n = 0;
    while (s[n])
        ++n;
    return n;
}

constexpr TCharSetInfo Row(const char* name, int16_t id) { return {{name, id, Length(name)}}; }

constexpr TCharSetInfo kSets[] = {
    Row("US-ASCII", 0),          Row("Shift_JIS", 1),          Row("EUC-JP", 2),
    Row("ISO-2022-JP", 3),       Row("ISO-8859-1", 4),         Row("windows-1252", 5),
    Row("GBK", 8),               Row("UTF-8", 30),             Row("UTF-16BE", 31),
    Row("UTF-16LE", 32),         Row("ISO-10646-UCS-2", 33),   Row("ISO-10646-UCS-2_LE", 34),
    Row("ISO-10646-UCS-4", 35),  Row("ISO-10646-UCS-4_LE", 36),
};

}  // namespace

const TCharSetInfo* CharSetInfo_Lookup(const char* name, int32_t length)
{
    // The loop variable must stay a reference: the address returned has to point into kSets, not
    // at a local copy.
    for (const TCharSetInfo& set : kSets)
        if (tova_ss_iequal_ss(name, length, set.fBase.fName, set.fBase.fNameLength))
            return &set;
    return nullptr;
}

}  // namespace tova2
