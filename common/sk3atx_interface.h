// The control's automation interface: identity, the 374 members and the 48 events.
//
// One table for every side of the interface: the control dispatches by it,
// the main program's wrapper and event sink call and route by it, and the
// tests check both against it. Members are listed in vtable order: ascending
// DISPID, the get of a property before its put.
//
// Parameter type codes, one character per parameter as the type library
// declares it:
//   L long   U unsigned long   I int   B BSTR
//   V VARIANT* out (the caller's value, by reference)
//   W VARIANT* in  (the caller's value, by reference, read by the kernel)
//   P long* out    Q long* in (by reference; the kernel reads the memory)
// A method also has the [out, retval] long* lResult unless hasResult is
// false; it comes back as the call's result value. A property's code is its
// value type.
//
// Event argument codes, as the control sends them: B VT_BSTR text, L VT_I4
// integer, A VT_I4 address id (see platform/com/address_table.h: the address
// of a variable of the kernel, for the sink to write or read through).
#pragma once

#include <cstdint>
#include <string_view>

// ---- Identity ----------------------------------------------------------------

inline constexpr char kSk3ClassName[] = "SK3ATXCtrl_NXHTML";
// The identifiers are kept as text with braces, the form that registry keys and CLSIDFromString
// use. Each is 38 characters long, so a buffer for one needs 39 with the terminator. They are
// narrow strings, so a COM call that takes an OLESTR needs them widened first. This one names the
// coclass, the thing that is created, and is not interchangeable with the interface identifiers
// below.
inline constexpr char kSk3ClassIdText[] = "{F4583E03-0540-4022-84B3-DF1282F7F6C9}";
// Identifies the interface whose members kSk3Members lists. In COM an interface identifier stands
// for a fixed contract: a client that obtained the interface under this value relies on the order
// and the parameters of the table, so neither may change while the value stays the same.
inline constexpr char kSk3InterfaceIdText[] = "{3F632E53-8BC5-490B-B5BE-25CE319A8A17}";
// Identifies the outgoing interface, the one the control calls and a sink implements. A client
// asks for the connection point by this value, not by the one above, and the DISPIDs that arrive
// there are those of kSk3Events.
inline constexpr char kSk3EventInterfaceIdText[] = "{D0FB52AC-D7F8-47C8-9FE8-686B2658CC6F}";
// Identifies the type library as a whole. It is looked up together with the major and minor
// version below, so the three values belong together.
inline constexpr char kSk3TypeLibraryIdText[] = "{F3EF64ED-61BB-43CD-813A-B5E4081FA926}";
// The library's own name has the "Lib" ending. The ProgIDs below start with the shorter "SK3ATX",
// so this constant cannot serve as their first part.
inline constexpr char kSk3TypeLibraryName[] = "SK3ATXLib";
// Both version numbers are 16 bits wide, as in the OLE calls that register or load a type library
// by identifier and version. They are separate from the ".1" at the end of the ProgID: raising one
// does not raise the other.
inline constexpr uint16_t kSk3TypeLibraryMajor = 1;
inline constexpr uint16_t kSk3TypeLibraryMinor = 0;
// The versioned ProgID is the version-independent one plus ".1", and its middle part repeats
// kSk3ClassName. These are separate literals and nothing derives one from another, so a change of
// the class name has to be made by hand here, in the next constant and in both interface names
// below.
inline constexpr char kSk3ProgId[] = "SK3ATX.SK3ATXCtrl_NXHTML.1";
// The ProgID without a version number, for a client that does not want to be tied to one version.
// It has to stay equal to kSk3ProgId up to that constant's last period.
inline constexpr char kSk3VersionIndependentProgId[] = "SK3ATX.SK3ATXCtrl_NXHTML";
// The class name with "I" in front. The event interface name that follows is the same text with an
// underscore before it and "Events" after it.
inline constexpr char kSk3InterfaceName[] = "ISK3ATXCtrl_NXHTML";
inline constexpr char kSk3EventInterfaceName[] = "_ISK3ATXCtrl_NXHTMLEvents";

// ---- Members -------------------------------------------------------------------

enum class Sk3MemberKind : uint8_t { Method, PropertyGet, PropertyPut };

// One row of the member table. A property that can be read and written takes two rows with the
// same DISPID and name, so a row is identified by dispid and kind together. The strings are
// literals, so a row owns nothing and a pointer to it stays good for the whole run.
struct Sk3Member {
    // Positive in every row, which leaves -1 free as the "not found" answer of Sk3DispIdOf. Not
    // unique: 25 stands both for the get and for the put of PrefUseProxy.
    int32_t dispid;
    // Tells the two rows of a property apart. A lookup by dispid alone would stop at the get,
    // because the get is listed first.
    Sk3MemberKind kind;
    // The same text in the get and the put row of a property. Sk3DispIdOf compares it exactly, so
    // its spelling and its case are part of the interface.
    const char* name;
    // The codes stand in declared order, and a member without parameters has an empty string, not
    // a null pointer. Example: "LBV" of GetContentsCapture means hBitmap as a long, strURL as a
    // BSTR and vlTaskID as a VARIANT for the kernel to fill. IDispatch::Invoke passes its
    // arguments in reverse, so there code i of n belongs to rgvarg[n - 1 - i]: vlTaskID is
    // rgvarg[0] and hBitmap is rgvarg[2].
    const char* params;      // type codes, see above
    // Goes with params by position: the number of names equals the number of codes, and both
    // strings are empty for a member without parameters. There is no space after a comma, so a
    // split at the commas gives the bare names. A get has the single name "pVal", a put "newVal".
    const char* paramNames;  // comma-separated, as in the type library
    // False in every property row, which does not mean that a get returns nothing: its value is
    // described by params. Among the methods, SetBrowserDataSaveDirectory is the one with false,
    // so a caller has no lResult to read after it.
    bool hasResult;          // methods: the [out, retval] lResult
};

