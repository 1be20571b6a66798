// Character-set registry: rows, name index, MIB numbers, language sets, byte classes.
#include "tova/libtova/i18n/tova_charset.h"

#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"

namespace {

struct TCharSetRowData {
    const char* fName;
    int32_t fMIB;
    int32_t fLangSet;
    uint8_t fWidth, fMax, fMin, fFlags;
    uint32_t fLead, fTrail;
};

constexpr TCharSetRowData kRows[TOVA_CHARSET_COUNT] = {
    {"US-ASCII", 3, 0, 1, 1, 1, 0, 0, 0},
    {"Shift_JIS", 17, 1, 0, 2, 1, 4, 0x40, 0x80},
    {"EUC-JP", 18, 1, 0, 3, 1, 4, 0x2, 0x2},
    {"ISO-2022-JP", 39, 1, 0, 0, 1, 3, 0, 0},
    {"ISO-8859-1", 4, 0, 1, 1, 1, 0, 0, 0},
    {"ISO-8859-15", 111, 0, 1, 1, 1, 0, 0, 0},
    {"windows-1252", 2252, 0, 1, 1, 1, 0, 0, 0},
    {"EUC-KR", 38, 2, 0, 2, 1, 4, 0, 0},
    {"KS_C_5601-1987", 36, 2, 0, 2, 1, 4, 0, 0},
    {"GB2312", 2025, 3, 0, 2, 1, 0, 0x2, 0x2},
    {"GBK", 113, 3, 0, 2, 1, 0, 0x800, 0x1000},
    {"GB18030", 114, 3, 0, 4, 1, 4, 0, 0},
    {"Big5", 2026, 4, 0, 2, 1, 0, 0x2, 0x2000},
    {"ISO-8859-4", 7, 5, 1, 1, 1, 0, 0, 0},
    {"windows-1257", 2257, 5, 1, 1, 1, 0, 0, 0},
    {"ISO-8859-2", 5, 6, 1, 1, 1, 0, 0, 0},
    {"windows-1250", 2250, 6, 1, 1, 1, 0, 0, 0},
    {"ISO-8859-5", 8, 7, 1, 1, 1, 0, 0, 0},
    {"windows-1251", 2251, 7, 1, 1, 1, 0, 0, 0},
    {"koi8-r", 2084, 7, 1, 1, 1, 0, 0, 0},
    {"ISO-8859-7", 10, 8, 1, 1, 1, 0, 0, 0},
    {"windows-1253", 2253, 8, 1, 1, 1, 0, 0, 0},
    {"ISO-8859-10", 13, 9, 1, 1, 1, 0, 0, 0},
    {"ISO-8859-3", 6, 10, 1, 1, 1, 0, 0, 0},
    {"windows-874", -1, 11, 1, 1, 1, 0, 0, 0},
    {"ISO-8859-9", 12, 12, 1, 1, 1, 0, 0, 0},
    {"windows-1254", 2254, 12, 1, 1, 1, 0, 0, 0},
    {"ISO-8859-6", 9, 13, 1, 1, 1, 0, 0, 0},
    {"windows-1256", 2256, 13, 1, 1, 1, 0, 0, 0},
    {"ISO-8859-8", 11, 14, 1, 1, 1, 0, 0, 0},
    {"ISO-8859-8-i", 85, 14, 1, 1, 1, 0, 0, 0},
    {"windows-1255", 2255, 14, 1, 1, 1, 0, 0, 0},
    {"UTF-8", 106, 15, 0, 6, 1, 4, 0x4000, 0x8000},
    {"UTF-16BE", 1013, 15, 0, 4, 2, 6, 0x100000, 0x200000},
    {"UTF-16LE", 1014, 15, 0, 4, 2, 6, 0x200000, 0x100000},
    {"ISO-10646-UCS-2", 1000, 15, 2, 2, 2, 2, 0, 0},
    {"ISO-10646-UCS-2_LE", -1, 15, 2, 2, 2, 2, 0, 0},
    {"ISO-10646-UCS-4", 1001, 15, 4, 4, 4, 2, 0, 0},
    {"ISO-10646-UCS-4_LE", -1, 15, 4, 4, 4, 2, 0, 0},
};

constexpr int32_t kBuckets = 32;

constexpr size_t PoolBytes()
{
    size_t n = 1;  // the default row's empty name at the end
    for (const TCharSetRowData& r : kRows) n += size_t(TToken_NameLength(r.fName)) + 1;
    return n;
}

struct TCharSetRegistry {
    TTokenTableSpec fSpec;
    int16_t fHeads[kBuckets];
    TCharSetInfo fRows[TOVA_CHARSET_COUNT];
    char fPool[PoolBytes()];
    int32_t fMIB[TOVA_CHARSET_COUNT][2];  // MIB number and id, in id order; -1, -1 for none
    int32_t fDefaultNameOffset;
};

constexpr TCharSetRegistry BuildRegistry()
{
    TCharSetRegistry t{};
    t.fSpec.fEntrySize = int16_t(sizeof(TCharSetInfo));
    t.fSpec.fBucketCount = int16_t(kBuckets);
    t.fSpec.fMask = int16_t(kBuckets - 1);
    for (int16_t& h : t.fHeads) h = TOVA_TOKEN_END;
    int32_t pool = 0;
    for (int32_t k = 0; k < TOVA_CHARSET_COUNT; ++k) {
        const TCharSetRowData& r = kRows[k];
        const int32_t len = TToken_NameLength(r.fName);
        const uint32_t h = uint32_t(TToken_Hash(r.fName, len, true));
        TCharSetInfo& row = t.fRows[k];
        row.fBase.fNameOffset = pool;
        row.fBase.fHash16 = uint16_t(h & 0xFFFF);
        row.fBase.fID = int16_t(k);
        row.fBase.fNameLength = int16_t(len);
        row.fBase.fNextIndex = t.fHeads[h & (kBuckets - 1)];
        t.fHeads[h & (kBuckets - 1)] = int16_t(k);
        row.fLangSet = r.fLangSet;
        row.fCharWidth = r.fWidth;
        row.fMaxBytes = r.fMax;
        row.fMinBytes = r.fMin;
        row.fFlags = r.fFlags;
        row.fLeadClass = r.fLead;
        row.fTrailClass = r.fTrail;
        for (int32_t i = 0; i < len; ++i) t.fPool[pool++] = r.fName[i];
        t.fPool[pool++] = '\0';
        t.fMIB[k][0] = r.fMIB;
        t.fMIB[k][1] = r.fMIB < 0 ? -1 : k;
    }
    t.fDefaultNameOffset = pool;
    t.fPool[pool] = '\0';
    return t;
}

constexpr TCharSetRegistry kRegistry = BuildRegistry();

constexpr TCharSetInfo kDefaultRow = {
    {kRegistry.fDefaultNameOffset, 0, TOVA_TOKEN_END, -1, 0}, -1, 1, 1, 0, 0, 0, 0};

constexpr int32_t kArchetypes[16] = {4, 1, 0, 9, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32};

struct TByteRange {
    uint8_t fFirst, fLast;
    uint32_t fMask;
};
constexpr TByteRange kByteRanges[] = {
    {0x20, 0x7E, 0x1},      {0xA1, 0xFE, 0x2},      {0xA0, 0xFF, 0x4},      {0x80, 0x9F, 0x8},
    {0x00, 0x1F, 0x10},     {0x7F, 0x7F, 0x10},     {0xA1, 0xDF, 0x20},     {0x81, 0x9F, 0x40},
    {0xE0, 0xFC, 0x40},     {0x40, 0x7E, 0x80},     {0x80, 0xFC, 0x80},     {0x8E, 0x8E, 0x100},
    {0xA1, 0xDF, 0x200},    {0x8F, 0x8F, 0x400},    {0x81, 0xFE, 0x800},    {0x40, 0x7E, 0x1000},
    {0x80, 0xFE, 0x1000},   {0x40, 0x7E, 0x2000},   {0xA1, 0xFE, 0x2000},   {0xC0, 0xDF, 0x4000},
    {0x80, 0xBF, 0x8000},   {0xE0, 0xEF, 0x10000},  {0xF0, 0xF7, 0x20000},  {0xF8, 0xFB, 0x40000},
    {0xFC, 0xFD, 0x80000},  {0x00, 0xD7, 0x100000}, {0xE0, 0xFF, 0x100000}, {0x00, 0xFF, 0x200000},
};

struct TByteClassTable {
    uint32_t fMasks[256];
};
constexpr TByteClassTable BuildByteClasses()
{
    TByteClassTable t{};
    for (const TByteRange& r : kByteRanges)
        for (int32_t b = r.fFirst; b <= r.fLast; ++b) t.fMasks[b] |= r.fMask;
    return t;
}
constexpr TByteClassTable kByteClasses = BuildByteClasses();

}  // namespace

