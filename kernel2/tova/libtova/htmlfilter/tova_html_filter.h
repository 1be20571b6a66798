// The HTML text filter: HTML text turned into plain text where nothing is laid
// out, above all in the mail viewer.
//
// A class record of procedures drives the markup tokenizer over a buffered
// input in steps, hands each token to its procedure, applies the white-space
// rules of block elements and preformatted text, writes character references
// as text, and gives every piece of text left to the output procedure. A
// subclass copies the base class and replaces single procedures.
#pragma once

#include "tova/libtova/htmlfilter/tova_html_tokenizer_neighbour.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

struct THTMLTextFilter;

using THTMLFilterTokenProc = void (*)(THTMLTextFilter* self, const THTMLToken* token);

struct THTMLTextFilterClass {
    // The element to use; nil drops the tag.
    const THTMLFilterElement* (*fRemapElement)(THTMLTextFilter* self, const THTMLFilterElement* element);
    // Every start (entering 1) and end tag the default handling accepts; it
    // sets TOVA_HTML_FILTER_WS_TAG_HANDLED when it took the tag.
    void (*fElementEvent)(THTMLTextFilter* self, const THTMLFilterElement* element, intptr_t user,
                          tova_bool entering);
    THTMLFilterTokenProc fOutputText;
    // Present, they replace the default handling of tags.
    void (*fStartTag)(THTMLTextFilter* self, const THTMLToken* token, const THTMLFilterElement* element);
    void (*fEndTag)(THTMLTextFilter* self, const THTMLToken* token, const THTMLFilterElement* element);
    THTMLFilterTokenProc fToken6;  // declarations
    THTMLFilterTokenProc fToken7;  // processing instructions
    THTMLFilterTokenProc fToken8;  // CDATA sections
    THTMLFilterTokenProc fToken5;  // comments
    THTMLFilterTokenProc fCharRef;
    THTMLFilterTokenProc fText;
    THTMLTextFilter* (*fMake)(const THTMLTextFilterClass* cls);
    void (*fFree)(THTMLTextFilter* self);
    void (*fInitialize)(THTMLTextFilter* self, intptr_t user);
    void (*fTidy)(THTMLTextFilter* self);
    int32_t (*fStep)(THTMLTextFilter* self);
    void (*fPrepare)(THTMLTextFilter* self);
    void (*fDone)(THTMLTextFilter* self);
    int32_t (*fOption)(THTMLTextFilter* self);
    int32_t fStepBudget;  // ms of one step on the host's tick count; negative: no limit
};

enum : int32_t {
    TOVA_HTML_FILTER_PREPARE = 0,
    TOVA_HTML_FILTER_FEED = 1,
    TOVA_HTML_FILTER_DONE = 2,
    TOVA_HTML_FILTER_FAILED = 3,
};

// The pending-white-space word.
enum : uint32_t {
    TOVA_HTML_FILTER_WS_AFTER_START = 1u << 1,  // drop the next text's leading white space
    TOVA_HTML_FILTER_WS_AFTER_END = 1u << 2,
    TOVA_HTML_FILTER_WS_BREAK = 1u << 3,        // drop one line break at the next text's start
    TOVA_HTML_FILTER_WS_TAG_HANDLED = 1u << 4,  // set by the element event
};

// The flag word's bits that mark preformatted text.
inline constexpr uint32_t TOVA_HTML_FILTER_PREFORMATTED = 0x38;
inline constexpr int32_t TOVA_HTML_FILTER_BASE_BUDGET = 0x7FFFFFFF;
// The bytes of one character reference written as text.
inline constexpr int32_t TOVA_HTML_FILTER_CHARREF_ROOM = 32;

// A subclass's instance begins with this one; the base makes instances of
// 304 bytes, the room after the base's fields being the subclass's.
struct THTMLTextFilter {
    const THTMLTextFilterClass* fClass;
    uint32_t fFlags;
    THTMLTokenizer fTokenizer;
    THTMLFilterElementLookup fElements;
    int32_t fCharSet;  // of the input, for character references
    tova_handle fInput;  // the text and 3 spare bytes, locked while it is fed
    tova_bool fInputLocked;
    int32_t fInputLength;
    int32_t fFed;  // bytes handed to the tokenizer
    int32_t fState;
    int32_t fResult;
    uint32_t fWhiteSpace;
    intptr_t fUser;
    int32_t fOption;
    int32_t fOptionValue;
};

inline constexpr int32_t TOVA_HTML_FILTER_INSTANCE_SIZE = 304;
static_assert(sizeof(THTMLTextFilter) <= TOVA_HTML_FILTER_INSTANCE_SIZE);

void THTMLTextFilter_InitClass(THTMLTextFilterClass* cls);
// Copies the text (zero bytes for a nil text) and starts over; false when
// its handle cannot be made.
tova_bool THTMLTextFilter_SetInput(THTMLTextFilter* self, const char* text, int32_t length, intptr_t user);
void THTMLTextFilter_SetOption(THTMLTextFilter* self, int32_t value);
// Sends a tokenizer's token to its filter's class procedure.
void THTMLTextFilter_Dispatch(const THTMLToken* token);
// The kind of the next token without reading it (-1: none yet).
int32_t THTMLTextFilter_NextTokenKind(const THTMLTextFilter* self);

// The base procedures, for subclasses that extend them.
void THTMLTextFilter_StartTag(THTMLTextFilter* self, const THTMLToken* token);
void THTMLTextFilter_EndTag(THTMLTextFilter* self, const THTMLToken* token);
void THTMLTextFilter_CharRef(THTMLTextFilter* self, const THTMLToken* token);
void THTMLTextFilter_Text(THTMLTextFilter* self, const THTMLToken* token);
THTMLTextFilter* THTMLTextFilter_Make(const THTMLTextFilterClass* cls);
void THTMLTextFilter_Free(THTMLTextFilter* self);
void THTMLTextFilter_Initialize(THTMLTextFilter* self, intptr_t user);
void THTMLTextFilter_Tidy(THTMLTextFilter* self);
// 0 when done, -2 while more steps are needed, -6 out of memory, -1 failed.
int32_t THTMLTextFilter_Step(THTMLTextFilter* self);

}  // namespace tova2
