// The HTML-mail filter: a mail's HTML body turned into plain text for the
// handset's mail pages. Line-breaking elements become CR LF, the title is
// dropped, images become a marker or a line break and their "cid:"
// references are collected. The body is only tokenized: no script of a mail
// runs and nothing it names is fetched, and script and style texts are
// dropped with the title's.
#pragma once

#include "tova/libtova/reader/tova_tokenizer_xxml.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

enum : int32_t {
    TOVA_NXMAILFILTER_NOT_FED = 0,
    TOVA_NXMAILFILTER_RUNNING = 1,
    TOVA_NXMAILFILTER_DONE = 2,
    TOVA_NXMAILFILTER_FAILED = 3,
};
// fFlags: images are written as the image marker instead of a line break.
inline constexpr uint32_t TOVA_NXMAILFILTER_IMAGE_MARKER = 0x100;
// A Shift_JIS pictogram followed by a kanji.
inline constexpr char kTova_NxMailImageMarker[4] = {char(0x86), char(0xE6), char(0x91), char(0x9C)};
// The bytes tokenized per step.
inline constexpr int32_t TOVA_NXMAILFILTER_SLICE = 4096;

// One "cid:" URL of an img element, as written.
struct TNxMailCid {
    TNxMailCid* fNext;
    TString fURL;
    int32_t fLength;
};

struct TNxMailFilter {
    TXXMLRecogniserClass fTokenizerClass;
    TXXMLTokenizer fTokenizer;
    TRefExpander fExpander;
    tova_vhandle fBody;  // the fed bytes
    int32_t fBodyLength;
    int32_t fOffset;     // the next byte to tokenize
    TNxMailCid* fCidList;
    tova_vhandle fText;  // nil until the first text
    int32_t fTextLength;
    int32_t fState;
    uint32_t fFlags;
    tova_bool fInTitle;
    tova_bool fWhite;  // the last byte written to the text is white space
};

// 1 ready, 0 failed.
int32_t TNxMailFilter_Initialize(TNxMailFilter* self);
void TNxMailFilter_Finalize(TNxMailFilter* self);
// The whole body, once; the filter keeps a copy. 1 (a copy that cannot be
// made fails the filter's next step).
int32_t TNxMailFilter_Feed(TNxMailFilter* self, const char* bytes, int32_t length);
// -2 not finished, 0 done, -1 failed or not fed.
int32_t TNxMailFilter_Step(TNxMailFilter* self);
// A copy of the text when done (an empty one for a body without text), else nil.
[[nodiscard]] TString TNxMailFilter_Text(const TNxMailFilter* self);

}  // namespace tova2
