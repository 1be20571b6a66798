// The markup tokenizer and the filter's element lookup, in the simplest form
// the text filter needs until the markup module brings its own.
//
// The tokenizer reads a text that becomes available from the front: a run
// stops at the available end, keeping a token that runs over it until more
// is given or the text is said to be whole.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

enum : int32_t {
    TOVA_HTML_TOKEN_START_TAG = 0,
    TOVA_HTML_TOKEN_END_TAG = 1,
    TOVA_HTML_TOKEN_EMPTY_TAG = 2,  // <name ... />
    TOVA_HTML_TOKEN_TEXT = 3,
    TOVA_HTML_TOKEN_CHAR_REF = 4,
    TOVA_HTML_TOKEN_COMMENT = 5,
    TOVA_HTML_TOKEN_DECLARATION = 6,  // <!...>
    TOVA_HTML_TOKEN_INSTRUCTION = 7,  // <?...>
    TOVA_HTML_TOKEN_CDATA = 8,        // <![CDATA[...]]>
};

// THTMLTokenizer_Run's answers.
enum : int32_t {
    TOVA_HTML_RUN_BUDGET = 1,  // out of time with input left
    TOVA_HTML_RUN_DONE = 2,    // the available text is read
    TOVA_HTML_RUN_NOMEM = 3,
};

struct THTMLTokenizer;

struct THTMLToken {
    THTMLTokenizer* fTokenizer;
    int32_t fType;
    const char* fName;  // a tag's name, a reference's name or number, a text
    int32_t fNameLength;
    const char* fRaw;  // the token as written
    int32_t fRawLength;
};

using THTMLTokenDispatch = void (*)(const THTMLToken* token);

struct THTMLTokenizer {
    THTMLTokenDispatch fDispatch;
    void* fOwner;
    const char* fText;
    int32_t fLength;     // available
    int32_t fPosition;   // read so far
    tova_bool fWhole;    // nothing follows the available text
    int32_t fOption;
    int32_t fAttributeCount;  // of the current start tag, once parsed
    THTMLToken fCurrent;
};

void THTMLTokenizer_Bind(THTMLTokenizer* self, THTMLTokenDispatch dispatch, void* owner);
void THTMLTokenizer_SetInput(THTMLTokenizer* self, const char* text, int32_t available, tova_bool whole);
// Makes more of the same text available.
void THTMLTokenizer_Extend(THTMLTokenizer* self, int32_t available, tova_bool whole);
// Dispatches tokens until the available text is read or `budget` ms have
// passed (negative: no limit), through the reader framework.
int32_t THTMLTokenizer_Run(THTMLTokenizer* self, int32_t budget);
// The kind of the next token, -1 when none can be read yet.
int32_t THTMLTokenizer_NextKind(const THTMLTokenizer* self);
// Reads the current start tag's attributes; their number goes to fAttributeCount.
tova_bool THTMLTokenizer_ParseAttributes(THTMLTokenizer* self);
// The character a reference names, or -1.
int32_t THTMLTokenizer_CharRefCode(const THTMLToken* token);
// The character's bytes in the set (at most `size`), or a negative value
// when the set cannot hold it or the room is too small.
int32_t THTMLTokenizer_CodeToBytes(uint32_t code, int32_t set, char* buffer, int32_t size);
void THTMLTokenizer_Reset(THTMLTokenizer* self);

// ---- The filter's elements ------------------------------------------------------------

enum : uint32_t {
    TOVA_FILTER_ELEMENT_TRIM_AFTER_START = 0x2000,   // the text after its start tag loses leading white space
    TOVA_FILTER_ELEMENT_TRIM_AFTER_END = 0x4000,     // the same after its end tag
    TOVA_FILTER_ELEMENT_DROP_FIRST_BREAK = 0x10000,  // the text after its start tag loses one line break
};

struct THTMLFilterElement {
    const char* fName;
    int32_t fID;
    uint32_t fFlags;
};

using THTMLFilterElementLookup = const THTMLFilterElement* (*)(const char* name, int32_t length);
// The elements the filter knows, by name ignoring ASCII case; nil for others.
const THTMLFilterElement* cTova_FilterElements(const char* name, int32_t length);

}  // namespace tova2
