// Certificate-authority pages: the x-tvxca element, its acceptance rules and
// its list of PKI methods.
//
// The authority talks to the handset through ordinary pages that carry one
// x-tvxca element. The viewer's parser calls the three hooks below for every
// element start, text and element end of such a page; they record in the
// page's content what they saw and stop the parse at the first breach.
#pragma once

#include <cstdint>

#include "tova/libinet/content/tova_viewercontent.h"
#include "tova/libtova/string/tova_string.h"

// ---- Result codes and their texts -------------------------------------------------------------

enum : int32_t {
    TOVA_XTVXCA_E_TAG_REPEATED = 1,
    TOVA_XTVXCA_E_FORM_USED = 2,
    TOVA_XTVXCA_E_UNKNOWN_METHOD = 3,
    TOVA_XTVXCA_E_ILLEGAL_METHODNUM = 4,
    TOVA_XTVXCA_E_ILLEGAL_PARAM = 5,
    TOVA_XTVXCA_E_ILLEGAL_FORMAT = 6,
    TOVA_XTVXCA_E_READPKEY_FAILURE = 7,
    TOVA_XTVXCA_E_CREATECRI_FAILURE = 8,
    TOVA_XTVXCA_E_PIN2_BLOCKED = 9,
    TOVA_XTVXCA_E_SIGN_FAILURE = 15,
    TOVA_XTVXCA_E_CREATECR_FAILURE = 16,
    TOVA_XTVXCA_E_OTHER_FAILURE = 17,
    TOVA_XTVXCA_E_CCR_NORMAL = 18,
    TOVA_XTVXCA_E_CCR_ERROR = 19,
};
// The posted text of a code 1-19. A host may answer with any number, so a
// code outside the table reads as "$Other_failure".
const char* TXtvxca_ResultText(int32_t code);

// ---- Methods ----------------------------------------------------------------------------------

enum : int32_t {
    TOVA_XTVXCA_PKI_APDU = 0,
    TOVA_XTVXCA_PKI_CREATEP10 = 1,
    TOVA_XTVXCA_PKI_CERTCACHERFRSH = 2,
    TOVA_XTVXCA_PKI_TYPES = 3,
};
inline constexpr int32_t kXtvxca_MaxMethods = 5;
inline constexpr int32_t kXtvxca_MaxCommands = 6;
inline constexpr int32_t kXtvxca_MaxArgs = 3 + kXtvxca_MaxCommands;

// A parsed method: its type and its arguments as zero-ended copies in tank
// memory. The first argument of every method names its result in the body.
// APDU keeps the result name, the 2- and 16-character values and its
// command texts; Createp10 the result name, DF indicator, key reference and
// digest name; Certcacherfrsh the result name alone.
struct TXtvxcaMethod {
    int32_t fType;
    int32_t fArgCount;
    char* fArgs[kXtvxca_MaxArgs];
};
inline const char* TXtvxcaMethod_ResultName(const TXtvxcaMethod* method) { return method->fArgs[0]; }
// The command texts of an APDU method and their count.
inline char* const* TXtvxcaMethod_Commands(const TXtvxcaMethod* method) { return method->fArgs + 3; }
inline int32_t TXtvxcaMethod_CommandCount(const TXtvxcaMethod* method) { return method->fArgCount - 3; }

// The method list text: 0 with the records and their count, else a result
// code 3-6 or TOVA_E_NOMEM with no record left.
int32_t TXtvxcaEngine_ParseMethods(const char* text, int32_t length, TXtvxcaMethod out[kXtvxca_MaxMethods],
                                   int32_t* out_count);
void TXtvxcaMethods_Release(TXtvxcaMethod* methods, int32_t count);

// The action value: one without ";" is taken as it stands; else the first
// parameter after it must be "jsessionid" with a value of at most 71
// characters (blanks around either ignored).
tova_bool TXtvxca_IsAcceptedAction(const char* value, int32_t length);

// ---- The page's content and the parser hooks ---------------------------------------------------

enum : uint32_t {
    kCDFContent_InElement = 0x1,
    kCDFContent_SawForm = 0x10000,
    kCDFContent_SawElement = 0x20000,
    kCDFContent_Secure = 0x40000,  // set by the viewer
};

struct TXtvxcaInfo {
    TString fAction;      // nil: none
    TString fPKIMethods;  // nil: none
};

struct TCertList;
struct TCDFViewerContent {
    TViewerContent fBase;
    int32_t fItemIndex;  // the item shown, -1 none
    uint32_t fFlag;
    int32_t fError;  // 0, a code 1-6, TOVA_E_GENERIC or TOVA_E_NOMEM
    TXtvxcaInfo fXtvxcaInfo;
    // The server chain of the page shown, owned: the root document's pages
    // from the same server read as secure by it. Nil: none.
    TCertList* fCertList;
};

// The viewer-content class of these pages, over the browser's item tree and
// multi-content channel; its tidy releases the x-tvxca texts before the
// viewer content's own.
struct TBrowser;
struct TCDFViewerContentClass {
    TViewerContentClass fBase;
};
void TCDFViewerContentClass_Initialize(TCDFViewerContentClass* klass, TBrowser* browser);
void TCDFViewerContentClass_Finalize(TCDFViewerContentClass* klass);
// A new content with no item shown, flag word 0, error 0, no chain and no
// x-tvxca texts; nil
// without memory. TViewerContent_Close(&content->fBase) drops it.
TCDFViewerContent* TCDFViewerContent_New(TCDFViewerContentClass* klass);

// The x-tvxca state of a content back to none (the texts released).
void TCDFViewerContent_ClearXtvxca(TCDFViewerContent* content);
inline TString TCDFViewerContent_XtvxcaAction(const TCDFViewerContent* content) { return content->fXtvxcaInfo.fAction; }
inline TString TCDFViewerContent_XtvxcaPKIMethods(const TCDFViewerContent* content)
{
    return content->fXtvxcaInfo.fPKIMethods;
}

// What a hook answers the parser: go on, memory ran out, stop.
enum : int32_t { kCDFParse_Continue = 0, kCDFParse_NoMemory = 3, kCDFParse_Stop = 4 };
// The parser's own procedure for what the hook does not take; its answer
// is the parser's (0 or 2 go on, 3 memory ran out).
using TCDFPassOnProc = int32_t (*)(void* user);
struct TCDFAttribute {
    const char* fName;
    int32_t fNameLength;
    const char* fValue;  // nil: no value
    int32_t fValueLength;
};
int32_t TCDFParser_ElementStart(TCDFViewerContent* content, const char* name, int32_t length,
                                const TCDFAttribute* attributes, int32_t count, TCDFPassOnProc passOn, void* user);
int32_t TCDFParser_Text(TCDFViewerContent* content, const char* text, int32_t length, TCDFPassOnProc passOn,
                        void* user);
int32_t TCDFParser_ElementEnd(TCDFViewerContent* content, const char* name, int32_t length, TCDFPassOnProc passOn,
                              void* user);
