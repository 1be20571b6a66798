// Operator content services: the HTML-mail filter. It reads a mail's HTML
// body with the kernel's markup tokenizer and procedures of its own, so that
// nothing of the mail is laid out or fetched, and keeps what the handset's
// mail functions need: the plain text, the first title, the body's
// background and the "cid:" references to the mail's own parts.
#pragma once

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libwww/netdoc/tova_xxml.h"

enum : int32_t {
    kNxMailFilter_NotStarted = 0,
    kNxMailFilter_DataGiven = 1,
    kNxMailFilter_Finished = 2,
    kNxMailFilter_Failed = 3,
};
enum : uint32_t {
    kNxMailFilter_LabelImages = 0x100,
    kNxMailFilter_InTitle = 0x200,
};
inline constexpr int32_t kNxMailFilter_CIDCapacity = 64;
// The markup-language entries the two variants register and read names with:
// the operator HTML-mail dialect and the operator page dialect.
inline constexpr int32_t kNxMailFilter_MailDialect = 23;
inline constexpr int32_t kNxMailFilter_PageDialect = 21;

// The filter's record of an element, zeroed for each start tag: the token of
// the HTML tables first (-1 for a name they lack), the kind of its
// information (1: it keeps its own white space), the flag words that mark
// its attributes consumed, and the name as written, for the names the tables
// lack, so that an end tag closes the element it names.
inline constexpr int32_t kNxMailFilter_ElementSize = 320;
inline constexpr int32_t kNxMailFilter_AttrFlagWords = 6;
enum : int32_t { kNxMailElement_KeepsWhiteSpace = 1 };
enum : uint32_t { kNxMailAttr_Consumed = 0x12, kNxMailAttr_ConsumedLast = 0x1A };
inline constexpr int32_t kNxMailFilter_NameRoom =
    kNxMailFilter_ElementSize - int32_t(sizeof(int32_t)) * (3 + kNxMailFilter_AttrFlagWords);
struct TNxMailElement {
    int32_t fToken;
    int32_t fKind;
    uint32_t fAttrFlags[kNxMailFilter_AttrFlagWords];
    int32_t fLength;                     // of the whole name
    char fName[kNxMailFilter_NameRoom];  // lower case, cut to the room
};
static_assert(sizeof(TNxMailElement) == kNxMailFilter_ElementSize);
// The open elements the filter follows: enough to know whether the innermost
// one keeps its own white space.
inline constexpr int32_t kNxMailFilter_OpenDepth = 32;
// The parser's time slice for one run step, in milliseconds.
inline constexpr int32_t kNxMailFilter_ParseLimit = 100;

// A text of the tank that grows as the filter appends to it.
struct TNxMailText {
    char* fText;  // NUL-terminated; nil: none
    int32_t fLength;
    int32_t fRoom;
};

struct TNxMailFilterHandler {
    TReaderHandler fBase;
    struct TNxMailFilter* fFilter;
};

struct TNxMailFilter {
    TxxMLSchema fSchema;  // holds the variant's entry
    const TxxMLSchemaEntry* fEntry;
    TXXMLTokenizerClass fTokenizerClass;
    TReaderHandlerClass fHandlerClass;
    TXXMLTokenizer fTokenizer;
    TNxMailFilterHandler fHandler;
    TReader fReader;
    TReaderInput fInput;
    tova_bool fInputSet;
    TNxMailText fTitle;
    TNxMailText fText;
    char* fBackground;  // tank memory, nil: none
    char* fCIDs[kNxMailFilter_CIDCapacity];
    int32_t fCIDCount;
    int32_t fState;
    uint32_t fOptions;
    TNxMailElement fCurrent;  // the start tag being handled
    TNxMailElement fOpen[kNxMailFilter_OpenDepth];  // innermost last
    int32_t fOpenCount;
    tova_bool fSkipping;     // inside a second title
    tova_bool fVerbatim;     // a line break or label is being written
    tova_bool fFailed;       // memory ran out inside a procedure
    // Writes a numeric character reference its own way: the bytes put in
    // `out` (room for 2), 0 to leave the reference to the filter. Nil: none.
    int32_t (*fNumericCharRef)(struct TNxMailFilter* filter, uint8_t* out, const char* text, int32_t length);
};

// The reference procedure of builds whose mail is Shift_JIS: a decimal
// reference above 255 is a two-byte Shift_JIS code, the codes 63921 to 63996
// and 63871 the full-width space. `text` is the reference's body ("#33440").
int32_t TNxMailFilter_NumericCharRef(TNxMailFilter* filter, uint8_t* out, const char* text, int32_t length);

// 1 when the URL text names the stored URL.
int32_t TNxMailFilter_IsSameURL(TURLString stored, const char* text, int32_t length);

// 1, or 0 when the tokenizer cannot be set up (the filter is then empty).
// The first reads the mail dialect, the second the operator page dialect.
int32_t TNxMailFilter_Initialize(TNxMailFilter* filter);
int32_t TNxMailFilter_InitializeEx(TNxMailFilter* filter);
void TNxMailFilter_Finalize(TNxMailFilter* filter);
// Every img and object gives the label text in place of a line break.
void TNxMailFilter_SetLabelImages(TNxMailFilter* filter);
// The whole body, as the last data; it must stay where it is until the run
// is over. 1.
int32_t TNxMailFilter_Put(TNxMailFilter* filter, const char* body, int32_t length);
// -2 while more steps are needed, 0 when finished, -1 on failure.
int32_t TNxMailFilter_Run(TNxMailFilter* filter);
// 0 with the first title, -1 before the run finished, -5 without a title.
int32_t TNxMailFilter_GetTitle(TNxMailFilter* filter, const char** text);
// The plain text (the filter's), nil before the run finished or without one.
const char* TNxMailFilter_GetText(const TNxMailFilter* filter);
// The number of "cid:" references, -1 before the run finished.
int32_t TNxMailFilter_CIDCount(const TNxMailFilter* filter);
// The n-th reference (the filter's), nil outside the list.
const char* TNxMailFilter_NthCID(const TNxMailFilter* filter, int32_t n);
// 0 with the background, -1 failed, -2 not finished, -5 none.
int32_t TNxMailFilter_GetBackground(TNxMailFilter* filter, const char** text);