const uint32_t gCharSet_ByteClass[256] = {
#define TOVA_BC_ROW(i) kByteClasses.fMasks[i], kByteClasses.fMasks[i + 1], kByteClasses.fMasks[i + 2], \
                       kByteClasses.fMasks[i + 3]
#define TOVA_BC_ROW16(i) TOVA_BC_ROW(i), TOVA_BC_ROW(i + 4), TOVA_BC_ROW(i + 8), TOVA_BC_ROW(i + 12)
    TOVA_BC_ROW16(0x00), TOVA_BC_ROW16(0x10), TOVA_BC_ROW16(0x20), TOVA_BC_ROW16(0x30),
    TOVA_BC_ROW16(0x40), TOVA_BC_ROW16(0x50), TOVA_BC_ROW16(0x60), TOVA_BC_ROW16(0x70),
    TOVA_BC_ROW16(0x80), TOVA_BC_ROW16(0x90), TOVA_BC_ROW16(0xA0), TOVA_BC_ROW16(0xB0),
    TOVA_BC_ROW16(0xC0), TOVA_BC_ROW16(0xD0), TOVA_BC_ROW16(0xE0), TOVA_BC_ROW16(0xF0),
#undef TOVA_BC_ROW16
#undef TOVA_BC_ROW
};

const TCharSetInfo* CharSetInfo_IDToInfo(int32_t id)
{
    return (id >= 0 && id < TOVA_CHARSET_COUNT) ? &kRegistry.fRows[id] : &kDefaultRow;
}