// DISPIDs run from 1 to 303 without 12, which makes 302 numbers; 72 of them are properties with a
// put as well, and 302 + 72 gives the 374 rows. A row's index therefore says nothing direct about
// its DISPID: 13 stands at index 11, and the get and put of 25 at 23 and 24. The EffPref
// properties have a get and no put, and their code is L even where the matching Pref property is a
// B, as with PrefNoProxyFor. W and Q occur in one row each, StartCapture and
// EndFlashInputTextUTF8, yet code that walks the codes has to handle them.
inline constexpr Sk3Member kSk3Members[] = {
    {1, Sk3MemberKind::Method, "LoadKernel", "BL", "strKernelDLLName,lSK3DllVerID", true},
    {2, Sk3MemberKind::Method, "StartBrowser", "", "", true},
    {3, Sk3MemberKind::Method, "EndBrowser", "", "", true},
    {4, Sk3MemberKind::Method, "SetLocation", "B", "strURL", true},
    {5, Sk3MemberKind::Method, "GetHistoryCount", "VV", "vlBackCnt,vlForwardCnt", true},
    {6, Sk3MemberKind::Method, "GetHistory", "LVV", "lIndex,vstrURL,vstrTitle", true},
    {7, Sk3MemberKind::Method, "JumpHistory", "L", "lIndex", true},
    {8, Sk3MemberKind::Method, "ReloadContents", "", "", true},
    {9, Sk3MemberKind::Method, "AbortLoadingContents", "", "", true},
    {10, Sk3MemberKind::Method, "SendButtonAction", "L", "lButtonActionID", true},
    {11, Sk3MemberKind::Method, "AppendRootCert", "LL", "lHandle,lDataLength", true},
    {13, Sk3MemberKind::Method, "GetCertNumber", "LV", "lCertType,vlNumber", true},
    {14, Sk3MemberKind::Method, "GetCertHandle", "LLV", "lCertType,lIndex,vlHandle", true},
    {15, Sk3MemberKind::Method, "GetCertAuthenticationPathNumber", "LV", "lHandle,vlNumber", true},
    {16, Sk3MemberKind::Method, "GetCertAuthenticationName", "LLV", "lHandle,lLevel,vstrCAName", true},
    {17, Sk3MemberKind::Method, "GetCertFieldNumber", "LV", "lHandle,vlNumber", true},
    {18, Sk3MemberKind::Method, "GetCertFieldInfo", "LLVV", "lHandle,lFieldID,vstrFieldName,vstrValue", true},
    {19, Sk3MemberKind::Method, "AdjustCommOverload", "BL", "strContentsURL,lBitRate", true},
    {20, Sk3MemberKind::Method, "AbortAdjustCommOverload", "", "", true},
    {21, Sk3MemberKind::Method, "SetCharcode", "L", "lCharset", true},
    {22, Sk3MemberKind::Method, "SetBrowserDataSaveDirectory", "B", "strPath", false},
    {23, Sk3MemberKind::Method, "GetContentsCapture", "LBV", "hBitmap,strURL,vlTaskID", true},
    {24, Sk3MemberKind::Method, "GetLastError", "", "", true},
    {25, Sk3MemberKind::PropertyGet, "PrefUseProxy", "L", "pVal", false},
    {25, Sk3MemberKind::PropertyPut, "PrefUseProxy", "L", "newVal", false},
    {26, Sk3MemberKind::PropertyGet, "PrefProxyHTTPPort", "L", "pVal", false},
    {26, Sk3MemberKind::PropertyPut, "PrefProxyHTTPPort", "L", "newVal", false},
    {27, Sk3MemberKind::PropertyGet, "PrefProxyHTTPSPort", "L", "pVal", false},
    {27, Sk3MemberKind::PropertyPut, "PrefProxyHTTPSPort", "L", "newVal", false},
    {28, Sk3MemberKind::PropertyGet, "PrefUseHTTP11OverProxy", "L", "pVal", false},
    {28, Sk3MemberKind::PropertyPut, "PrefUseHTTP11OverProxy", "L", "newVal", false},
    {29, Sk3MemberKind::PropertyGet, "PrefNoProxyFor", "B", "pVal", false},
    {29, Sk3MemberKind::PropertyPut, "PrefNoProxyFor", "B", "newVal", false},
    {30, Sk3MemberKind::PropertyGet, "PrefHTTPConnectTimeout", "L", "pVal", false},
    {30, Sk3MemberKind::PropertyPut, "PrefHTTPConnectTimeout", "L", "newVal", false},
    {31, Sk3MemberKind::PropertyGet, "PrefCookieMode", "L", "pVal", false},
    {31, Sk3MemberKind::PropertyPut, "PrefCookieMode", "L", "newVal", false},
    {32, Sk3MemberKind::PropertyGet, "PrefMaxTotalCookies", "L", "pVal", false},
    {32, Sk3MemberKind::PropertyPut, "PrefMaxTotalCookies", "L", "newVal", false},
    {33, Sk3MemberKind::PropertyGet, "PrefMaxCookiesPerDomain", "L", "pVal", false},
    {33, Sk3MemberKind::PropertyPut, "PrefMaxCookiesPerDomain", "L", "newVal", false},
    {34, Sk3MemberKind::PropertyGet, "PrefMaxLengthPerCookie", "L", "pVal", false},
    {34, Sk3MemberKind::PropertyPut, "PrefMaxLengthPerCookie", "L", "newVal", false},
    {35, Sk3MemberKind::PropertyGet, "PrefMaxHistories", "L", "pVal", false},
    {35, Sk3MemberKind::PropertyPut, "PrefMaxHistories", "L", "newVal", false},
    {36, Sk3MemberKind::PropertyGet, "PrefMaxVisits", "L", "pVal", false},
    {36, Sk3MemberKind::PropertyPut, "PrefMaxVisits", "L", "newVal", false},
    {37, Sk3MemberKind::PropertyGet, "PrefDaysToExpireVisits", "L", "pVal", false},
    {37, Sk3MemberKind::PropertyPut, "PrefDaysToExpireVisits", "L", "newVal", false},
    {38, Sk3MemberKind::PropertyGet, "PrefHeapSize", "L", "pVal", false},
    {38, Sk3MemberKind::PropertyPut, "PrefHeapSize", "L", "newVal", false},
    {39, Sk3MemberKind::PropertyGet, "PrefMaxPageSize", "L", "pVal", false},
    {39, Sk3MemberKind::PropertyPut, "PrefMaxPageSize", "L", "newVal", false},
    {40, Sk3MemberKind::PropertyGet, "PrefL1CacheEntries", "L", "pVal", false},
    {40, Sk3MemberKind::PropertyPut, "PrefL1CacheEntries", "L", "newVal", false},
    {41, Sk3MemberKind::PropertyGet, "PrefL1CacheTotalSize", "L", "pVal", false},
    {41, Sk3MemberKind::PropertyPut, "PrefL1CacheTotalSize", "L", "newVal", false},
    {42, Sk3MemberKind::PropertyGet, "PrefL1CacheContentSize", "L", "pVal", false},
    {42, Sk3MemberKind::PropertyPut, "PrefL1CacheContentSize", "L", "newVal", false},
    {43, Sk3MemberKind::PropertyGet, "PrefL2CacheEntries", "L", "pVal", false},
    {43, Sk3MemberKind::PropertyPut, "PrefL2CacheEntries", "L", "newVal", false},
    {44, Sk3MemberKind::PropertyGet, "PrefL2CacheTotalSize", "L", "pVal", false},
    {44, Sk3MemberKind::PropertyPut, "PrefL2CacheTotalSize", "L", "newVal", false},
    {45, Sk3MemberKind::PropertyGet, "PrefL2CacheContentSize", "L", "pVal", false},
    {45, Sk3MemberKind::PropertyPut, "PrefL2CacheContentSize", "L", "newVal", false},
    {46, Sk3MemberKind::PropertyGet, "PrefCSSMode", "L", "pVal", false},
    {46, Sk3MemberKind::PropertyPut, "PrefCSSMode", "L", "newVal", false},
    {47, Sk3MemberKind::PropertyGet, "PrefDefaultStyleSheet", "B", "pVal", false},
    {47, Sk3MemberKind::PropertyPut, "PrefDefaultStyleSheet", "B", "newVal", false},
    {48, Sk3MemberKind::PropertyGet, "PrefUserAgent", "B", "pVal", false},
    {48, Sk3MemberKind::PropertyPut, "PrefUserAgent", "B", "newVal", false},
    {49, Sk3MemberKind::PropertyGet, "PrefEnableJavaScript", "L", "pVal", false},
    {49, Sk3MemberKind::PropertyPut, "PrefEnableJavaScript", "L", "newVal", false},
    {50, Sk3MemberKind::PropertyGet, "PrefDisplayTable", "L", "pVal", false},
    {50, Sk3MemberKind::PropertyPut, "PrefDisplayTable", "L", "newVal", false},
    {51, Sk3MemberKind::PropertyGet, "PrefDisplayImage", "L", "pVal", false},
    {51, Sk3MemberKind::PropertyPut, "PrefDisplayImage", "L", "newVal", false},
    {52, Sk3MemberKind::PropertyGet, "PrefAnimateImage", "L", "pVal", false},
    {52, Sk3MemberKind::PropertyPut, "PrefAnimateImage", "L", "newVal", false},
    {53, Sk3MemberKind::PropertyGet, "PrefFitIntoPane", "L", "pVal", false},
    {53, Sk3MemberKind::PropertyPut, "PrefFitIntoPane", "L", "newVal", false},
    {54, Sk3MemberKind::PropertyGet, "PrefCanvasMarginWidth", "L", "pVal", false},
    {54, Sk3MemberKind::PropertyPut, "PrefCanvasMarginWidth", "L", "newVal", false},
    {55, Sk3MemberKind::PropertyGet, "PrefCanvasMarginHeight", "L", "pVal", false},
    {55, Sk3MemberKind::PropertyPut, "PrefCanvasMarginHeight", "L", "newVal", false},
    {56, Sk3MemberKind::PropertyGet, "PrefSingleSelectDefaultSize", "L", "pVal", false},
    {56, Sk3MemberKind::PropertyPut, "PrefSingleSelectDefaultSize", "L", "newVal", false},
    {57, Sk3MemberKind::PropertyGet, "PrefMultipleSelectDefaultSize", "L", "pVal", false},
    {57, Sk3MemberKind::PropertyPut, "PrefMultipleSelectDefaultSize", "L", "newVal", false},
    {58, Sk3MemberKind::PropertyGet, "PrefTextAreaDefaultRows", "L", "pVal", false},
    {58, Sk3MemberKind::PropertyPut, "PrefTextAreaDefaultRows", "L", "newVal", false},
    {59, Sk3MemberKind::PropertyGet, "PrefTextAreaDefaultCols", "L", "pVal", false},
    {59, Sk3MemberKind::PropertyPut, "PrefTextAreaDefaultCols", "L", "newVal", false},
    {60, Sk3MemberKind::PropertyGet, "PrefBlinkOffPeriod", "L", "pVal", false},
    {60, Sk3MemberKind::PropertyPut, "PrefBlinkOffPeriod", "L", "newVal", false},
    {61, Sk3MemberKind::PropertyGet, "PrefBlinkOnPeriod", "L", "pVal", false},
    {61, Sk3MemberKind::PropertyPut, "PrefBlinkOnPeriod", "L", "newVal", false},
    {62, Sk3MemberKind::PropertyGet, "PrefEnableFrameSet", "L", "pVal", false},
    {62, Sk3MemberKind::PropertyPut, "PrefEnableFrameSet", "L", "newVal", false},
    {63, Sk3MemberKind::PropertyGet, "PrefEnableIFrame", "L", "pVal", false},
    {63, Sk3MemberKind::PropertyPut, "PrefEnableIFrame", "L", "newVal", false},
    {64, Sk3MemberKind::PropertyGet, "PrefEnableTabIndex", "L", "pVal", false},
    {64, Sk3MemberKind::PropertyPut, "PrefEnableTabIndex", "L", "newVal", false},
    {65, Sk3MemberKind::PropertyGet, "PrefEnableWordwrap", "L", "pVal", false},
    {65, Sk3MemberKind::PropertyPut, "PrefEnableWordwrap", "L", "newVal", false},
    {66, Sk3MemberKind::PropertyGet, "PrefEnableKinsoku", "L", "pVal", false},
    {66, Sk3MemberKind::PropertyPut, "PrefEnableKinsoku", "L", "newVal", false},
    {67, Sk3MemberKind::PropertyGet, "PrefEnableScrollbar", "L", "pVal", false},
    {67, Sk3MemberKind::PropertyPut, "PrefEnableScrollbar", "L", "newVal", false},
    {68, Sk3MemberKind::PropertyGet, "PrefEnableMouseEvent", "L", "pVal", false},
    {68, Sk3MemberKind::PropertyPut, "PrefEnableMouseEvent", "L", "newVal", false},
    {69, Sk3MemberKind::PropertyGet, "PrefLangset", "L", "pVal", false},
    {69, Sk3MemberKind::PropertyPut, "PrefLangset", "L", "newVal", false},
    {70, Sk3MemberKind::PropertyGet, "PrefColorMode", "L", "pVal", false},
    {70, Sk3MemberKind::PropertyPut, "PrefColorMode", "L", "newVal", false},
    {71, Sk3MemberKind::PropertyGet, "PrefGrayScaleTransparency", "L", "pVal", false},
    {71, Sk3MemberKind::PropertyPut, "PrefGrayScaleTransparency", "L", "newVal", false},
    {72, Sk3MemberKind::PropertyGet, "PrefFontFaceFixed", "B", "pVal", false},
    {72, Sk3MemberKind::PropertyPut, "PrefFontFaceFixed", "B", "newVal", false},
    {73, Sk3MemberKind::PropertyGet, "PrefFontFaceProportional", "B", "pVal", false},
    {73, Sk3MemberKind::PropertyPut, "PrefFontFaceProportional", "B", "newVal", false},
    {74, Sk3MemberKind::PropertyGet, "PrefFontSize1", "L", "pVal", false},
    {74, Sk3MemberKind::PropertyPut, "PrefFontSize1", "L", "newVal", false},
    {75, Sk3MemberKind::PropertyGet, "PrefFontSize2", "L", "pVal", false},
    {75, Sk3MemberKind::PropertyPut, "PrefFontSize2", "L", "newVal", false},
    {76, Sk3MemberKind::PropertyGet, "PrefFontSize3", "L", "pVal", false},
    {76, Sk3MemberKind::PropertyPut, "PrefFontSize3", "L", "newVal", false},
    {77, Sk3MemberKind::PropertyGet, "PrefFontSize4", "L", "pVal", false},
    {77, Sk3MemberKind::PropertyPut, "PrefFontSize4", "L", "newVal", false},
    {78, Sk3MemberKind::PropertyGet, "PrefFontSize5", "L", "pVal", false},
    {78, Sk3MemberKind::PropertyPut, "PrefFontSize5", "L", "newVal", false},
    {79, Sk3MemberKind::PropertyGet, "PrefFontSize6", "L", "pVal", false},
    {79, Sk3MemberKind::PropertyPut, "PrefFontSize6", "L", "newVal", false},
    {80, Sk3MemberKind::PropertyGet, "PrefFontSize7", "L", "pVal", false},
    {80, Sk3MemberKind::PropertyPut, "PrefFontSize7", "L", "newVal", false},
    {81, Sk3MemberKind::PropertyGet, "PrefBaseLineGap", "L", "pVal", false},
    {81, Sk3MemberKind::PropertyPut, "PrefBaseLineGap", "L", "newVal", false},
    {82, Sk3MemberKind::PropertyGet, "PrefProgressiveDisplayContent", "L", "pVal", false},
    {82, Sk3MemberKind::PropertyPut, "PrefProgressiveDisplayContent", "L", "newVal", false},
    {83, Sk3MemberKind::PropertyGet, "PrefUseItalicFont", "L", "pVal", false},
    {83, Sk3MemberKind::PropertyPut, "PrefUseItalicFont", "L", "newVal", false},
    {84, Sk3MemberKind::PropertyGet, "PrefUseBoldFont", "L", "pVal", false},
    {84, Sk3MemberKind::PropertyPut, "PrefUseBoldFont", "L", "newVal", false},
    {85, Sk3MemberKind::PropertyGet, "PrefEnableBlink", "L", "pVal", false},
    {85, Sk3MemberKind::PropertyPut, "PrefEnableBlink", "L", "newVal", false},
    {86, Sk3MemberKind::PropertyGet, "PrefEnableMarquee", "L", "pVal", false},
    {86, Sk3MemberKind::PropertyPut, "PrefEnableMarquee", "L", "newVal", false},
    {87, Sk3MemberKind::PropertyGet, "PrefEnableSup", "L", "pVal", false},
    {87, Sk3MemberKind::PropertyPut, "PrefEnableSup", "L", "newVal", false},
    {88, Sk3MemberKind::PropertyGet, "PrefEnableSub", "L", "pVal", false},
    {88, Sk3MemberKind::PropertyPut, "PrefEnableSub", "L", "newVal", false},
    {89, Sk3MemberKind::PropertyGet, "EffPrefUseProxy", "L", "pVal", false},
    {90, Sk3MemberKind::PropertyGet, "EffPrefProxyHTTPPort", "L", "pVal", false},
    {91, Sk3MemberKind::PropertyGet, "EffPrefProxyHTTPSPort", "L", "pVal", false},
    {92, Sk3MemberKind::PropertyGet, "EffPrefUseHTTP11OverProxy", "L", "pVal", false},
    {93, Sk3MemberKind::PropertyGet, "EffPrefNoProxyFor", "L", "pVal", false},
    {94, Sk3MemberKind::PropertyGet, "EffPrefHTTPConnectTimeout", "L", "pVal", false},
    {95, Sk3MemberKind::PropertyGet, "EffPrefCookieMode", "L", "pVal", false},
    {96, Sk3MemberKind::PropertyGet, "EffPrefMaxTotalCookies", "L", "pVal", false},
    {97, Sk3MemberKind::PropertyGet, "EffPrefMaxCookiesPerDomain", "L", "pVal", false},
    {98, Sk3MemberKind::PropertyGet, "EffPrefMaxLengthPerCookie", "L", "pVal", false},
    {99, Sk3MemberKind::PropertyGet, "EffPrefMaxHistories", "L", "pVal", false},
    {100, Sk3MemberKind::PropertyGet, "EffPrefMaxVisits", "L", "pVal", false},
    {101, Sk3MemberKind::PropertyGet, "EffPrefDaysToExpireVisits", "L", "pVal", false},
    {102, Sk3MemberKind::PropertyGet, "EffPrefHeapSize", "L", "pVal", false},
    {103, Sk3MemberKind::PropertyGet, "EffPrefMaxPageSize", "L", "pVal", false},
    {104, Sk3MemberKind::PropertyGet, "EffPrefL1CacheEntries", "L", "pVal", false},
    {105, Sk3MemberKind::PropertyGet, "EffPrefL1CacheTotalSize", "L", "pVal", false},
    {106, Sk3MemberKind::PropertyGet, "EffPrefL1CacheContentSize", "L", "pVal", false},
    {107, Sk3MemberKind::PropertyGet, "EffPrefL2CacheEntries", "L", "pVal", false},
    {108, Sk3MemberKind::PropertyGet, "EffPrefL2CacheTotalSize", "L", "pVal", false},
    {109, Sk3MemberKind::PropertyGet, "EffPrefL2CacheContentSize", "L", "pVal", false},
    {110, Sk3MemberKind::PropertyGet, "EffPrefCSSMode", "L", "pVal", false},
    {111, Sk3MemberKind::PropertyGet, "EffPrefDefaultStyleSheet", "L", "pVal", false},
    {112, Sk3MemberKind::PropertyGet, "EffPrefUserAgent", "L", "pVal", false},
    {113, Sk3MemberKind::PropertyGet, "EffPrefEnableJavaScript", "L", "pVal", false},
    {114, Sk3MemberKind::PropertyGet, "EffPrefDisplayTable", "L", "pVal", false},
    {115, Sk3MemberKind::PropertyGet, "EffPrefDisplayImage", "L", "pVal", false},
    {116, Sk3MemberKind::PropertyGet, "EffPrefAnimateImage", "L", "pVal", false},
    {117, Sk3MemberKind::PropertyGet, "EffPrefFitIntoPane", "L", "pVal", false},
    {118, Sk3MemberKind::PropertyGet, "EffPrefCanvasMarginWidth", "L", "pVal", false},
    {119, Sk3MemberKind::PropertyGet, "EffPrefCanvasMarginHeight", "L", "pVal", false},
    {120, Sk3MemberKind::PropertyGet, "EffPrefSingleSelectDefaultSize", "L", "pVal", false},
    {121, Sk3MemberKind::PropertyGet, "EffPrefMultipleSelectDefaultSize", "L", "pVal", false},
    {122, Sk3MemberKind::PropertyGet, "EffPrefTextAreaDefaultRows", "L", "pVal", false},
    {123, Sk3MemberKind::PropertyGet, "EffPrefTextAreaDefaultCols", "L", "pVal", false},
    {124, Sk3MemberKind::PropertyGet, "EffPrefBlinkOffPeriod", "L", "pVal", false},
    {125, Sk3MemberKind::PropertyGet, "EffPrefBlinkOnPeriod", "L", "pVal", false},
    {126, Sk3MemberKind::PropertyGet, "EffPrefEnableFrameSet", "L", "pVal", false},
    {127, Sk3MemberKind::PropertyGet, "EffPrefEnableIFrame", "L", "pVal", false},
    {128, Sk3MemberKind::PropertyGet, "EffPrefEnableTabIndex", "L", "pVal", false},
    {129, Sk3MemberKind::PropertyGet, "EffPrefEnableWordwrap", "L", "pVal", false},
    {130, Sk3MemberKind::PropertyGet, "EffPrefEnableKinsoku", "L", "pVal", false},
    {131, Sk3MemberKind::PropertyGet, "EffPrefEnableScrollbar", "L", "pVal", false},
    {132, Sk3MemberKind::PropertyGet, "EffPrefEnableMouseEvent", "L", "pVal", false},
    {133, Sk3MemberKind::PropertyGet, "EffPrefLangset", "L", "pVal", false},
    {134, Sk3MemberKind::PropertyGet, "EffPrefColorMode", "L", "pVal", false},
    {135, Sk3MemberKind::PropertyGet, "EffPrefGrayScaleTransparency", "L", "pVal", false},
    {136, Sk3MemberKind::PropertyGet, "EffPrefFontFaceFixed", "L", "pVal", false},
    {137, Sk3MemberKind::PropertyGet, "EffPrefFontFaceProportional", "L", "pVal", false},
    {138, Sk3MemberKind::PropertyGet, "EffPrefFontSize1", "L", "pVal", false},
    {139, Sk3MemberKind::PropertyGet, "EffPrefFontSize2", "L", "pVal", false},
    {140, Sk3MemberKind::PropertyGet, "EffPrefFontSize3", "L", "pVal", false},
    {141, Sk3MemberKind::PropertyGet, "EffPrefFontSize4", "L", "pVal", false},
    {142, Sk3MemberKind::PropertyGet, "EffPrefFontSize5", "L", "pVal", false},
    {143, Sk3MemberKind::PropertyGet, "EffPrefFontSize6", "L", "pVal", false},
    {144, Sk3MemberKind::PropertyGet, "EffPrefFontSize7", "L", "pVal", false},
    {145, Sk3MemberKind::PropertyGet, "EffPrefBaseLineGap", "L", "pVal", false},
    {146, Sk3MemberKind::PropertyGet, "EffPrefProgressiveDisplayContent", "L", "pVal", false},
    {147, Sk3MemberKind::PropertyGet, "EffPrefUseItalicFont", "L", "pVal", false},
    {148, Sk3MemberKind::PropertyGet, "EffPrefUseBoldFont", "L", "pVal", false},
    {149, Sk3MemberKind::PropertyGet, "EffPrefEnableBlink", "L", "pVal", false},
    {150, Sk3MemberKind::PropertyGet, "EffPrefEnableMarquee", "L", "pVal", false},
    {151, Sk3MemberKind::PropertyGet, "EffPrefEnableSup", "L", "pVal", false},
    {152, Sk3MemberKind::PropertyGet, "EffPrefEnableSub", "L", "pVal", false},
    {153, Sk3MemberKind::PropertyGet, "PrefCacheMode", "L", "pVal", false},
    {153, Sk3MemberKind::PropertyPut, "PrefCacheMode", "L", "newVal", false},
    {154, Sk3MemberKind::PropertyGet, "PrefPrimaryDNS", "B", "pVal", false},
    {154, Sk3MemberKind::PropertyPut, "PrefPrimaryDNS", "B", "newVal", false},
    {155, Sk3MemberKind::PropertyGet, "PrefSecondaryDNS", "B", "pVal", false},
    {155, Sk3MemberKind::PropertyPut, "PrefSecondaryDNS", "B", "newVal", false},
    {156, Sk3MemberKind::PropertyGet, "EffPrefCacheMode", "L", "pVal", false},
    {157, Sk3MemberKind::PropertyGet, "EffPrefPrimaryDNS", "L", "pVal", false},
    {158, Sk3MemberKind::PropertyGet, "EffPrefSecondaryDNS", "L", "pVal", false},
    {159, Sk3MemberKind::PropertyGet, "PrefProxyHost", "B", "pVal", false},
    {159, Sk3MemberKind::PropertyPut, "PrefProxyHost", "B", "newVal", false},
    {160, Sk3MemberKind::PropertyGet, "EffPrefProxyHost", "L", "pVal", false},
    {161, Sk3MemberKind::Method, "GetKeyIndicatorState", "VVVVV", "vbUp,vbDown,vbLeft,vbRight,vbEnter", true},
    {162, Sk3MemberKind::Method, "ResetCommOverload", "", "", true},
    {163, Sk3MemberKind::PropertyGet, "PrefUseUnderlinedFont", "L", "pVal", false},
    {163, Sk3MemberKind::PropertyPut, "PrefUseUnderlinedFont", "L", "newVal", false},
    {164, Sk3MemberKind::PropertyGet, "PrefUseStrikedFont", "L", "pVal", false},
    {164, Sk3MemberKind::PropertyPut, "PrefUseStrikedFont", "L", "newVal", false},
    {165, Sk3MemberKind::PropertyGet, "EffPrefUseUnderlinedFont", "L", "pVal", false},
    {166, Sk3MemberKind::PropertyGet, "EffPrefUseStrikedFont", "L", "pVal", false},
    {167, Sk3MemberKind::Method, "SendKeyEvent", "UUU", "nChar,nRepCnt,nFlags", true},
    {168, Sk3MemberKind::Method, "GetSizeOfContents", "V", "vlSize", true},
    {169, Sk3MemberKind::Method, "GetContentSourceText", "V", "vstrSourceText", true},
    {170, Sk3MemberKind::Method, "AbortDownload", "", "", true},
    {171, Sk3MemberKind::Method, "SetCommOverloadMode", "L", "bOn", true},
    {172, Sk3MemberKind::Method, "GetCommOverloadMode", "V", "vboMode", true},
    {173, Sk3MemberKind::Method, "GetMemorySize", "VV", "vlTotal,vlFree", true},
    {174, Sk3MemberKind::Method, "GetActiveXVersionInfo", "VVVVVV", "vstrFilePath,vstrProductName,vlFileVer1,vlFileVer2,vlFileVer3,vlFileVer4", true},
    {175, Sk3MemberKind::PropertyGet, "NXHTMLExt_PrefFlashHeapSize", "L", "pVal", false},
    {175, Sk3MemberKind::PropertyPut, "NXHTMLExt_PrefFlashHeapSize", "L", "newVal", false},
    {176, Sk3MemberKind::Method, "NXHTMLExt_GetFlashDLLVersion", "V", "vstrVersion", true},
    {177, Sk3MemberKind::Method, "NXHTMLExt_SetUseTerminalInfo", "L", "bOn", true},
    {178, Sk3MemberKind::Method, "NXHTMLExt_SetTermLanguage", "L", "lLanguage", true},
    {179, Sk3MemberKind::Method, "NXHTMLExt_SetTermPowerMode", "L", "lMode", true},
    {180, Sk3MemberKind::Method, "NXHTMLExt_SetTermBatteryMax", "L", "lVal", true},
    {181, Sk3MemberKind::Method, "NXHTMLExt_SetTermBatteryCurrent", "L", "lVal", true},
    {182, Sk3MemberKind::Method, "NXHTMLExt_SetTermSignalMax", "L", "lVal", true},
    {183, Sk3MemberKind::Method, "NXHTMLExt_SetTermSignalCurrent", "L", "lVal", true},
    {184, Sk3MemberKind::Method, "NXHTMLExt_SetTermVolumeMax", "L", "lVal", true},
    {185, Sk3MemberKind::Method, "NXHTMLExt_SetTermVolumeCurrent", "L", "lVal", true},
    {186, Sk3MemberKind::Method, "NXHTMLExt_SetFlashPhoneWaitMode", "L", "bOn", true},
    {187, Sk3MemberKind::Method, "NXHTMLExt_SetLogOutputMode", "L", "lMode", true},
    {188, Sk3MemberKind::Method, "NXHTMLExt_EndFlashInputText", "BL", "strResult,lResultLen", true},
    {189, Sk3MemberKind::Method, "NXHTMLExt_SetSimulateMode", "B", "strSimulateMode", true},
    {190, Sk3MemberKind::PropertyGet, "NXHTMLExt_PrefOSLocale", "L", "pVal", false},
    {190, Sk3MemberKind::PropertyPut, "NXHTMLExt_PrefOSLocale", "L", "newVal", false},
    {191, Sk3MemberKind::Method, "PDF_SetPDFMode", "L", "lMode", true},
    {192, Sk3MemberKind::Method, "PDF_GetPDFMode", "V", "vlMode", true},
    {193, Sk3MemberKind::Method, "PDF_GetDocumentFilePath", "V", "vstrURL", true},
    {194, Sk3MemberKind::Method, "PDF_IsLoaded", "", "", true},
    {195, Sk3MemberKind::Method, "PDF_IsDataDirty", "V", "vlFlags", true},
    {196, Sk3MemberKind::Method, "PDF_SaveData", "L", "lMode", true},
    {197, Sk3MemberKind::Method, "PDF_ScrollUp", "L", "lPixels", true},
    {198, Sk3MemberKind::Method, "PDF_ScrollDown", "L", "lPixels", true},
    {199, Sk3MemberKind::Method, "PDF_ScrollLeft", "L", "lPixels", true},
    {200, Sk3MemberKind::Method, "PDF_ScrollRight", "L", "lPixels", true},
    {201, Sk3MemberKind::Method, "PDF_GetPagesNum", "V", "vlPagesNum", true},
    {202, Sk3MemberKind::Method, "PDF_GetCurrentPage", "V", "vlCurrentPage", true},
    {203, Sk3MemberKind::Method, "PDF_GoNextPage", "", "", true},
    {204, Sk3MemberKind::Method, "PDF_GoPrevPage", "", "", true},
    {205, Sk3MemberKind::Method, "PDF_GetBookmarksNum", "V", "vlBookmarksNum", true},
    {206, Sk3MemberKind::Method, "PDF_GetBookmarkData", "LVVVVVVV", "lIdx,vstrTitle,vlPage,vlX,vlY,vlRate,vlRotation,vlOrigin", true},
    {207, Sk3MemberKind::Method, "PDF_AppendBookmark", "", "", true},
    {208, Sk3MemberKind::Method, "PDF_DeleteBookmark", "L", "lIdx", true},
    {209, Sk3MemberKind::Method, "PDF_ReplaceBookmark", "L", "lIdx", true},
    {210, Sk3MemberKind::Method, "PDF_JumpBookmark", "L", "lIdx", true},
    {211, Sk3MemberKind::Method, "PDF_GetMarksNum", "V", "vlMarksNum", true},
    {212, Sk3MemberKind::Method, "PDF_GetMarkData", "LVVVV", "lIdx,vlPage,vlX,vlY,vlClass", true},
    {213, Sk3MemberKind::Method, "PDF_AppendMark", "", "", true},
    {214, Sk3MemberKind::Method, "PDF_DeleteMark", "L", "lIdx", true},
    {215, Sk3MemberKind::Method, "PDF_ReplaceMark", "L", "lIdx", true},
    {216, Sk3MemberKind::Method, "PDF_SetScrollbarSize", "L", "lSize", true},
    {217, Sk3MemberKind::Method, "PDF_GetScrollbarSize", "V", "vlSize", true},
    {218, Sk3MemberKind::Method, "PDF_GetScale", "V", "vlScale", true},
    {219, Sk3MemberKind::Method, "PDF_SetScale", "L", "lScale", true},
    {220, Sk3MemberKind::Method, "PDF_SetScaleByState", "L", "lType", true},
    {221, Sk3MemberKind::Method, "PDF_Rotate", "L", "lType", true},
    {222, Sk3MemberKind::Method, "PDF_GetLayoutMode", "V", "vlMode", true},
    {223, Sk3MemberKind::Method, "PDF_SetLayoutMode", "L", "lMode", true},
    {224, Sk3MemberKind::Method, "PDF_Search", "BL", "strText,lFlags", true},
    {225, Sk3MemberKind::Method, "PDF_ClearSearch", "", "", true},
    {226, Sk3MemberKind::Method, "PDF_GetMediaTitle", "V", "vstrTitle", true},
    {227, Sk3MemberKind::Method, "PDF_SetMediaTitle", "B", "strText", true},
    {228, Sk3MemberKind::Method, "PDF_GetContentType", "V", "vstrContentType", true},
    {229, Sk3MemberKind::Method, "PDF_SetObjectURI", "B", "strObjectURI", true},
    {230, Sk3MemberKind::Method, "PDF_GetObjectURI", "V", "vstrObjectURL", true},
    {231, Sk3MemberKind::Method, "PDF_GetRedistributionFlag", "V", "vlFlag", true},
    {232, Sk3MemberKind::Method, "PDF_SetRedistributionFlag", "L", "lFlag", true},
    {233, Sk3MemberKind::Method, "PDF_CalcChecksum", "LV", "lDataSaved,vlCheckSum", true},
    {234, Sk3MemberKind::Method, "PDF_CalcFileSize", "LV", "lSavePDF,vlFileSize", true},
    {235, Sk3MemberKind::Method, "PDF_GetRedistributionFlagByFileName", "BV", "strFilePath,vlFlag", true},
    {236, Sk3MemberKind::Method, "PDF_SetRedistributionFlagByFileName", "BL", "strFilePath,lFlag", true},
    {237, Sk3MemberKind::Method, "PDF_GetPDFVersionByFileName", "BV", "strFilePath,vstrVersion", true},
    {238, Sk3MemberKind::Method, "PDF_SetCurrentPage", "L", "lPage", true},
    {239, Sk3MemberKind::Method, "PDF_GetRotation", "V", "vlRotation", true},
    {240, Sk3MemberKind::Method, "PDF_AppendBookmarkWithTitle", "B", "strTitle", true},
    {241, Sk3MemberKind::Method, "PDF_Reset", "", "", true},
    {242, Sk3MemberKind::Method, "PDF_SetBookmarkTitle", "LB", "lIdx,bstrTitle", true},
    {243, Sk3MemberKind::Method, "PDF_SetShowSplashMode", "", "", true},
    {244, Sk3MemberKind::Method, "PDF_IsDDFLoaded", "P", "pbLoaded", true},
    {245, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipURL", "V", "vstrURL", true},
    {246, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipVer", "V", "vstrVer", true},
    {247, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipData1", "V", "vstrData1", true},
    {248, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipData2", "V", "vstrData2", true},
    {249, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipData3", "V", "vstrData3", true},
    {250, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipIpId", "V", "vstrIpId", true},
    {251, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipKanaId", "V", "vstrKanaId", true},
    {252, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipColorId", "V", "vstrColorId", true},
    {253, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipExpiration", "V", "vstrExpiration", true},
    {254, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipDistinction", "V", "vstrDistinc", true},
    {255, Sk3MemberKind::Method, "NXHTMLExt_Clipa_IsLoaded", "", "", true},
    {256, Sk3MemberKind::Method, "NXHTMLExt_SetGpsLocationData", "B", "strGpsData", true},
    {257, Sk3MemberKind::Method, "NXHTMLExt_SetMyProfileData", "B", "strMyProf", true},
    {258, Sk3MemberKind::Method, "NXHTMLExt_SetFlashFontMode", "L", "bDeviceFont", true},
    {259, Sk3MemberKind::Method, "NXHTMLExt_SetFlashDispMode", "L", "lFlashDispMode", true},
    {260, Sk3MemberKind::Method, "NXHTMLExt_SetUseHostsFile", "L", "bDeviceFont", true},
    {261, Sk3MemberKind::Method, "NXHTMLExt_SetHostsFilePath", "B", "strHostsPath", true},
    {262, Sk3MemberKind::Method, "NXHTMLExt_StartCapture", "W", "vhWnd", true},
    {263, Sk3MemberKind::Method, "NXHTMLExt_ScrollContent", "IV", "in_scrlAmount,out_scrolled", true},
    {264, Sk3MemberKind::Method, "NXHTMLExt_StartSSLLogMode", "L", "bSSLLog", true},
    {265, Sk3MemberKind::Method, "PDF_SetPDFUIMode", "L", "lUIMode", true},
    {266, Sk3MemberKind::Method, "NXHTMLExt_SetFlashNum", "L", "lFlashNum", true},
    {267, Sk3MemberKind::Method, "NXHTMLExt_ClearFlashMobileSharedObject", "", "", true},
    {268, Sk3MemberKind::Method, "NXHTMLExt_SetFlashScalableFontSizeMin", "I", "iFontSize", true},
    {269, Sk3MemberKind::Method, "NXHTMLExt_SetFlashScalableFontSizeMax", "I", "iFontSize", true},
    {270, Sk3MemberKind::Method, "NXHTMLExt_SetTermTimeSetup", "I", "iSetup", true},
    {271, Sk3MemberKind::Method, "NXHTMLExt_SetTermTimeYear", "I", "iYear", true},
    {272, Sk3MemberKind::Method, "NXHTMLExt_SetTermTimeMonth", "I", "iMonth", true},
    {273, Sk3MemberKind::Method, "NXHTMLExt_SetTermTimeDay", "I", "iDay", true},
    {274, Sk3MemberKind::Method, "NXHTMLExt_SetTermTimeHour", "I", "iHour", true},
    {275, Sk3MemberKind::Method, "NXHTMLExt_SetTermTimeMinute", "I", "iMinute", true},
    {276, Sk3MemberKind::Method, "NXHTMLExt_SetTermTimeSecond", "I", "iSecond", true},
    {277, Sk3MemberKind::Method, "NXHTMLExt_SetMainWnd", "L", "pWnd", true},
    {278, Sk3MemberKind::Method, "NXHTMLExt_GetClipaSnipLM", "V", "vstrLM", true},
    {279, Sk3MemberKind::Method, "RestartAnimations", "", "", true},
    {280, Sk3MemberKind::Method, "NXHTMLExt_SetSoundLib", "L", "lSoundLib", true},
    {281, Sk3MemberKind::Method, "NXHTMLExt_SetGetMovie", "L", "lGetMovie", true},
    {282, Sk3MemberKind::Method, "NXHTMLExt_SetUseScript", "L", "bUseScript", true},
    {283, Sk3MemberKind::Method, "NXHTMLExt_SetUseCookie", "L", "lUseCookie", true},
    {284, Sk3MemberKind::Method, "NXHTMLExt_SetUseReferer", "L", "bUseReferer", true},
    {285, Sk3MemberKind::Method, "NXHTMLExt_SetUseWndAutorun", "L", "bUseWndAutorun", true},
    {286, Sk3MemberKind::Method, "NXHTMLExt_ClearCache", "", "", true},
    {287, Sk3MemberKind::Method, "NXHTMLExt_ClearCookie", "", "", true},
    {288, Sk3MemberKind::Method, "NXHTMLExt_SetCharset", "L", "lCharset", true},
    {289, Sk3MemberKind::Method, "NXHTMLExt_SetZoomRate", "L", "lZoomRate", true},
    {290, Sk3MemberKind::Method, "NXHTMLExt_ActivateWindow", "L", "lWindowID", true},
    {291, Sk3MemberKind::Method, "NXHTMLExt_CloseWindow", "L", "lWindowID", true},
    {292, Sk3MemberKind::Method, "NXHTMLExt_CloseAllInactiveWindow", "", "", true},
    {293, Sk3MemberKind::Method, "NXHTMLExt_SetLocationWithNewWindow", "B", "strURL", true},
    {294, Sk3MemberKind::Method, "NXHTMLExt_SelectCurrentLinkWithNewWindow", "", "", true},
    {295, Sk3MemberKind::Method, "NXHTMLExt_GetMaxTabsCount", "P", "lCount", true},
    {296, Sk3MemberKind::Method, "NXHTMLExt_GetCurrentFocusInfo", "PV", "lState,vstrURL", true},
    {297, Sk3MemberKind::Method, "NXHTMLExt_SetVPMode", "L", "bVP", true},
    {298, Sk3MemberKind::Method, "NXHTMLExt_SetScroll", "LL", "lHPos,lVPos", true},
    {299, Sk3MemberKind::Method, "NXHTMLExt_GetVScrollInfo", "PP", "lPos,lMax", true},
    {300, Sk3MemberKind::Method, "NXHTMLExt_SetMoviePlay", "L", "bMoviePlay", true},
    {301, Sk3MemberKind::Method, "NXHTMLExt_SetSoundOnOff", "L", "bSoundOnOff", true},
    {302, Sk3MemberKind::Method, "NXHTMLExt_HTMLTemplate_IsLoaded", "", "", true},
    {303, Sk3MemberKind::Method, "NXHTMLExt_EndFlashInputTextUTF8", "QL", "strResult,lResultLen", true},
};

// Counts rows, not DISPIDs, so a readable and writable property counts twice. The compiler takes
// the array's length from its initializer, and the division turns the size in bytes back into
// rows. The type is int, so that a signed loop index can be compared with it directly.
inline constexpr int kSk3MemberCount = sizeof(kSk3Members) / sizeof(kSk3Members[0]);
// Stops the build when a row is added or dropped without the number being changed too; a new
// property with get and put raises it by 2. The check covers the count alone. The order of the
// rows, the uniqueness of dispid and kind, and the match between params and paramNames have to be
// kept by whoever edits the table.
static_assert(kSk3MemberCount == 374, "the interface has 374 members");

// The member of a DISPID and kind, or nullptr.
[[nodiscard]] constexpr const Sk3Member* Sk3FindMember(int32_t dispid, Sk3MemberKind kind)
{
    // A plain scan from the first row, which needs no sorted or gapless DISPIDs and can also run
    // while compiling. The loop variable has to be a reference: the function returns its address,
    // and with a copy that would point to a local that is gone after the return. Example: 25 with
    // PropertyPut passes over the get row, whose dispid fits but whose kind does not, and returns
    // the row after it.
    for (const Sk3Member& m : kSk3Members)
        if (m.dispid == dispid && m.kind == kind)
            return &m;
    // Reached for a number the table lacks, such as 12, and also for a known number with the wrong
    // kind: 89 with PropertyPut, since EffPrefUseProxy can only be read, or 25 with Method. A
    // caller has to test the pointer before using it.
    return nullptr;
}

// The DISPID of a member name (case as declared), or -1.
[[nodiscard]] constexpr int32_t Sk3DispIdOf(std::string_view name)
{
    // The comparison is between a string_view and a C string, so it goes by length and content,
    // not by address: "PDF_SetRedistributionFlag" does not match the longer name that begins with
    // it. The first hit is enough, because a property's get and put rows share one DISPID. The
    // answer therefore does not tell which kinds exist; Sk3FindMember does.
    for (const Sk3Member& m : kSk3Members)
        if (name == m.name)
            return m.dispid;
    // No row has a negative DISPID, so -1 cannot be mistaken for a member. It is also the value of
    // DISPID_UNKNOWN, which Automation uses for a name it cannot resolve. An empty name ends here
    // too, since no row has one.
    return -1;
}

// A member named in code, looked up while compiling: a name the interface
// does not declare is not a constant, so a misspelt member does not compile.
struct Sk3MemberName {
    // What remains of the name at run time: the number alone. The kind is not recorded, so the
    // name check says nothing about it: "EffPrefUseProxy" is accepted although it has just a get,
    // and the kind has to be chosen where the number is used.
    int32_t fDispId;
    // consteval forces the lookup to run in the compiler, so no scan of the table is left for run
    // time, and the argument has to be a constant such as a string literal; a name built at run
    // time is refused. The constructor is not explicit on purpose of use: a function that takes an
    // Sk3MemberName can be called with the literal itself, for example "StartBrowser", which
    // becomes 2.
    consteval Sk3MemberName(const char* name) : fDispId(Sk3DispIdOf(name))
    {
        // The throw is never executed in the running program. Reaching it during constant
        // evaluation makes the expression no constant, and that is the compile error; the text is
        // there for whoever reads the failing line. Without this test a misspelt name would
        // quietly become DISPID -1.
        if (fDispId < 0)
            throw "the control's interface has no member of this name";
    }
};

// ---- Events --------------------------------------------------------------------

enum class Sk3EventAnswer : uint8_t {
    // Says that no result is read, not that nothing can come back. PDF_NotifyGetTemporaryPath,
    // NXHTMLExt_NotifyWindowCountOver and NXHTMLExt_NotifyWindowClose have this answer and still
    // carry A arguments, through which a sink can reach a variable of the kernel.
    None,  // asks for no result
    // More than one sink may be connected, but the kernel gets one answer, so a later sink's
    // result takes the place of an earlier one. Some events with this answer also carry A
    // arguments: NotifyHTTPAuthentication has the result as well as two addresses, for the user ID
    // and the password.
    Long,  // the last sink's result, read as a 32-bit value word
    // Used by NotifyJavaScriptPrompt and NotifyFileDownload. Because ownership goes along with the
    // text, whoever receives it has to release it, and the side that handed it over must not use
    // or free it afterwards.
    Text,  // the last sink's result text, handed over with its ownership
};

// One row of the event table. It has two keys for the two ends of an event: slot for the side
// where the kernel calls back, dispid for the sink that is called. In between, args says how the
// arguments are packed and unpacked, and answer says what is taken back. As in Sk3Member, the
// strings are literals and the row owns nothing.
struct Sk3Event {
    // A number space of its own, apart from the members: 1 is NotifyShowMessageBox here and
    // LoadKernel in kSk3Members. The number has to be looked up in the table of the interface it
    // arrived on.
    int32_t dispid;
    // The name as the type library declares it. The lookups below go by dispid or slot, never by
    // this text.
    const char* name;
    // A different alphabet from Sk3Member::params, with B, L and A and no others, so the two
    // strings need separate decoding. An A travels as a 32-bit integer, just like an L; this code
    // is what tells a sink that the number is an address id and not a plain value. Arguments of an
    // Invoke call arrive in reverse: for "BBL" of NotifyShowMessageBox, rgvarg[0] is lFlags and
    // rgvarg[2] is strMessage.
    const char* args;       // argument codes as sent, see above
    // One name for each code in args, in the same order and without spaces; empty when the event
    // has no arguments, as with NotifyKeyIndicatorUpdate.
    const char* argNames;   // comma-separated, as in the type library
    // Belongs to the event as a whole and is independent of args: PDF_NotifySearchResult sends an
    // integer and expects nothing back, whereas NotifyJavaScriptConfirm sends a text and waits for
    // a number.
    Sk3EventAnswer answer;
    // Counted from 0, while DISPIDs start at 1, and not a fixed distance from them, so neither
    // number can be worked out from the other. Two rows with one slot would leave the later one
    // unreachable, because the lookups by slot stop at the first hit.
    int slot;               // the kernel callback slot that raises it
};

// Rows are in ascending DISPID, 1 to 48 without a gap, and the slots 0 to 47 occur once each but
// in another order. NotifyPageTitle has DISPID 17 and slot 7; DISPIDs 14 and 15 have slots 15 and
// 14; the PDF events from 30 on start at slot 36, while slot 29 belongs to DISPID 39. A new event
// needs both a free DISPID and the slot that the kernel really calls, and the slot must not be
// filled in by counting on from the row above.
inline constexpr Sk3Event kSk3Events[] = {
    {1, "NotifyShowMessageBox", "BBL", "strMessage,strTitle,lFlags", Sk3EventAnswer::Long, 0},
    {2, "NotifyJavaScriptConfirm", "B", "strMessage", Sk3EventAnswer::Long, 1},
    {3, "NotifyJavaScriptAlert", "B", "strMessage", Sk3EventAnswer::None, 2},
    {4, "NotifyJavaScriptPrompt", "BB", "strMessage,strDefValue", Sk3EventAnswer::Text, 3},
    {5, "NotifyCookieRecieveConfirm", "B", "strURL", Sk3EventAnswer::Long, 4},
    {6, "NotifyKeyIndicatorUpdate", "", "", Sk3EventAnswer::None, 5},
    {7, "NotifyCurrentURL", "B", "strURL", Sk3EventAnswer::None, 6},
    {8, "NotifyAddHTTPLog", "BL", "strLog,lType", Sk3EventAnswer::None, 8},
    {9, "NotifyContentsProgressState", "L", "lState", Sk3EventAnswer::None, 9},
    {10, "NotifyBrowserError", "LLB", "lErrorType,lErrorID,strURL", Sk3EventAnswer::None, 10},
    {11, "NotifySSLState", "L", "lState", Sk3EventAnswer::None, 11},
    {12, "NotifyTelTo", "B", "strTelNo", Sk3EventAnswer::None, 12},
    {13, "NotifyMailTo", "BBBB", "strTo,strCc,strSubject,strBody", Sk3EventAnswer::None, 13},
    {14, "NotifyServerCertificationConfirm", "L", "lCertHandle", Sk3EventAnswer::Long, 15},
    {15, "NotifyAdjustCommOverloadEnd", "L", "lEndStatus", Sk3EventAnswer::None, 14},
    {16, "NotifyCaptureFinished", "LL", "lEndStatus,lTaskID", Sk3EventAnswer::None, 16},
    {17, "NotifyPageTitle", "B", "strTitle", Sk3EventAnswer::None, 7},
    {18, "NotifyHTTPAuthentication", "AA", "pstrUserID,pstrPassword", Sk3EventAnswer::Long, 17},
    {19, "NotifySetSoftkeyCaption", "LB", "lSoftkeyID,strCaption", Sk3EventAnswer::None, 18},
    {20, "NotifyFileDownload", "B", "strDefFName", Sk3EventAnswer::Text, 19},
    {21, "NotifyFileDownloadStatus", "BLL", "strFName,lBytesDone,lBytesTotal", Sk3EventAnswer::None, 20},
    {22, "NotifyFileDownloadEnd", "BL", "strFName,lState", Sk3EventAnswer::None, 21},
    {23, "NXHTMLExt_NotifyCurrentFocusedControl", "L", "lWndHandle", Sk3EventAnswer::None, 22},
    {24, "NXHTMLExt_NotifyVibrateMode", "L", "bOn", Sk3EventAnswer::None, 23},
    {25, "NXHTMLExt_NotifyNxStyleState", "L", "lState", Sk3EventAnswer::None, 24},
    {26, "NXHTMLExt_NotifyAnchorEvent", "LB", "lType,strParams", Sk3EventAnswer::None, 25},
    {27, "NXHTMLExt_NotifyAddLog", "BB", "strURL,strLog", Sk3EventAnswer::None, 26},
    {28, "NXHTMLExt_NotifyFlashError", "LL", "lErrorID,lErrorLevel", Sk3EventAnswer::None, 28},
    {29, "NXHTMLExt_NotifyStartFlashInputText", "BLLL", "strInitial,lInitialStrLen,lMaxInputLen,lFlags", Sk3EventAnswer::None, 27},
    {30, "PDF_NotifySearchResult", "L", "lResult", Sk3EventAnswer::None, 36},
    {31, "PDF_NotifyDispStateChanged", "", "", Sk3EventAnswer::None, 37},
    {32, "PDF_NotifyDataStateChanged", "", "", Sk3EventAnswer::None, 38},
    {33, "PDF_NotifyNeedSearch", "", "", Sk3EventAnswer::None, 39},
    {34, "PDF_NotifyPDFPassword", "A", "pstrPassword", Sk3EventAnswer::Long, 40},
    {35, "PDF_NotifySplashDisplayed", "", "", Sk3EventAnswer::None, 41},
    {36, "PDF_NotifyGetTemporaryPath", "A", "pstrTmpPath", Sk3EventAnswer::None, 42},
    {37, "PDF_NotifyLoadLocalDDF", "BA", "strDDFPath,pstrPDFPath", Sk3EventAnswer::Long, 43},
    {38, "NXHTMLExt_NotifyFeedbackKeyEvent", "LL", "lCode,bPress", Sk3EventAnswer::None, 44},
    {39, "NXHTMLExt_NotifyAddNewWindow", "LBB", "lWindowID,strTitle,strURL", Sk3EventAnswer::None, 29},
    {40, "NXHTMLExt_NotifyDeleteWindow", "L", "lWindowID", Sk3EventAnswer::None, 30},
    {41, "NXHTMLExt_NotifyChangeActiveWindow", "L", "lWindowID", Sk3EventAnswer::None, 31},
    {42, "NXHTMLExt_NotifyWindowCountOver", "AA", "plAction,plWindowID", Sk3EventAnswer::None, 32},
    {43, "NXHTMLExt_NotifyWindowClose", "A", "plAction", Sk3EventAnswer::None, 33},
    {44, "NXHTMLExt_NotifyWindowURL", "LBB", "lWindowID,strTitle,strURL", Sk3EventAnswer::None, 34},
    {45, "NXHTMLExt_NotifyWindowReplace", "LL", "lOrgWindowID,lNewWindowID", Sk3EventAnswer::None, 35},
    {46, "NXHTMLExt_NotifyDefaultWindow", "", "", Sk3EventAnswer::None, 45},
    {47, "NXHTMLExt_NotifyBrowserCordinate", "LLL", "lBrowserDisplayWidth,lBrowserDisplayHeight,lBrowserDisplaySpecialAttribute", Sk3EventAnswer::None, 46},
    {48, "NXHTMLExt_NotifyStartFlashInputTextUTF8", "ALLL", "pStrInitial,lInitialStrLen,lMaxInputLen,lFlags", Sk3EventAnswer::None, 47},
};

// The upper bound for any index into kSk3Events, and so for the results of Sk3EventIndexOfSlot,
// which lie between 0 and 47 when a slot is found.
inline constexpr int kSk3EventCount = sizeof(kSk3Events) / sizeof(kSk3Events[0]);
// A row added or lost by accident fails here while compiling. A wrong slot or a code string that
// does not fit its names would pass, as the count is all that is compared.
static_assert(kSk3EventCount == 48, "the event interface has 48 events");

// The row of an event DISPID, or nullptr. A sink starts here: the number it was called with leads
// to the row, whose args then tell how to read the arguments. No kind is needed as with
// Sk3FindMember, since an event has a single row.
[[nodiscard]] constexpr const Sk3Event* Sk3FindEvent(int32_t dispid)
{
    // By reference for the same reason as in Sk3FindMember: the address handed out has to be that
    // of the table row. The table is an inline constexpr variable, so every source file shares the
    // same rows and a pointer obtained in one can be compared with a pointer from another.
    for (const Sk3Event& e : kSk3Events)
        if (e.dispid == dispid)
            return &e;
    // Reached for 0, for negative numbers and for anything above 48. An event interface may be
    // called with a number its sink does not know, so the null result has to be handled.
    return nullptr;
}

// The index in kSk3Events of the event that callback slot `slot` raises, or -1.
[[nodiscard]] constexpr int Sk3EventIndexOfSlot(int slot)
{
    // The index is a position in the table, neither the slot nor the DISPID. Slot 7 gives index
    // 16, where NotifyPageTitle with DISPID 17 stands; slot 36 gives index 29,
    // PDF_NotifySearchResult with DISPID 30. An index suits a caller that keeps an array of its
    // own beside the table, with one element for each event.
    for (int i = 0; i < kSk3EventCount; ++i)
        if (kSk3Events[i].slot == slot)
            return i;
    // Tells an unknown slot from slot 0, whose event stands at index 0, so a caller has to test
    // for a negative result and not for zero. Used as an index without that test, -1 would read
    // before the start of the table.
    return -1;
}

// The event that callback slot `slot` raises, or nullptr.
[[nodiscard]] constexpr const Sk3Event* Sk3EventOfSlot(int slot)
{
    // The same search as Sk3EventIndexOfSlot, with the row itself as the result, for a caller that
    // wants the DISPID, the codes and the answer at once. For slot 14 it returns
    // NotifyAdjustCommOverloadEnd with DISPID 15 and code "L". Both functions take the first
    // match, so they agree on the row for any slot.
    for (const Sk3Event& e : kSk3Events)
        if (e.slot == slot)
            return &e;
    // No event has this slot: it is negative or above 47. There is no default row to fall back on,
    // so without a test the caller would read through a null pointer.
    return nullptr;
}
