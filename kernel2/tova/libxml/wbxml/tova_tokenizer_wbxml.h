// The WBXML tokenizer: a binary XML document cut into tokens of the reader
// framework, its header first, then one token per tag (with its attribute
// bytes), end, string, entity, extension, processing instruction or opaque
// block. Codes have no names here: the binary XML reader asks its owner's
// token resolver for them. A token the bytes so far do not complete waits
// for more; at the end of input it is skipped as invalid.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/reader/tova_reader.h"
#include "tova/libtova/string/tova_fixed_string.h"

namespace tova2 {

enum : int32_t {
    TOVA_WBXML_TOKEN_TAG = 0,
    TOVA_WBXML_TOKEN_LITERAL_TAG = 1,
    TOVA_WBXML_TOKEN_ATTR_START = 2,
    TOVA_WBXML_TOKEN_LITERAL_ATTR = 3,
    TOVA_WBXML_TOKEN_ATTR_VALUE = 4,
    TOVA_WBXML_TOKEN_STR_I = 5,
    TOVA_WBXML_TOKEN_STR_T = 6,
    TOVA_WBXML_TOKEN_EXT_I = 7,
    TOVA_WBXML_TOKEN_EXT_T = 8,
    TOVA_WBXML_TOKEN_EXT = 9,
    TOVA_WBXML_TOKEN_ENTITY = 10,
    TOVA_WBXML_TOKEN_PI = 11,
    TOVA_WBXML_TOKEN_OPAQUE = 12,
    TOVA_WBXML_TOKEN_HEADER = 13,
    TOVA_WBXML_TOKEN_END = 14,
};

// The global codes.
enum : uint8_t {
    TOVA_WBXML_SWITCH_PAGE = 0x00,
    TOVA_WBXML_END = 0x01,
    TOVA_WBXML_ENTITY = 0x02,
    TOVA_WBXML_STR_I = 0x03,
    TOVA_WBXML_LITERAL = 0x04,
    TOVA_WBXML_EXT_I_0 = 0x40,
    TOVA_WBXML_PI = 0x43,
    TOVA_WBXML_EXT_T_0 = 0x80,
    TOVA_WBXML_STR_T = 0x83,
    TOVA_WBXML_EXT_0 = 0xC0,
    TOVA_WBXML_OPAQUE = 0xC3,
};

// Per kind:
//   tags: fValue1 the code (low 6 bits; a literal tag: its string-table
//     index), fValue2 the tag page (low 16 bits) and the attribute page at
//     the list's start (high 16 bits), fData/fDataLength the attribute tokens
//     before their END, fHasContent.
//   attribute start and value: fValue1 the attribute page, fValue2 the code;
//     a literal attribute: fValue2 its string-table index.
//   STR_I: fData/fDataLength the string without its terminator (fValue2 its length).
//   STR_T: fValue1 the string-table index.
//   extensions: fValue1 the page, fValue2 n (0-2); EXT_I fData/fDataLength
//     the string; EXT_T fIndex the string-table index; EXT fData the byte.
//   ENTITY: fValue1 the character code.
//   PI: fValue1 the attribute page, fData/fDataLength its tokens before END.
//   OPAQUE: fData/fDataLength the data.
struct TWBXMLToken {
    TReaderToken fBase;
    int32_t fValue1;
    int32_t fValue2;
    const char* fData;
    int32_t fDataLength;
    int32_t fHasContent;
    int32_t fIndex;
};

// A copy of the document's string table.
struct TWBXMLStringTable {
    tova_handle fData;
    int32_t fLength;
    int32_t fCharSet;
    int32_t fTerminator;  // bytes of the NUL character
};

enum : int32_t { TOVA_WBXML_F_HEADER = 1 };  // the header is still to be read

inline constexpr int32_t TOVA_WBXML_CHARSET_UNSET = -2;

struct TWBXMLTokenizer {
    TTokenizer fBase;
    int32_t fFlags;
    int32_t fTagPage;
    int32_t fAttrPage;
    int32_t fVersionMajor;
    int32_t fVersionMinor;
    int32_t fCharSet;     // -2 until set (an owner may set it first), -1 unknown
    int32_t fTerminator;  // bytes of the NUL character of fCharSet
    TFixedString fPublicID;
    TWBXMLStringTable fStringTable;
    TWBXMLToken fToken;
};

void WBXMLTokenizer_Initialize(TTokenizerClass* cls);

// The character-set id of an IANA MIBenum, -1 for one the core library lacks.
int32_t WBXML_CharSetOfMIB(uint32_t mib);
// Bytes of the NUL character of a set.
int32_t WBXML_TerminatorOf(int32_t charset);

// One attribute-level token at the cursor (SWITCH_PAGE included, which sets
// *io_attr_page): 0 with the token and the cursor after it, 2 when the bytes
// do not hold a whole token.
int32_t TWBXMLTokenizer_ReadAttrToken(const TWBXMLTokenizer* self, tova_slice* io_cursor, int32_t* io_attr_page,
                                      TWBXMLToken* out_token);
// The string at `index` of the table, up to its terminator or the table's
// end, locked until TWBXMLTokenizer_UnlockString; false for an index outside.
tova_bool TWBXMLTokenizer_LookupString(TWBXMLTokenizer* self, int32_t index, const char** out_text,
                                       int32_t* out_length);
void TWBXMLTokenizer_UnlockString(TWBXMLTokenizer* self);

}  // namespace tova2