int32_t CharSetInfo_GetLangSet(int32_t id) { return CharSetInfo_IDToInfo(id)->fLangSet; }

const char* TCharSetInfo_Name(const TCharSetInfo* info) { return kRegistry.fPool + info->fBase.fNameOffset; }

const TCharSetInfo* CharSetInfo_LookupName(const char* name, int32_t length)
{
    if (name == nullptr || length < 0) return nullptr;
    const TToken* t = TToken_FindICS(&kRegistry.fSpec, kRegistry.fPool, kRegistry.fRows, kRegistry.fHeads, name,
                                     length);
    return reinterpret_cast<const TCharSetInfo*>(t);
}

const TCharSetInfo* CharSetInfo_FindByName(const char* name, int32_t length)
{
    const TCharSetInfo* info = CharSetInfo_LookupName(name, length);
    if (info != nullptr || name == nullptr || length < 0) return info;
    static constexpr struct {
        const char* fAlias;
        int32_t fLength;
        int32_t fID;
    } kAliases[] = {{"x-euc-jp", 8, 2}, {"x-sjis", 6, 1}, {"ISO8859-1", 9, 4}};
    for (const auto& a : kAliases)
        if (tova_ss_istreq_ss(name, length, a.fAlias, a.fLength)) return CharSetInfo_IDToInfo(a.fID);
    return nullptr;
}

int32_t CharSet_FromMIBEnum(int32_t mib)
{
    for (const auto& pair : kRegistry.fMIB)
        if (pair[0] == mib && pair[1] >= 0) return pair[1];
    return -1;
}

int32_t CharSet_LangSetArchetype(int32_t langset) { return (langset >= 0 && langset < 16) ? kArchetypes[langset] : -1; }

void CharSetLangPref_Initialize(int32_t* pref, int32_t langset) { *pref = langset; }

void CharSetLangPref_Finalize(int32_t*) {}

void TCharSetState_Initialize(int32_t* pref, TCharSetState* state)
{
    state->fLangPref = pref;
    state->fDeclared = -1;
    state->fCharSet = -1;
    state->fLangSet = -1;
}

void TCharSetState_Finalize(TCharSetState*) {}

void TCharSetState_SetCharSet(TCharSetState* state, int32_t id)
{
    if (id == -1) return;
    state->fCharSet = int16_t(id);
    int32_t langset = CharSetInfo_GetLangSet(id);
    if (langset == TOVA_I18N_LANGSET_UNIVERSAL || langset == TOVA_I18N_LANGSET_ANON)
        langset = state->fLangPref != nullptr ? *state->fLangPref : TOVA_I18N_LANGSET_ANON;
    state->fLangSet = int16_t(langset);
}

int32_t CharSet_ReadAs(int32_t charset)
{
    if (charset >= TOVA_CHARSET_UTF_16BE && charset <= TOVA_CHARSET_UCS_4_LE)
        return TOVA_CHARSET_UTF_8;
    return CharSet_UsesEscapes(charset) ? CharSet_LangSetArchetype(CharSetInfo_GetLangSet(charset)) : charset;
}

int32_t TCharSetState_ArchCharSet(const TCharSetState* state)
{
    if (state->fLangSet == -1) return 0;
    return CharSet_LangSetArchetype(state->fLangSet);
}

int32_t CharSet_CopyAsciiPrefix(char* buffer, TTextSlice* span)
{
    if (buffer == nullptr) return span->len;
    int32_t n = 0;
    while (n < span->len) {
        const uint8_t b = uint8_t(span->s[n]);
        if (!((b >= 0x09 && b <= 0x0D) || (b >= 0x20 && b <= 0x7E))) break;
        buffer[n] = char(b);
        ++n;
    }
    span->len = n;
    return n;
}

int32_t TCharSetState_ConvertToArch(TCharSetState* state, char* buffer, TTextSlice* span)
{
    if (state->fLangSet == -1) return CharSet_CopyAsciiPrefix(buffer, span);
    return CharSet_ConvertSS(buffer, span, CharSet_LangSetArchetype(state->fLangSet), state->fCharSet);
}
