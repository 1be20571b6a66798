// The first-line kernel's exported functions: one table for both sides.
//
// Every export is listed once, with its name, its result type, its
// parameter list and the names of its parameters (for the definitions that
// only pass their arguments on). The kernel declares its definitions from
// this table (a definition that differs from its row does not compile), the
// control and the test hosts make their function types and name lists from
// it, the test kernel its forwarders. Results that the table gives as void
// are not results: a host must not read them.
#pragma once

#include "common/kernel_abi.h"

#include <cstdint>

// A window handle of the platform layer as it crosses the boundary.
using TAbiWindow = int32_t;

// An out VARIANT as the exports fill it: the type word, then the value.
// Out texts are VT_BSTR with a new BSTR that the host owns and frees.
enum : uint16_t { TABI_VT_EMPTY = 0, TABI_VT_I4 = 3, TABI_VT_BSTR = 8 };
// Exports that return a text or value of varying type take the address of one of these and write
// into it; the int32_t result of the call stays separate and carries the status. A reader looks at
// fVt first and then at the one union member that fits it. The struct is a plain aggregate with no
// constructor or destructor: nothing sets it up or releases a text in it by itself. A plain copy
// duplicates the BSTR address, not the text, so of two copies just one may free it.
struct TAbiVariant {
    // Tells which union member holds the value: TABI_VT_I4 (3) means fLong, TABI_VT_BSTR (8) means
    // fBstr, and TABI_VT_EMPTY (0) means that there is no value to read. The enum of these codes
    // has uint16_t as its underlying type, so a code fits this field without narrowing. A variable
    // made with empty braces starts with 0 here and so reads as empty. The type and the value must
    // change together; a 3 left beside a text address would make a reader take part of an address
    // for a number.
    uint16_t fVt;
    // The three reserved words carry no value. They fill bytes 2 to 7, so that with the type word
    // the header is 2 + 3 * 2 = 8 bytes and the union starts at offset 8. On a target that aligns
    // a 64-bit integer in a struct to just 4 bytes, the union would move up to offset 4 without
    // them, and two sides built with different ideas of the layout would read the value from
    // different places. They must stay even though no code in this header reads them.
    uint16_t fReserved1;
    uint16_t fReserved2;
    uint16_t fReserved3;
    // All members share the 8 bytes from offset 8 to 15, so storing one overwrites the others. In
    // particular, a text address that is still owned has to be freed or moved elsewhere before
    // another value is stored here, or the address is gone and the text can no longer be released.
    // The union has no name, so its members are reached directly on the struct, as in value.fLong.
    union {
        // The value for TABI_VT_I4. It is int32_t and not long because long has 8 bytes on many
        // 64-bit systems, while the interface's long has 32 bits everywhere. It fills bytes 8 to
        // 11 only; bytes 12 to 15 keep what they held before. On a little-endian machine, storing
        // 5 over eight bytes of 0xFF leaves 0xFFFFFFFF00000005 in the full 8 bytes, so a number
        // must be read back through this member and not through a wider one. Being first in the
        // union, it is also the member that empty braces initialise.
        int32_t fLong;
        // The value for TABI_VT_BSTR: the address of the first UTF-16 character, with the byte
        // length stored just in front of it. A text of three code units has the length 6, not 3,
        // and the length does not count the terminator. Since the allocation starts before this
        // address, the text has to be released by the function that belongs to the BSTR allocator;
        // handing the address to free or delete would pass a pointer that those never gave out. By
        // BSTR convention a null address stands for an empty text, so a reader should accept null.
        TAbiBstr fBstr;
        // An untyped address in the same 8 bytes. Like fBstr it is as wide as a pointer of the
        // build, 4 bytes on a 32-bit target and 8 on a 64-bit one, so on a 64-bit target an
        // address cannot pass through fLong without losing its upper half. The member says nothing
        // about who owns what it points to or how long that lives; this has to be settled between
        // the two sides of the call.
        void* fPointer;
        // Fixes the size of the union at 8 bytes whatever the pointer width. On a 32-bit target
        // the other members are 4 bytes each, and without this one the struct would shrink to 8 +
        // 4 = 12 bytes there, while a 64-bit target would still have 16. It holds no value of its
        // own for any of the type codes above. Removing it would go unnoticed in a 64-bit build,
        // where the pointers alone make the union 8 bytes, and would fail the size check below in
        // a 32-bit one.
        int64_t fPad;
    };
};
// The sum is 2 + 6 + 8 = 16. The struct crosses the boundary by address, so a kernel writes at the
// offsets it was built with into memory that the host reserved at its own size; a mismatch would
// write past the variable or read the wrong bytes without any message. The check stops the build
// when a change alters the size: a union member of two pointers, for example, gives 8 + 16 = 24 on
// a 64-bit target. It tests the total size only, so a reordering of the header words that keeps 16
// bytes would still pass.
static_assert(sizeof(TAbiVariant) == 16, "VARIANT: type word, three reserved words, 8-byte value");

