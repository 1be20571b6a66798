// WBXML tokenizer: a binary XML document cut into tokens for the reader
// framework, first its header, then one token per element start and end,
// string, extension, entity, processing instruction or opaque block.
//
// The tokenizer knows no tag or attribute names: it hands on each code with
// the code page in force, and the binary XML reader asks its client's token
// resolver for names and values. Its only vocabulary is the table of
// well-known public identifiers. A token that the bytes so far do not
// complete waits for more; at the end of the input its rest is one token to
// skip, which the reader reports as a broken document.
#pragma once

#include "kernel/tova/libtova/wbxml/tova_wbxml_codes.h"
#include "tova/libtova/reader/tova_reader.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

// Token types.
enum : int32_t {
    WBXML_TOKEN_TAG = 0,
    WBXML_TOKEN_LITERAL_TAG = 1,
    WBXML_TOKEN_ATTR_START = 2,
    WBXML_TOKEN_LITERAL_ATTR_START = 3,
    WBXML_TOKEN_ATTR_VALUE = 4,
    WBXML_TOKEN_STR_I = 5,
    WBXML_TOKEN_STR_T = 6,
    WBXML_TOKEN_EXT_I = 7,
    WBXML_TOKEN_EXT_T = 8,
    WBXML_TOKEN_EXT = 9,
    WBXML_TOKEN_ENTITY = 10,
    WBXML_TOKEN_PI = 11,
    WBXML_TOKEN_OPAQUE = 12,
    WBXML_TOKEN_HEADER = 13,
    WBXML_TOKEN_END = 14,
};

// The global codes of the format.
enum : uint8_t {
    WBXML_SWITCH_PAGE = 0x00,
    WBXML_END = 0x01,
    WBXML_ENTITY = 0x02,
    WBXML_STR_I = 0x03,
    WBXML_LITERAL = 0x04,
    WBXML_EXT_I_0 = 0x40,
    WBXML_PI = 0x43,
    WBXML_EXT_T_0 = 0x80,
    WBXML_STR_T = 0x83,
    WBXML_EXT_0 = 0xC0,
    WBXML_OPAQUE = 0xC3,
    WBXML_TAG_ATTRS = 0x80,    // a tag byte's bit: an attribute list follows
    WBXML_TAG_CONTENT = 0x40,  // a tag byte's bit: content follows, ended by END
};

// Strings of the document end at a NUL character of its set: one zero byte,
// or two (four) of them at a character boundary in the UTF-16 (UCS-4) sets.
struct TWBXMLTerminator {
    int32_t fWidth;
};
TWBXMLTerminator WBXMLTerminator_ForCharSet(int32_t charset);
// The offset of the terminator at or after `from` in `text`, -1 without one.
int32_t TWBXMLTerminator_Find(TWBXMLTerminator terminator, const char* text, int32_t length, int32_t from);

// The string table: a private copy of the table bytes as they came.
struct TWBXMLStringTable {
    tova_vhandle fHandle;  // nil when there is none
    int32_t fLength;
    int32_t fCharSet;  // the document's set when the table was stored; -1 at init
    TWBXMLTerminator fTerminator;
};

// The string at byte `offset` of the table, up to its terminator or the
// table's end; 1 with the table locked (unlock it after use), 0 for an offset
// outside the table.
int32_t TWBXMLStringTable_Lookup(TWBXMLStringTable* table, int32_t offset, const char** out_text,
                                 int32_t* out_length);
void TWBXMLStringTable_Unlock(TWBXMLStringTable* table);

// The current token: the framework's head, then the words of its type.
//   TAG, LITERAL_TAG: fCode the tag code (LITERAL_TAG: fOffset the name's
//     table offset), fPage the tag page, fAttrPage the attribute page at the
//     start of the list, fText/fLength the attribute bytes without their END
//     (0 long without attributes), fHasContent.
//   ATTR_START, ATTR_VALUE: fPage the attribute page, fCode.
//   LITERAL_ATTR_START: fPage, fOffset the name's table offset.
//   STR_I: fText/fLength the string, terminator left out. STR_T: fOffset.
//   EXT_I, EXT_T, EXT: fPage (tag page in content, attribute page in a list),
//     fExtension 0-2; EXT_I fText/fLength, EXT_T fOffset, EXT fCode the byte.
//   ENTITY: fCode the character code.
//   PI: fAttrPage at its start, fText/fLength the target and value bytes.
//   OPAQUE: fText/fLength the data.
struct TWBXMLToken {
    TReaderToken fBase;  // fCharSet is the reader's to set
    int32_t fCode;
    int32_t fPage;
    int32_t fAttrPage;
    int32_t fOffset;
    int32_t fExtension;
    int32_t fHasContent;
    const char* fText;
    int32_t fLength;
};

enum : uint32_t { TOVA_WBXML_F_HEADER = 0x1 };  // the header has not been read yet

struct TWBXMLTokenizer {
    TTokenizer fBase;
    uint32_t fFlags;
    int32_t fTagPage;
    int32_t fAttrPage;  // persists from one attribute list to the next
    int32_t fVersionMajor;
    int32_t fVersionMinor;
    int32_t fCharSet;  // -2 until the header tells, -1 for a set the kernel does not know
    TWBXMLTerminator fTerminator;
    TFixedString fPublicID;
    TWBXMLStringTable fStringTable;
    TWBXMLToken fToken;
};

void WBXMLTokenizer_Initialize(TTokenizerClass* cls);
void WBXMLTokenizer_Finalize(TTokenizerClass* cls);


// Results of WBXML_ReadAttrToken.
enum : int32_t { WBXML_ATTR_READ = 0, WBXML_ATTR_SHORT = 1, WBXML_ATTR_INVALID = 2 };

// One token of an attribute list at the cursor into `token`, the cursor moved
// after it; with `first` it must be an attribute start. SWITCH_PAGEs met set
// `*io_attr_page`.
int32_t WBXML_ReadAttrToken(TTextSlice* io_cursor, tova_bool first, int32_t charset, TWBXMLTerminator terminator,
                            int32_t tag_page, int32_t* io_attr_page, TWBXMLToken* token);
