// Operator content services: the HTML-mail filter. It reads a mail's HTML
// body with the kernel's markup tokenizer and procedures of its own, so that
// nothing of the mail is laid out or fetched, and keeps what the handset's
// mail functions need: the plain text, the first title, the body's
// background and the "cid:" references to the mail's own parts.
#pragma once

#include "tova/libtova/reader/tova_xxmltokenizer.h"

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
// The open elements the filter follows: enough to know whether the innermost
// one keeps its own white space.
inline constexpr int32_t kNxMailFilter_OpenDepth = 32;
inline constexpr int32_t kNxMailFilter_NameRoom = 12;
struct TNxMailOpenElement {
    char fName[kNxMailFilter_NameRoom];  // lower case, cut to the room
    int32_t fLength;                     // of the whole name
};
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
    TNxMailOpenElement fOpen[kNxMailFilter_OpenDepth];  // innermost last
    int32_t fOpenCount;
    tova_bool fSkipping;     // inside a second title
    tova_bool fVerbatim;     // a line break or label is being written
    tova_bool fFailed;       // memory ran out inside a procedure
};

// 1, or 0 when the tokenizer cannot be set up (the filter is then empty).
int32_t TNxMailFilter_Initialize(TNxMailFilter* filter);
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
