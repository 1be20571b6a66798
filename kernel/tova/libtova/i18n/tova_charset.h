// Character-set registry: the 39 built-in encodings, their rows and lookups.
//
// The ids are the engine-wide character-set numbers that documents, network
// records and forms store, so they and their rows never change. Every
// operation on an id accepts any value: an id outside 0 to 38 selects the
// default row and nothing fails.
#pragma once

#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/tova_charset_ids.h"

enum : int32_t {
    TOVA_I18N_LANGSET_ANON = -1,
    TOVA_I18N_LANGSET_WESTERN = 0,
    TOVA_I18N_LANGSET_JAPANESE = 1,
    TOVA_I18N_LANGSET_UNIVERSAL = 15,
};

// fFlags bits.
enum : uint8_t {
    TOVA_CHARSET_FLAG_ISO2022 = 0x1,
    TOVA_CHARSET_FLAG_NOT_ASCII_SAFE = 0x2,  // a byte below 0x80 may be part of a character
    TOVA_CHARSET_FLAG_MARK = 0x4,
};

struct TCharSetInfo {
    TToken fBase;  // fID is the character-set id
    int32_t fLangSet;
    uint8_t fCharWidth;
    uint8_t fMaxBytes;
    uint8_t fMinBytes;
    uint8_t fFlags;
    uint32_t fLeadClass;
    uint32_t fTrailClass;
};
static_assert(offsetof(TCharSetInfo, fBase) == 0);

// ---- Byte classes ----------------------------------------------------------------------
enum : uint32_t {
    TOVA_BC_PRINTABLE = 0x1,
    TOVA_BC_EUC = 0x2,
    TOVA_BC_UPPER_GRAPHIC = 0x4,
    TOVA_BC_C1 = 0x8,
    TOVA_BC_CONTROL = 0x10,
    TOVA_BC_SJIS_KANA = 0x20,
    TOVA_BC_SJIS_LEAD = 0x40,
    TOVA_BC_SJIS_TRAIL = 0x80,
    TOVA_BC_EUC_SS2 = 0x100,
    TOVA_BC_EUC_KANA = 0x200,
    TOVA_BC_EUC_SS3 = 0x400,
    TOVA_BC_GBK_LEAD = 0x800,
    TOVA_BC_GBK_TRAIL = 0x1000,
    TOVA_BC_BIG5_TRAIL = 0x2000,
    TOVA_BC_UTF8_LEAD2 = 0x4000,
    TOVA_BC_UTF8_CONT = 0x8000,
    TOVA_BC_UTF8_LEAD3 = 0x10000,
    TOVA_BC_UTF8_LEAD4 = 0x20000,
    TOVA_BC_UTF8_LEAD5 = 0x40000,
    TOVA_BC_UTF8_LEAD6 = 0x80000,
    TOVA_BC_UTF16_NONSURROGATE_HIGH = 0x100000,
    TOVA_BC_ANY = 0x200000,
};
extern const uint32_t gCharSet_ByteClass[256];

inline bool CharSet_ByteIs(uint8_t byte, uint32_t mask) { return (gCharSet_ByteClass[byte] & mask) != 0; }

// ---- Rows and lookups ------------------------------------------------------------------
const TCharSetInfo* CharSetInfo_IDToInfo(int32_t id);
int32_t CharSetInfo_GetLangSet(int32_t id);
inline int32_t TCharSetInfo_LangSet(const TCharSetInfo* info) { return info->fLangSet; }
inline tova_bool TCharSetInfo_DoesUseISO2022(const TCharSetInfo* info)
{
    return (info->fFlags & TOVA_CHARSET_FLAG_ISO2022) ? tova_true : tova_false;
}
// Whether a set's texts shift through ISO-2022 escape sequences, whose escape
// byte is part of the text and neither white space nor a control character.
inline bool CharSet_UsesEscapes(int32_t id)
{
    return id >= 0 && TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(id));
}
// The set a document's text in `charset` is read and held in (-1 stays -1):
// a set whose bytes are no ASCII (UTF-16, UCS-2, UCS-4) is read as UTF-8, and
// one that shifts through escape sequences (ISO-2022-JP) as its language
// set's archetype, since the bytes of its two-byte runs are ASCII's, '<' and
// '"' among them.
int32_t CharSet_ReadAs(int32_t charset);
inline int32_t TCharSetInfo_ID(const TCharSetInfo* info) { return info->fBase.fID; }
// The stored name (zero-terminated; empty for the default row).
const char* TCharSetInfo_Name(const TCharSetInfo* info);

const TCharSetInfo* CharSetInfo_LookupName(const char* name, int32_t length);
const TCharSetInfo* CharSetInfo_FindByName(const char* name, int32_t length);
int32_t CharSet_FromMIBEnum(int32_t mib);
// The archetype of a language set, -1 outside 0 to 15.
int32_t CharSet_LangSetArchetype(int32_t langset);

// ---- Preferred language set and document state -------------------------------------------
void CharSetLangPref_Initialize(int32_t* pref, int32_t langset);
void CharSetLangPref_Finalize(int32_t* pref);

struct TCharSetState {
    int32_t* fLangPref;
    int32_t fDeclared;
    int16_t fCharSet;
    int16_t fLangSet;
};

void TCharSetState_Initialize(int32_t* pref, TCharSetState* state);
void TCharSetState_Finalize(TCharSetState* state);
void TCharSetState_SetCharSet(TCharSetState* state, int32_t id);
int32_t TCharSetState_ArchCharSet(const TCharSetState* state);
// As CharSet_ConvertSS into the archetype of the state's language set (negative: memory ran out).
int32_t TCharSetState_ConvertToArch(TCharSetState* state, char* buffer, TTextSlice* span);
int32_t CharSet_CopyAsciiPrefix(char* buffer, TTextSlice* span);
