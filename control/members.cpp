// The methods of the control interface: each tests its gate, converts its
// arguments, calls one kernel export through its forwarder and fills its outputs.
#include "common/kernel_exports.h"
#include "control/control.h"
#include "platform/com/address_table.h"

#include <cstddef>

namespace sk3atx {

namespace {

static_assert(sizeof(TAbiVariant) == sizeof(plat::Variant) && offsetof(TAbiVariant, fVt) == offsetof(plat::Variant, vt) &&
                  offsetof(TAbiVariant, fLong) == offsetof(plat::Variant, lVal) && TABI_VT_BSTR == plat::VT_BSTR &&
                  TABI_VT_I4 == plat::VT_I4,
              "a kernel fills the caller's value in place: the two layouts are one");

// The caller's value as the kernel fills it.
TAbiVariant* Abi(plat::Variant* v) { return reinterpret_cast<TAbiVariant*>(v); }

void PutLong(plat::Variant* v, int32_t value)
{
    if (!v)
        return;
    v->vt = plat::VT_I4;
    v->lVal = value;
}

void PutBool(plat::Variant* v, int16_t value)
{
    if (!v)
        return;
    v->vt = plat::VT_BOOL;
    v->boolVal = value;
}

using C = CSK3ATXControl;
using A = MemberArgs;

enum class Fill { Always, WhenOk };

// ---- Shapes shared by many members ----------------------------------------------

template <KernelExportId Id>
int32_t NoArgs(C& c, const A&)
{
    return c.KernelDll().Forward<Id>();
}

template <KernelExportId Id>
int32_t OneLong(C& c, const A& a)
{
    return c.KernelDll().Forward<Id>(a.Long(0));
}

template <KernelExportId Id>
int32_t TwoLongs(C& c, const A& a)
{
    return c.KernelDll().Forward<Id>(a.Long(0), a.Long(1));
}

template <KernelExportId Id>
int32_t OneText(C& c, const A& a)
{
    const std::string text = a.Ansi(0);
    return c.KernelDll().Forward<Id>(text.c_str());
}

template <KernelExportId Id>
int32_t TextLong(C& c, const A& a)
{
    const std::string text = a.Ansi(0);
    return c.KernelDll().Forward<Id>(text.c_str(), a.Long(1));
}

// The caller's VARIANT goes to the kernel, which stores the text in it.
template <KernelExportId Id>
int32_t PassVariant(C& c, const A& a)
{
    return c.KernelDll().Forward<Id>(Abi(a.Ref(0)));
}

template <KernelExportId Id>
int32_t PassLongRef(C& c, const A& a)
{
    return c.KernelDll().Forward<Id>(a.LongRef(0));
}

template <KernelExportId Id, Fill F>
int32_t IntOut(C& c, const A& a)
{
    int32_t value = 0;
    const int32_t r = c.KernelDll().Forward<Id>(&value);
    if (F == Fill::Always || r == 0)
        PutLong(a.Ref(0), value);
    return r;
}

template <KernelExportId Id, Fill F>
int32_t LongIntOut(C& c, const A& a)
{
    int32_t value = 0;
    const int32_t r = c.KernelDll().Forward<Id>(a.Long(0), &value);
    if (F == Fill::Always || r == 0)
        PutLong(a.Ref(1), value);
    return r;
}

template <KernelExportId Id, Fill F>
int32_t TextIntOut(C& c, const A& a)
{
    const std::string text = a.Ansi(0);
    int32_t value = 0;
    const int32_t r = c.KernelDll().Forward<Id>(text.c_str(), &value);
    if (F == Fill::Always || r == 0)
        PutLong(a.Ref(1), value);
    return r;
}

// ---- Members of their own ----------------------------------------------------------

int32_t GetHistoryCount(C& c, const A& a)
{
    int32_t back = 0, forward = 0;
    const int32_t r = c.KernelDll().Forward<KX_GetHistoryCount>(&back, &forward);
    if (r == 0) {
        PutLong(a.Ref(0), back);
        PutLong(a.Ref(1), forward);
    }
    return r;
}

int32_t GetHistory(C& c, const A& a)
{
    return c.KernelDll().Forward<KX_GetHistory>(a.Long(0), Abi(a.Ref(1)), Abi(a.Ref(2)));
}

int32_t GetCertHandle(C& c, const A& a)
{
    int32_t handle = 0;
    const int32_t r = c.KernelDll().Forward<KX_GetCertHandle>(a.Long(0), a.Long(1), &handle);
    PutLong(a.Ref(2), handle);
    return r;
}

int32_t GetCertAuthenticationName(C& c, const A& a)
{
    return c.KernelDll().Forward<KX_GetCertAuthenticationName>(a.Long(0), a.Long(1), Abi(a.Ref(2)));
}

int32_t GetCertFieldInfo(C& c, const A& a)
{
    return c.KernelDll().Forward<KX_GetCertFieldInfo>(a.Long(0), a.Long(1), Abi(a.Ref(2)), Abi(a.Ref(3)));
}

// The bitmap handle crosses as the address id of the host's handle variable,
// which the kernel writes; an id that names no variable is refused rather
// than handed to the kernel as an address.
int32_t GetContentsCapture(C& c, const A& a)
{
    auto* bitmap = plat::AddressResolveAs<int32_t>(a.Long(0));
    if (!bitmap)
        return SK3ATX_ERROR_UNKNOWN;
    const std::string url = a.Ansi(1);
    int32_t task = 0;
    const int32_t r = c.KernelDll().Forward<KX_GetContentsCapture>(bitmap, url.c_str(), &task);
    PutLong(a.Ref(2), task);
    return r;
}

int32_t GetKeyIndicatorState(C& c, const A& a)
{
    int32_t states[5] = {};
    const int32_t r =
        c.KernelDll().Forward<KX_GetKeyIndicatorState>(&states[0], &states[1], &states[2], &states[3], &states[4]);
    for (int i = 0; i < 5; ++i)
        PutBool(a.Ref(i), states[i] != 0 ? 1 : 0);
    return r;
}

int32_t SendKeyEvent(C& c, const A& a)
{
    return c.KernelDll().Forward<KX_NotifyKeyDown>(a.Long(0), a.Long(1), a.Long(2));
}

int32_t GetCommOverloadMode(C& c, const A& a)
{
    int32_t mode = 0;
    const int32_t r = c.KernelDll().Forward<KX_GetCommOverloadMode>(&mode);
    PutBool(a.Ref(0), static_cast<int16_t>(mode & 0xFFFF));
    return r;
}

int32_t GetMemorySize(C& c, const A& a)
{
    int32_t total = 0, available = 0;
    const int32_t r = c.KernelDll().Forward<KX_GetMemorySize>(&total, &available);
    PutLong(a.Ref(0), total);
    PutLong(a.Ref(1), available);
    return r;
}

int32_t GetActiveXVersionInfo(C& c, const A& a)
{
    return c.GetActiveXVersionInfo(a.Ref(0), a.Ref(1), a.Ref(2), a.Ref(3), a.Ref(4), a.Ref(5));
}

// The host clears its input-mode display on this event when the animation
// player's text input ends, whatever the kernel call reported.
void FireInputEnded(C& c)
{
    if (const Sk3Event* ev = Sk3FindEvent(25))
        c.Fire(*ev, {EventArg::Long(-1)});
}

int32_t EndFlashInputText(C& c, const A& a)
{
    const std::string text = a.Ansi(0);
    const int32_t r = c.KernelDll().Forward<KX_EndFlashInputText>(text.c_str(), a.Long(1));
    c.RecordResult(r);
    FireInputEnded(c);
    return r;
}

int32_t EndFlashInputTextUTF8(C& c, const A& a)
{
    const auto* bytes = reinterpret_cast<const char*>(a.LongRef(0));
    const int32_t r = c.KernelDll().Forward<KX_EndFlashInputTextUTF8>(bytes, a.Long(1));
    c.RecordResult(r);
    FireInputEnded(c);
    return r;
}

int32_t StartCapture(C& c, const A& a) { return c.KernelDll().Forward<KX_StartCapture>(Abi(a.Ref(0))); }

int32_t ScrollContent(C& c, const A& a)
{
    return c.KernelDll().Forward<KX_ScrollContent>(a.Long(0), Abi(a.Ref(1)));
}

int32_t GetCurrentFocusInfo(C& c, const A& a)
{
    return c.KernelDll().Forward<KX_GetCurrentFocusInfo>(a.LongRef(0), Abi(a.Ref(1)));
}

int32_t GetVScrollInfo(C& c, const A& a)
{
    return c.KernelDll().Forward<KX_GetVScrollInfo>(a.LongRef(0), a.LongRef(1));
}

int32_t PdfGetBookmarkData(C& c, const A& a)
{
    int32_t v[6] = {};
    const int32_t r =
        c.KernelDll().Forward<KX_PDF_GetBookmarkData>(a.Long(0), Abi(a.Ref(1)), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    if (r == 0)
        for (int i = 0; i < 6; ++i)
            PutLong(a.Ref(2 + i), v[i]);
    return r;
}

int32_t PdfGetMarkData(C& c, const A& a)
{
    int32_t v[4] = {};
    const int32_t r = c.KernelDll().Forward<KX_PDF_GetMarkData>(a.Long(0), &v[0], &v[1], &v[2], &v[3]);
    if (r == 0)
        for (int i = 0; i < 4; ++i)
            PutLong(a.Ref(1 + i), v[i]);
    return r;
}

int32_t PdfSetBookmarkTitle(C& c, const A& a)
{
    const std::string title = a.Ansi(1);
    return c.KernelDll().Forward<KX_PDF_SetBookmarkTitle>(a.Long(0), title.c_str());
}

// ---- The table ---------------------------------------------------------------------------

constexpr Gate N = Gate::None;
constexpr Gate S = Gate::Started;
constexpr Recording Rec = Recording::Always;
constexpr Recording Fail = Recording::FailureOnly;
constexpr Recording Never = Recording::Never;
constexpr Recording Self = Recording::Self;

constexpr MethodBinding kMethods[] = {
    // Lifecycle
    {1, N, Self, [](C& c, const A& a) { return c.LoadKernel(a.Text(0), a.Long(1)); }},
    {2, N, Self, [](C& c, const A&) { return c.StartBrowser(); }},
    {3, N, Self, [](C& c, const A&) { return c.EndBrowser(); }},
    {24, N, Never, [](C& c, const A&) { return c.LastResult(); }},
    {174, N, Never, GetActiveXVersionInfo},
    // Browsing
    {4, S, Rec, OneText<KX_SetLocation>},
    {5, S, Rec, GetHistoryCount},
    {6, S, Rec, GetHistory},
    {7, S, Rec, OneLong<KX_JumpHistory>},
    {8, S, Rec, NoArgs<KX_ReloadContents>},
    {9, S, Rec, NoArgs<KX_AbortLoadingContents>},
    {10, S, Rec, OneLong<KX_SendButtonAction>},
    {11, S, Rec, TwoLongs<KX_AppendRootCert>},
    {13, S, Rec, LongIntOut<KX_GetCertNumber, Fill::Always>},
    {14, S, Rec, GetCertHandle},
    {15, S, Rec, LongIntOut<KX_GetCertAuthenticationPathNumber, Fill::Always>},
    {16, S, Rec, GetCertAuthenticationName},
    {17, S, Rec, LongIntOut<KX_GetCertFieldNumber, Fill::Always>},
    {18, S, Rec, GetCertFieldInfo},
    {19, S, Rec, TextLong<KX_AdjustCommOverload>},
    {20, S, Rec, NoArgs<KX_AbortAdjustCommOverload>},
    {21, N, Rec, OneLong<KX_SetCharcode>},
    {22, N, Rec, OneText<KX_SetBrowserDataSaveDirectory>},
    {23, S, Rec, GetContentsCapture},
    {161, S, Rec, GetKeyIndicatorState},
    {162, S, Rec, NoArgs<KX_ResetCommOverload>},
    {167, S, Rec, SendKeyEvent},
    {168, S, Rec, IntOut<KX_GetSizeOfContents, Fill::Always>},
    {169, S, Rec, PassVariant<KX_GetContentSourceText>},
    {170, S, Rec, NoArgs<KX_AbortDownload>},
    {171, S, Rec, OneLong<KX_SetCommOverloadMode>},
    {172, S, Rec, GetCommOverloadMode},
    {173, S, Rec, GetMemorySize},
    // Extension
    {176, S, Rec, PassVariant<KX_GetFlashDLLVersion>},
    {177, S, Rec, OneLong<KX_SetUseTerminalInfo>},
    {178, S, Rec, OneLong<KX_SetTermLanguage>},
    {179, S, Rec, OneLong<KX_SetTermPowerMode>},
    {180, S, Rec, OneLong<KX_SetTermBatteryMax>},
    {181, S, Rec, OneLong<KX_SetTermBatteryCurrent>},
    {182, S, Rec, OneLong<KX_SetTermSignalMax>},
    {183, S, Rec, OneLong<KX_SetTermSignalCurrent>},
    {184, S, Rec, OneLong<KX_SetTermVolumeMax>},
    {185, S, Rec, OneLong<KX_SetTermVolumeCurrent>},
    {186, S, Rec, OneLong<KX_SetFlashPhoneWaitMode>},
    {187, S, Rec, OneLong<KX_SetLogOutputMode>},
    {188, S, Self, EndFlashInputText},
    {189, S, Rec, OneText<KX_SetSimulateMode>},
    {245, S, Rec, PassVariant<KX_GetClipaSnipURL>},
    {246, S, Rec, PassVariant<KX_GetClipaSnipVer>},
    {247, S, Rec, PassVariant<KX_GetClipaSnipData1>},
    {248, S, Rec, PassVariant<KX_GetClipaSnipData2>},
    {249, S, Rec, PassVariant<KX_GetClipaSnipData3>},
    {250, S, Rec, PassVariant<KX_GetClipaSnipIpId>},
    {251, S, Rec, PassVariant<KX_GetClipaSnipKanaId>},
    {252, S, Rec, PassVariant<KX_GetClipaSnipColorId>},
    {253, S, Rec, PassVariant<KX_GetClipaSnipExpiration>},
    {254, S, Rec, PassVariant<KX_GetClipaSnipDistinction>},
    {255, S, Rec, NoArgs<KX_Clipa_IsLoaded>},
    {256, S, Rec, OneText<KX_SetGpsLocationData>},
    {257, S, Rec, OneText<KX_SetMyProfileData>},
    {258, S, Rec, OneLong<KX_SetFlashFontMode>},
    {259, S, Rec, OneLong<KX_SetFlashDispMode>},
    {260, S, Rec, OneLong<KX_SetUseHostsFile>},
    {261, S, Rec, OneText<KX_SetHostsFilePath>},
    {262, S, Rec, StartCapture},
    {263, S, Rec, ScrollContent},
    {264, S, Rec, OneLong<KX_StartSSLLogMode>},
    {266, N, Rec, OneLong<KX_SetFlashNum>},
    {267, S, Rec, NoArgs<KX_ClearFlashMobileSharedObject>},
    {268, S, Rec, OneLong<KX_SetFlashScalableFontSizeMin>},
    {269, S, Rec, OneLong<KX_SetFlashScalableFontSizeMax>},
    {270, S, Rec, OneLong<KX_SetTermTimeSetup>},
    {271, S, Rec, OneLong<KX_SetTermTimeYear>},
    {272, S, Rec, OneLong<KX_SetTermTimeMonth>},
    {273, S, Rec, OneLong<KX_SetTermTimeDay>},
    {274, S, Rec, OneLong<KX_SetTermTimeHour>},
    {275, S, Rec, OneLong<KX_SetTermTimeMinute>},
    {276, S, Rec, OneLong<KX_SetTermTimeSecond>},
    {277, S, Rec, OneLong<KX_SetMainWnd>},
    {278, S, Rec, PassVariant<KX_GetClipaSnipLM>},
    {279, S, Rec, NoArgs<KX_RestartAnimations>},
    {280, N, Rec, OneLong<KX_SetSoundLib>},
    {281, N, Rec, OneLong<KX_SetGetMovie>},
    {282, N, Rec, OneLong<KX_SetUseScript>},
    {283, N, Rec, OneLong<KX_SetUseCookie>},
    {284, N, Rec, OneLong<KX_SetUseReferer>},
    {285, N, Rec, OneLong<KX_SetUseWndAutorun>},
    {286, N, Rec, NoArgs<KX_ClearCache>},
    {287, N, Rec, NoArgs<KX_ClearCookie>},
    {288, N, Rec, OneLong<KX_SetCharset>},
    {289, N, Rec, OneLong<KX_SetZoomRate>},
    {290, S, Rec, OneLong<KX_ActivateBrowserWindow>},
    {291, S, Rec, OneLong<KX_CloseBrowserWindow>},
    {292, S, Rec, NoArgs<KX_CloseAllInactiveBrowserWindow>},
    {293, S, Rec, OneText<KX_SetLocationWithNewWindow>},
    {294, S, Rec, NoArgs<KX_SelectCurrentLinkWithNewWindow>},
    {295, S, Rec, PassLongRef<KX_GetMaxTabsCount>},
    {296, S, Rec, GetCurrentFocusInfo},
    {297, N, Rec, OneLong<KX_SetVPMode>},
    {298, N, Rec, TwoLongs<KX_SetScroll>},
    {299, N, Rec, GetVScrollInfo},
    {300, N, Rec, OneLong<KX_SetMoviePlay>},
    {301, N, Rec, OneLong<KX_SetSoundOnOff>},
    {302, S, Rec, NoArgs<KX_HTMLTemplate_IsLoaded>},
    {303, S, Self, EndFlashInputTextUTF8},
    // PDF
    {191, S, Rec, OneLong<KX_PDF_SetPDFMode>},
    {192, S, Fail, IntOut<KX_PDF_GetPDFMode, Fill::WhenOk>},
    {193, S, Rec, PassVariant<KX_PDF_GetDocumentFilePath>},
    {194, S, Rec, NoArgs<KX_PDF_IsLoaded>},
    {195, S, Fail, IntOut<KX_PDF_IsDataDirty, Fill::WhenOk>},
    {196, S, Rec, OneLong<KX_PDF_SaveData>},
    {197, S, Rec, OneLong<KX_PDF_ScrollUp>},
    {198, S, Rec, OneLong<KX_PDF_ScrollDown>},
    {199, S, Rec, OneLong<KX_PDF_ScrollLeft>},
    {200, S, Rec, OneLong<KX_PDF_ScrollRight>},
    {201, S, Fail, IntOut<KX_PDF_GetPagesNum, Fill::WhenOk>},
    {202, S, Fail, IntOut<KX_PDF_GetCurrentPage, Fill::WhenOk>},
    {203, S, Rec, NoArgs<KX_PDF_GoNextPage>},
    {204, S, Rec, NoArgs<KX_PDF_GoPrevPage>},
    {205, S, Fail, IntOut<KX_PDF_GetBookmarksNum, Fill::WhenOk>},
    {206, S, Fail, PdfGetBookmarkData},
    {207, S, Rec, NoArgs<KX_PDF_AppendBookmark>},
    {208, S, Rec, OneLong<KX_PDF_DeleteBookmark>},
    {209, S, Rec, OneLong<KX_PDF_ReplaceBookmark>},
    {210, S, Rec, OneLong<KX_PDF_JumpBookmark>},
    {211, S, Fail, IntOut<KX_PDF_GetMarksNum, Fill::WhenOk>},
    {212, S, Fail, PdfGetMarkData},
    {213, S, Rec, NoArgs<KX_PDF_AppendMark>},
    {214, S, Rec, OneLong<KX_PDF_DeleteMark>},
    {215, S, Rec, OneLong<KX_PDF_ReplaceMark>},
    {216, N, Rec, OneLong<KX_PDF_SetScrollbarSize>},
    {217, S, Fail, IntOut<KX_PDF_GetScrollbarSize, Fill::WhenOk>},
    {218, S, Fail, IntOut<KX_PDF_GetScale, Fill::WhenOk>},
    {219, S, Rec, OneLong<KX_PDF_SetScale>},
    {220, S, Rec, OneLong<KX_PDF_SetScaleByState>},
    {221, S, Rec, OneLong<KX_PDF_Rotate>},
    {222, S, Fail, IntOut<KX_PDF_GetLayoutMode, Fill::WhenOk>},
    {223, S, Rec, OneLong<KX_PDF_SetLayoutMode>},
    {224, S, Rec, TextLong<KX_PDF_Search>},
    {225, S, Rec, NoArgs<KX_PDF_ClearSearch>},
    {226, S, Rec, PassVariant<KX_PDF_GetMediaTitle>},
    {227, S, Rec, OneText<KX_PDF_SetMediaTitle>},
    {228, S, Rec, PassVariant<KX_PDF_GetContentType>},
    {229, S, Rec, OneText<KX_PDF_SetObjectURI>},
    {230, S, Rec, PassVariant<KX_PDF_GetObjectURI>},
    {231, S, Never, IntOut<KX_PDF_GetRedistributionFlag, Fill::Always>},
    {232, S, Rec, OneLong<KX_PDF_SetRedistributionFlag>},
    {233, S, Fail, LongIntOut<KX_PDF_CalcChecksum, Fill::WhenOk>},
    {234, S, Fail, LongIntOut<KX_PDF_CalcFileSize, Fill::WhenOk>},
    {235, S, Fail, TextIntOut<KX_PDF_GetRedistributionFlagByFileName, Fill::WhenOk>},
    {236, S, Rec, TextLong<KX_PDF_SetRedistributionFlagByFileName>},
    {237, S, Rec, [](C& c, const A& a) {
         const std::string path = a.Ansi(0);
         return c.KernelDll().Forward<KX_PDF_GetPDFVersionByFileName>(path.c_str(), Abi(a.Ref(1)));
     }},
    {238, S, Rec, OneLong<KX_PDF_SetCurrentPage>},
    {239, N, Fail, IntOut<KX_PDF_GetRotation, Fill::WhenOk>},
    {240, S, Rec, OneText<KX_PDF_AppendBookmarkWithTitle>},
    {241, S, Rec, NoArgs<KX_PDF_Reset>},
    {242, S, Rec, PdfSetBookmarkTitle},
    {243, N, Rec, NoArgs<KX_PDF_SetShowSplashMode>},
    {244, N, Rec, PassLongRef<KX_PDF_IsDDFLoaded>},
    {265, S, Rec, OneLong<KX_PDF_SetPDFUIMode>},
};

}  // namespace

const MethodBinding* FindMethodBinding(int32_t dispid)
{
    for (const MethodBinding& b : kMethods)
        if (b.dispid == dispid)
            return &b;
    return nullptr;
}

}  // namespace sk3atx