// X(name, result type, parameter list, parameter names)
#define SK3ATX_KERNEL_EXPORTS(X)                                                                        \
    /* Lifecycle */                                                                                      \
    X(GetActiveXVersion, int32_t, (), ())                                                                \
    X(SetCallbackProcs, void, (const TCallbackProcs* procs, TCallbackUser user), (procs, user))          \
    X(StartBrowser, int32_t, (TAbiWindow hostWindow), (hostWindow))                                      \
    X(EndBrowser, void, (), ())                                                                          \
    /* Navigation and history */                                                                         \
    X(SetLocation, void, (const char* url), (url))                                                       \
    X(ReloadContents, void, (), ())                                                                      \
    X(AbortLoadingContents, void, (), ())                                                                \
    X(RestartAnimations, void, (), ())                                                                   \
    X(GetHistoryCount, void, (int32_t* back, int32_t* forward), (back, forward))                         \
    X(GetHistory, int32_t, (int32_t offset, TAbiVariant* url, TAbiVariant* title), (offset, url, title)) \
    X(JumpHistory, int32_t, (int32_t offset), (offset))                                                  \
    X(SetCharcode, int32_t, (int32_t selection), (selection))                                            \
    X(SetCharset, void, (int32_t charset), (charset))                                                    \
    /* Input and view */                                                                                 \
    X(NotifyKeyDown, void, (int32_t key, int32_t repeat, int32_t flags), (key, repeat, flags))           \
    X(SendButtonAction, int32_t, (int32_t code), (code))                                                 \
    X(GetKeyIndicatorState, void, (int32_t* up, int32_t* down, int32_t* left, int32_t* right, int32_t* enter), (up, down, left, right, enter)) \
    X(ScrollContent, int32_t, (int32_t amount, TAbiVariant* moved), (amount, moved))                     \
    X(SetScroll, void, (int32_t dx, int32_t dy), (dx, dy))                                               \
    X(GetVScrollInfo, void, (int32_t* position, int32_t* extent), (position, extent))                    \
    X(SetVPMode, int32_t, (int32_t mode), (mode))                                                        \
    X(SetZoomRate, int32_t, (int32_t rate), (rate))                                                      \
    /* Certificates */                                                                                   \
    X(AppendRootCert, int32_t, (int32_t data, int32_t length), (data, length))                           \
    X(GetCertNumber, int32_t, (int32_t type, int32_t* count), (type, count))                             \
    X(GetCertHandle, int32_t, (int32_t kind, int32_t index, int32_t* handle), (kind, index, handle))     \
    X(GetCertAuthenticationPathNumber, int32_t, (int32_t certificate, int32_t* count), (certificate, count)) \
    X(GetCertAuthenticationName, int32_t, (int32_t certificate, int32_t index, TAbiVariant* name), (certificate, index, name)) \
    X(GetCertFieldNumber, int32_t, (int32_t certificate, int32_t* count), (certificate, count))          \
    X(GetCertFieldInfo, int32_t, (int32_t certificate, int32_t field, TAbiVariant* name, TAbiVariant* value), (certificate, field, name, value)) \
    /* Capture, page source, logs and downloads */                                                       \
    X(GetContentsCapture, int32_t, (int32_t* bitmap, const char* url, int32_t* taskId), (bitmap, url, taskId)) \
    X(StartCapture, int32_t, (TAbiVariant* request), (request))                                          \
    X(GetSizeOfContents, int32_t, (int32_t* size), (size))                                               \
    X(GetContentSourceText, int32_t, (TAbiVariant* text), (text))                                        \
    X(SetBrowserDataSaveDirectory, void, (const char* folder), (folder))                                 \
    X(AbortDownload, void, (), ())                                                                       \
    X(SetLogOutputMode, int32_t, (int32_t flag), (flag))                                                 \
    X(StartSSLLogMode, int32_t, (int32_t target), (target))                                              \
    X(GetMemorySize, int32_t, (int32_t* total, int32_t* available), (total, available))                  \
    /* Communication speed */                                                                            \
    X(AdjustCommOverload, int32_t, (const char* url, int32_t rate), (url, rate))                         \
    X(AbortAdjustCommOverload, void, (), ())                                                             \
    X(ResetCommOverload, int32_t, (), ())                                                                \
    X(SetCommOverloadMode, int32_t, (int32_t mode), (mode))                                              \
    X(GetCommOverloadMode, int32_t, (int32_t* mode), (mode))                                             \
    /* Terminal state and host data */                                                                   \
    X(SetUseTerminalInfo, int32_t, (int32_t value), (value))                                             \
    X(SetTermLanguage, int32_t, (int32_t value), (value))                                                \
    X(SetTermPowerMode, int32_t, (int32_t value), (value))                                               \
    X(SetTermBatteryMax, int32_t, (int32_t value), (value))                                              \
    X(SetTermBatteryCurrent, int32_t, (int32_t value), (value))                                          \
    X(SetTermSignalMax, int32_t, (int32_t value), (value))                                               \
    X(SetTermSignalCurrent, int32_t, (int32_t value), (value))                                           \
    X(SetTermVolumeMax, int32_t, (int32_t value), (value))                                               \
    X(SetTermVolumeCurrent, int32_t, (int32_t value), (value))                                           \
    X(SetTermTimeSetup, int32_t, (int32_t value), (value))                                               \
    X(SetTermTimeYear, int32_t, (int32_t value), (value))                                                \
    X(SetTermTimeMonth, int32_t, (int32_t value), (value))                                               \
    X(SetTermTimeDay, int32_t, (int32_t value), (value))                                                 \
    X(SetTermTimeHour, int32_t, (int32_t value), (value))                                                \
    X(SetTermTimeMinute, int32_t, (int32_t value), (value))                                              \
    X(SetTermTimeSecond, int32_t, (int32_t value), (value))                                              \
    X(SetUseHostsFile, int32_t, (int32_t value), (value))                                                \
    X(SetHostsFilePath, void, (const char* path), (path))                                                \
    X(SetSimulateMode, void, (const char* text), (text))                                                 \
    X(SetGpsLocationData, void, (const char* text), (text))                                              \
    X(SetMyProfileData, void, (const char* text), (text))                                                \
    X(SetMainWnd, int32_t, (TAbiWindow window), (window))                                                \
    /* Vector animation */                                                                               \
    X(SetFlashPhoneWaitMode, void, (int32_t value), (value))                                             \
    X(SetFlashFontMode, int32_t, (int32_t value), (value))                                               \
    X(SetFlashScalableFontSizeMin, int32_t, (int32_t value), (value))                                    \
    X(SetFlashScalableFontSizeMax, int32_t, (int32_t value), (value))                                    \
    X(SetFlashNum, int32_t, (int32_t value), (value))                                                    \
    X(SetSoundLib, int32_t, (int32_t value), (value))                                                    \
    X(SetGetMovie, int32_t, (int32_t value), (value))                                                    \
    X(SetMoviePlay, int32_t, (int32_t value), (value))                                                   \
    X(SetSoundOnOff, int32_t, (int32_t value), (value))                                                  \
    X(SetFlashDispMode, int32_t, (int32_t mode), (mode))                                                 \
    X(EndFlashInputText, int32_t, (const char* text, int32_t length), (text, length))                    \
    X(EndFlashInputTextUTF8, int32_t, (const char* bytes, int32_t count), (bytes, count))                \
    X(ClearFlashMobileSharedObject, int32_t, (), ())                                                     \
    X(GetFlashDLLVersion, int32_t, (TAbiVariant* version), (version))                                    \
    /* Page behaviour settings */                                                                        \
    X(SetUseScript, int32_t, (int32_t value), (value))                                                   \
    X(SetUseCookie, int32_t, (int32_t value), (value))                                                   \
    X(SetUseReferer, int32_t, (int32_t value), (value))                                                  \
    X(SetUseWndAutorun, int32_t, (int32_t value), (value))                                               \
    X(ClearCookie, void, (), ())                                                                         \
    X(ClearCache, void, (), ())                                                                          \
    /* Snippet cards and templates */                                                                    \
    X(GetClipaSnipURL, int32_t, (TAbiVariant* text), (text))                                             \
    X(GetClipaSnipLM, int32_t, (TAbiVariant* text), (text))                                              \
    X(GetClipaSnipVer, int32_t, (TAbiVariant* text), (text))                                             \
    X(GetClipaSnipData1, int32_t, (TAbiVariant* text), (text))                                           \
    X(GetClipaSnipData2, int32_t, (TAbiVariant* text), (text))                                           \
    X(GetClipaSnipData3, int32_t, (TAbiVariant* text), (text))                                           \
    X(GetClipaSnipIpId, int32_t, (TAbiVariant* text), (text))                                            \
    X(GetClipaSnipKanaId, int32_t, (TAbiVariant* text), (text))                                          \
    X(GetClipaSnipColorId, int32_t, (TAbiVariant* text), (text))                                         \
    X(GetClipaSnipExpiration, int32_t, (TAbiVariant* text), (text))                                      \
    X(GetClipaSnipDistinction, int32_t, (TAbiVariant* text), (text))                                     \
    X(Clipa_IsLoaded, int32_t, (), ())                                                                   \
    X(HTMLTemplate_IsLoaded, int32_t, (), ())                                                            \
    /* Windows and tabs */                                                                               \
    X(ActivateBrowserWindow, int32_t, (int32_t window), (window))                                        \
    X(CloseBrowserWindow, int32_t, (int32_t window), (window))                                           \
    X(CloseAllInactiveBrowserWindow, void, (), ())                                                       \
    X(SetLocationWithNewWindow, void, (const char* url), (url))                                          \
    X(SelectCurrentLinkWithNewWindow, void, (), ())                                                      \
    X(GetMaxTabsCount, int32_t*, (int32_t* count), (count))                                              \
    X(GetCurrentFocusInfo, int32_t, (int32_t* isLink, TAbiVariant* url), (isLink, url))                  \
    /* Preferences: the address of an integer, or of a text pointer */                                   \
    X(SetPrefUseProxy, void, (const int32_t* value), (value))                                            \
    X(SetPrefProxyHTTPPort, void, (const int32_t* value), (value))                                       \
    X(SetPrefProxyHTTPSPort, void, (const int32_t* value), (value))                                      \
    X(SetPrefUseHTTP11OverProxy, void, (const int32_t* value), (value))                                  \
    X(SetPrefNoProxyFor, void, (const char* const* text), (text))                                        \
    X(SetPrefHTTPConnectTimeout, void, (const int32_t* value), (value))                                  \
    X(SetPrefCookieMode, void, (const int32_t* value), (value))                                          \
    X(SetPrefMaxTotalCookies, void, (const int32_t* value), (value))                                     \
    X(SetPrefMaxCookiesPerDomain, void, (const int32_t* value), (value))                                 \
    X(SetPrefMaxLengthPerCookie, void, (const int32_t* value), (value))                                  \
    X(SetPrefMaxHistories, void, (const int32_t* value), (value))                                        \
    X(SetPrefMaxVisits, void, (const int32_t* value), (value))                                           \
    X(SetPrefDaysToExpireVisits, void, (const int32_t* value), (value))                                  \
    X(SetPrefHeapSize, void, (const int32_t* value), (value))                                            \
    X(SetPrefMaxPageSize, void, (const int32_t* value), (value))                                         \
    X(SetPrefL1CacheEntries, void, (const int32_t* value), (value))                                      \
    X(SetPrefL1CacheTotalSize, void, (const int32_t* value), (value))                                    \
    X(SetPrefL1CacheContentSize, void, (const int32_t* value), (value))                                  \
    X(SetPrefL2CacheEntries, void, (const int32_t* value), (value))                                      \
    X(SetPrefL2CacheTotalSize, void, (const int32_t* value), (value))                                    \
    X(SetPrefL2CacheContentSize, void, (const int32_t* value), (value))                                  \
    X(SetPrefCSSMode, void, (const int32_t* value), (value))                                             \
    X(SetPrefDefaultStyleSheet, void, (const char* const* text), (text))                                 \
    X(SetPrefUserAgent, void, (const char* const* text), (text))                                         \
    X(SetPrefEnableJavaScript, void, (const int32_t* value), (value))                                    \
    X(SetPrefDisplayTable, void, (const int32_t* value), (value))                                        \
    X(SetPrefDisplayImage, void, (const int32_t* value), (value))                                        \
    X(SetPrefAnimateImage, void, (const int32_t* value), (value))                                        \
    X(SetPrefFitIntoPane, void, (const int32_t* value), (value))                                         \
    X(SetPrefCanvasMarginWidth, void, (const int32_t* value), (value))                                   \
    X(SetPrefCanvasMarginHeight, void, (const int32_t* value), (value))                                  \
    X(SetPrefSingleSelectDefaultSize, void, (const int32_t* value), (value))                             \
    X(SetPrefMultipleSelectDefaultSize, void, (const int32_t* value), (value))                           \
    X(SetPrefTextAreaDefaultRows, void, (const int32_t* value), (value))                                 \
    X(SetPrefTextAreaDefaultCols, void, (const int32_t* value), (value))                                 \
    X(SetPrefBlinkOffPeriod, void, (const int32_t* value), (value))                                      \
    X(SetPrefBlinkOnPeriod, void, (const int32_t* value), (value))                                       \
    X(SetPrefEnableFrameSet, void, (const int32_t* value), (value))                                      \
    X(SetPrefEnableIFrame, void, (const int32_t* value), (value))                                        \
    X(SetPrefEnableTabIndex, void, (const int32_t* value), (value))                                      \
    X(SetPrefEnableWordwrap, void, (const int32_t* value), (value))                                      \
    X(SetPrefEnableKinsoku, void, (const int32_t* value), (value))                                       \
    X(SetPrefEnableScrollbar, void, (const int32_t* value), (value))                                     \
    X(SetPrefEnableMouseEvent, void, (const int32_t* value), (value))                                    \
    X(SetPrefLangset, void, (const int32_t* value), (value))                                             \
    X(SetPrefColorMode, void, (const int32_t* value), (value))                                           \
    X(SetPrefGrayScaleTransparency, void, (const int32_t* value), (value))                               \
    X(SetPrefFontFaceFixed, void, (const char* const* text), (text))                                     \
    X(SetPrefFontFaceProportional, void, (const char* const* text), (text))                              \
    X(SetPrefFontSize1, void, (const int32_t* value), (value))                                           \
    X(SetPrefFontSize2, void, (const int32_t* value), (value))                                           \
    X(SetPrefFontSize3, void, (const int32_t* value), (value))                                           \
    X(SetPrefFontSize4, void, (const int32_t* value), (value))                                           \
    X(SetPrefFontSize5, void, (const int32_t* value), (value))                                           \
    X(SetPrefFontSize6, void, (const int32_t* value), (value))                                           \
    X(SetPrefFontSize7, void, (const int32_t* value), (value))                                           \
    X(SetPrefBaseLineGap, void, (const int32_t* value), (value))                                         \
    X(SetPrefProgressiveDisplayContent, void, (const int32_t* value), (value))                           \
    X(SetPrefUseItalicFont, void, (const int32_t* value), (value))                                       \
    X(SetPrefUseBoldFont, void, (const int32_t* value), (value))                                         \
    X(SetPrefUseUnderlinedFont, void, (const int32_t* value), (value))                                   \
    X(SetPrefUseStrikedFont, void, (const int32_t* value), (value))                                      \
    X(SetPrefEnableBlink, void, (const int32_t* value), (value))                                         \
    X(SetPrefEnableMarquee, void, (const int32_t* value), (value))                                       \
    X(SetPrefEnableSup, void, (const int32_t* value), (value))                                           \
    X(SetPrefEnableSub, void, (const int32_t* value), (value))                                           \
    X(SetPrefCacheMode, void, (const int32_t* value), (value))                                           \
    X(SetPrefPrimaryDNS, void, (const char* const* text), (text))                                        \
    X(SetPrefSecondaryDNS, void, (const char* const* text), (text))                                      \
    X(SetPrefProxyHost, void, (const char* const* text), (text))                                         \
    X(SetPrefFlashHeapSize, void, (const int32_t* value), (value))                                       \
    X(SetPrefOSLocale, void, (const int32_t* value), (value))                                            \
    /* PDF */                                                                                            \
    X(PDF_SetPDFMode, int32_t, (int32_t mode), (mode))                                                   \
    X(PDF_GetPDFMode, int32_t, (int32_t* mode), (mode))                                                  \
    X(PDF_GetDocumentFilePath, int32_t, (TAbiVariant* path), (path))                                     \
    X(PDF_IsLoaded, int32_t, (), ())                                                                     \
    X(PDF_IsDataDirty, int32_t, (int32_t* flags), (flags))                                               \
    X(PDF_SaveData, int32_t, (int32_t flags), (flags))                                                   \
    X(PDF_ScrollUp, int32_t, (int32_t amount), (amount))                                                 \
    X(PDF_ScrollDown, int32_t, (int32_t amount), (amount))                                               \
    X(PDF_ScrollLeft, int32_t, (int32_t amount), (amount))                                               \
    X(PDF_ScrollRight, int32_t, (int32_t amount), (amount))                                              \
    X(PDF_GetPagesNum, int32_t, (int32_t* count), (count))                                               \
    X(PDF_GetCurrentPage, int32_t, (int32_t* page), (page))                                              \
    X(PDF_GoNextPage, int32_t, (), ())                                                                   \
    X(PDF_GoPrevPage, int32_t, (), ())                                                                   \
    X(PDF_SetCurrentPage, int32_t, (int32_t page), (page))                                               \
    X(PDF_GetBookmarksNum, int32_t, (int32_t* count), (count))                                           \
    X(PDF_GetBookmarkData, int32_t, (int32_t index, TAbiVariant* title, int32_t* page, int32_t* x, int32_t* y, int32_t* rate, int32_t* rotation, int32_t* origin), (index, title, page, x, y, rate, rotation, origin)) \
    X(PDF_AppendBookmark, int32_t, (), ())                                                               \
    X(PDF_AppendBookmarkWithTitle, int32_t, (const char* title), (title))                                \
    X(PDF_DeleteBookmark, int32_t, (int32_t index), (index))                                             \
    X(PDF_ReplaceBookmark, int32_t, (int32_t index), (index))                                            \
    X(PDF_JumpBookmark, int32_t, (int32_t index), (index))                                               \
    X(PDF_SetBookmarkTitle, int32_t, (int32_t index, const char* title), (index, title))                 \
    X(PDF_GetMarksNum, int32_t, (int32_t* count), (count))                                               \
    X(PDF_GetMarkData, int32_t, (int32_t index, int32_t* page, int32_t* x, int32_t* y, int32_t* kind), (index, page, x, y, kind)) \
    X(PDF_AppendMark, int32_t, (), ())                                                                   \
    X(PDF_DeleteMark, int32_t, (int32_t index), (index))                                                 \
    X(PDF_ReplaceMark, int32_t, (int32_t index), (index))                                                \
    X(PDF_SetScrollbarSize, int32_t, (int32_t size), (size))                                             \
    X(PDF_GetScrollbarSize, int32_t, (int32_t* size), (size))                                            \
    X(PDF_GetScale, int32_t, (int32_t* scale), (scale))                                                  \
    X(PDF_SetScale, int32_t, (int32_t scale), (scale))                                                   \
    X(PDF_SetScaleByState, int32_t, (int32_t state), (state))                                            \
    X(PDF_Rotate, int32_t, (int32_t direction), (direction))                                             \
    X(PDF_GetRotation, int32_t, (int32_t* rotation), (rotation))                                         \
    X(PDF_GetLayoutMode, int32_t, (int32_t* mode), (mode))                                               \
    X(PDF_SetLayoutMode, int32_t, (int32_t mode), (mode))                                                \
    X(PDF_Search, int32_t, (const char* text, int32_t flags), (text, flags))                             \
    X(PDF_ClearSearch, int32_t, (), ())                                                                  \
    X(PDF_GetMediaTitle, int32_t, (TAbiVariant* text), (text))                                           \
    X(PDF_GetContentType, int32_t, (TAbiVariant* text), (text))                                          \
    X(PDF_GetObjectURI, int32_t, (TAbiVariant* text), (text))                                            \
    X(PDF_SetMediaTitle, int32_t, (const char* text), (text))                                            \
    X(PDF_SetObjectURI, int32_t, (const char* text), (text))                                             \
    X(PDF_GetRedistributionFlag, int32_t, (int32_t* flag), (flag))                                       \
    X(PDF_SetRedistributionFlag, int32_t, (int32_t flag), (flag))                                        \
    X(PDF_CalcChecksum, int32_t, (int32_t flag, int32_t* checksum), (flag, checksum))                    \
    X(PDF_CalcFileSize, int32_t, (int32_t flag, int32_t* size), (flag, size))                            \
    X(PDF_GetRedistributionFlagByFileName, int32_t, (const char* path, int32_t* flag), (path, flag))     \
    X(PDF_SetRedistributionFlagByFileName, int32_t, (const char* path, int32_t flag), (path, flag))      \
    X(PDF_GetPDFVersionByFileName, int32_t, (const char* path, TAbiVariant* version), (path, version))   \
    X(PDF_Reset, int32_t, (), ())                                                                        \
    X(PDF_SetShowSplashMode, void, (), ())                                                               \
    X(PDF_IsDDFLoaded, int32_t, (int32_t* flag), (flag))                                                 \
    X(PDF_SetPDFUIMode, int32_t, (int32_t mode), (mode))

