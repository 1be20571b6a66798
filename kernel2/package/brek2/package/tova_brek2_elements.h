// The handset's rules for elements while a page is made: which embedded
// objects a page may show, and the input mode of a text control.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

enum : int32_t {
    TOVA_BREK2_OBJECT_REMOVED = 0,
    TOVA_BREK2_OBJECT_KEPT = 1,
    TOVA_BREK2_OBJECT_DECLARED = 2,  // kept as a declared object
};

// Where the object stands and what it declares.
struct TBrek2ObjectFacts {
    int32_t fType;          // the MIME id of its `type`, -1 without one (or an empty one)
    tova_bool fDeclared;    // it has `declare`
    tova_bool fWebData;     // its `data` resolves to "http://", "https://" or "file://"
    tova_bool fPDFPage;     // the page is the PDF embedding page
    tova_bool fPluginPage;  // the page is one the plug-in host made for a top-level plug-in content
};

// The fate of an `object` by its type: an animation is always kept, a PDF
// only in the PDF embedding page or a plug-in page, the operator's
// application, clip, avatar and extension-file objects only when declared
// (those with data only with data on the web or on file), and everything
// else never.
int32_t TBrowser_BREK2_DecideObject(const TBrek2ObjectFacts* facts);

enum : int32_t {
    TOVA_BREK2_INPUT_HIRAGANA = 1,
    TOVA_BREK2_INPUT_HALF_KATAKANA = 2,
    TOVA_BREK2_INPUT_ALPHANUMERIC = 3,
    TOVA_BREK2_INPUT_NUMERIC = 4,
};

// The input mode of an `input` or `textarea`: its "nxstyle" number 1 to 4
// (anything else 1), unless a "-wap-input-format" value is given (nil: none),
// which wins: "*<ja:h>" 1, "*<ja:hk>" 2, "*<ja:en>" 3, "*<ja:n>" 4, others 1.
int32_t TBrowser_BREK2_InputMode(const char* nxstyle, int32_t nxstyle_length, const char* format,
                                 int32_t format_length);

}  // namespace tova2