// Declarations, for the kernels that define the exports and the tests that
// call them directly.
#define SK3ATX_KERNEL_EXPORT_DECLARATION(name, result, params, args) SK3ATX_EXPORT result name params;

// Function types: TKernelExport_<name>.
#define SK3ATX_KERNEL_EXPORT_TYPE(name, result, params, args) using TKernelExport_##name = result(*) params;
// Expands the whole table into one alias per row. The row of JumpHistory becomes
// TKernelExport_JumpHistory, a pointer to a function that takes an int32_t and returns an int32_t.
// The parameter list can be passed as a single macro argument, commas included, because its own
// parentheses protect it, and those same parentheses then form the parameter list of the type. An
// address looked up by name has no type, and casting it to one of these aliases is not checked by
// the compiler, so the row is what keeps caller and definition in agreement. The argument names
// are not needed here.
SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_TYPE)
#undef SK3ATX_KERNEL_EXPORT_TYPE

// The names, in table order.
#define SK3ATX_KERNEL_EXPORT_NAME(name, result, params, args) #name,
inline constexpr const char* kKernelExportNames[] = {SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_NAME)};
#undef SK3ATX_KERNEL_EXPORT_NAME
// The bound of the name array is deduced from the table, so this count follows each added or
// removed row by itself: the array's bytes divided by the bytes of one pointer, for example 1848 /
// 8 = 231 with 8-byte pointers. Valid indexes run from 0, GetActiveXVersion, to 230,
// PDF_SetPDFUIMode. The group headings inside the table are comments, which are gone before the
// macro expands, and add no entries. An array of looked-up addresses sized with this count lines
// up with the names index by index. The count is an int, so it compares with int loop variables
// without a signedness mismatch.
inline constexpr int kKernelExportCount = sizeof(kKernelExportNames) / sizeof(kKernelExportNames[0]);
// A deliberate second statement of the number: the count above adapts silently, this line does
// not. Adding a row gives 232 and stops the build until the number here and in the message is
// changed as well, which makes each change of the interface a conscious one. It also catches a row
// entered twice, which the aliases above would accept, since repeating an alias with the same type
// is legal. It sees the number only: a renamed export, a changed parameter list or two swapped
// rows leave it at 231. Such changes need both sides of the boundary rebuilt from the same table.
static_assert(kKernelExportCount == 231, "the first-line kernel exports 231 functions");
