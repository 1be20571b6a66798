// Operator glue: the links its browser client hands to the host instead of
// loading them (mail, phone, application launch) and the links that send
// the terminal identification.
#include <cstring>
#include <string>

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "package/brek/brek_clipaviewer.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

constexpr int32_t kText_SendIdentity = 76;
constexpr int32_t kPosLink = -2;  // not a host anchor kind
constexpr int32_t kLabel_LaunchId = 23;
constexpr int32_t kLabel_LaunchData = 24;
constexpr int32_t kLabel_LaunchParams = 25;
// The mail text's longest body and its labels.
constexpr int32_t kAnchorText_Capacity = 32768;
constexpr int32_t kRUVBoxFlags = 4;  // yes and no

// Hands the attribute's value to `use` (text, length): -1 when the element
// has none, 0 for an attribute without a value (`use` is not called), else
// what `use` answers. The document keeps values as written; they are read as
// the page maker reads them, references decoded, in the Shift_JIS the host
// shows. A value that does not decode goes as written.
template <class Use>
int32_t ReadAttr(TPageOutline* outline, tova_pix element, const char* name, Use use)
{
    int32_t offset = 0;
    int32_t length = 0;
    if (!outline || !element ||
        !TPageOutline_GetAttribute(outline, element, name, int32_t(std::strlen(name)), -1, &offset, &length))
        return -1;
    if (offset < 0)
        return 0;
    // The decoder allocates while it reads: the content stays locked so that
    // the tank cannot move it meanwhile.
    const char* written = TPageOutline_LockContent(outline) + offset;
    char* decoded = WWWUtil_DecodeToBuffer(written, length, nullptr, TOVA_CHARSET_SHIFT_JIS,
                                           TPageOutline_ValueSet(outline), TOVA_DECODE_MODE_REFERENCES);
    const int32_t used =
        decoded ? use(static_cast<const char*>(decoded), int32_t(std::strlen(decoded))) : use(written, length);
    TPageOutline_UnlockContent(outline);
    if (decoded)
        tova_std_memory_free(decoded);
    return used;
}

// The attribute's value whole: its length, 0 for an attribute without a
// value, -1 when the element has none.
int32_t AttrValue(TPageOutline* outline, tova_pix element, const char* name, std::string& out)
{
    out.clear();
    return ReadAttr(outline, element, name, [&out](const char* value, int32_t length) {
        out.assign(value, size_t(length));
        return length;
    });
}

// The first element of the document with the id, in document order.
tova_pix FindById(TPageOutline* outline, const std::string& id)
{
    TTree* tree = &outline->fTree;
    const auto same = [&id](const char* value, int32_t length) {
        return int32_t(size_t(length) == id.size() && std::memcmp(value, id.data(), id.size()) == 0);
    };
    for (tova_pix at = TTree_FirstChild(tree, TPageOutline_Root(outline)); at;) {
        if (ReadAttr(outline, at, "id", same) > 0)
            return at;
        if (const tova_pix child = TTree_FirstChild(tree, at)) {
            at = child;
            continue;
        }
        while (at && !TTree_Next(tree, at))
            at = TTree_Parent(tree, at);
        at = at ? TTree_Next(tree, at) : tova_pix_nil;
    }
    return tova_pix_nil;
}

struct TLaunchAttr {
    const char* fName;
    int32_t fType;
};
constexpr TLaunchAttr kLaunchAttrs[] = {
    {"nxjam", kBrekAnchor_LaunchJam}, {"nxlet", kBrekAnchor_LaunchLet}, {"nxsta", kBrekAnchor_LaunchSta}};

struct TTextOut {
    char* fOut;
    int32_t fCapacity;
    int32_t fLength;
    void Put(const char* text, int32_t length = -1)
    {
        for (int32_t i = 0; (length < 0 ? text[i] != 0 : i < length) && fLength + 1 < fCapacity; ++i)
            fOut[fLength++] = text[i];
        fOut[fLength] = 0;
    }
    // The attribute's value (as ReadAttr reads it), after `before` when the
    // value is not empty; -1 when the element has none.
    int32_t PutAttr(TPageOutline* outline, tova_pix element, const char* name, const char* before = "")
    {
        return ReadAttr(outline, element, name, [this, before](const char* value, int32_t length) {
            if (length > 0) {
                Put(before);
                Put(value, length);
            }
            return length;
        });
    }
};

// The core never takes the card viewer's content for the document that a
// fragment link of its page names: the viewer moves to the place itself.
bool ViewerFragmentJump(CClipaViewer* viewer, const TURLStringText& url, const TContentRequest* request)
{
    const TString fragment = request->fFragment;
    const int32_t length = fragment ? TString_Length(fragment) : 0;
    if (length <= 0)
        return false;
    std::string whole(url.Text(), size_t(url.Length()));
    whole.append(static_cast<const char*>(tova_std_vhandle_lock(fragment)), size_t(length));
    tova_std_vhandle_unlock(fragment);
    return ClipaViewer_FragmentJump(viewer, whole.c_str()) != 0;
}

}  // namespace

int32_t OperatorLink_LaunchText(TPageOutline* outline, tova_pix anchor, int32_t language, char* out, int32_t capacity)
{
    if (!TPageOutline_HoldsItem(outline, anchor) || capacity <= 0)
        return -1;
    std::string value;
    for (const TLaunchAttr& attr : kLaunchAttrs) {
        if (AttrValue(outline, anchor, attr.fName, value) <= 0)
            continue;
        const std::string id = value[0] == '#' ? value.substr(1) : value;
        const tova_pix object = FindById(outline, id);
        if (!object)
            continue;
        TTextOut text{out, capacity, 0};
        out[0] = 0;
        text.Put(UIText_Get(kLabel_LaunchId, language));
        text.Put(id.data(), int32_t(id.size()));
        text.Put("\r\n");
        text.Put(UIText_Get(kLabel_LaunchData, language));
        // An object without data launches nothing: the next attribute's may.
        if (text.PutAttr(outline, object, "data") < 0)
            continue;
        text.Put("\r\n");
        bool first = true;
        TTree* tree = &outline->fTree;
        for (tova_pix child = TTree_FirstChild(tree, object); child; child = TTree_Next(tree, child)) {
            if (TPageOutline_HTMLToken(outline, child) != TOVA_HTML_TAG_PARAM)
                continue;
            if (first)
                text.Put(UIText_Get(kLabel_LaunchParams, language));
            first = false;
            text.Put("\r\n ");
            (void)text.PutAttr(outline, child, "name");
            (void)text.PutAttr(outline, child, "value", "=");
        }
        return attr.fType;
    }
    out[0] = 0;
    return -1;
}

int32_t OperatorClient_OnLoadRequest(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    TContentRequest* request = &command->u.fLoad.fRequest;
    TBrowserPane* page = command->fRequester ? command->fRequester : command->fPane;
    const int32_t language = GetGlueLanguage();
    char text[kAnchorText_Capacity];
    int32_t kind = -1;
    if (const TURLString url = TContentRequest_URL(request)) {
        const TURLStringText given(url);
        // The card viewer's pages send to schemes of its own (its Details
        // button): it answers them before anything loads.
        CClipaViewer* cards = &client->fGlue->fClipaViewer;
        const CGlueWindow* shown = ClipaViewer_Window(cards);
        if (shown && shown->fCoreWindow && command->fWindow == shown->fCoreWindow &&
            (ClipaViewer_HandleRequest(cards, given.Text()) || ViewerFragmentJump(cards, given, request))) {
            answer->fAnswer = 0;
            return CBrowserClient_BaseReply(client, command, answer);
        }
        if (tova_ss_iprefix_cs(given.Text(), given.Length(), "pos:"))
            kind = kPosLink;
        else
            kind = TBrowser_BREK_AnchorKind(given.Text(), given.Length());
        const int32_t made = kind == kBrekAnchor_Mail
                                 ? TBrowser_BREK_ConvertMailto(given.Text(), given.Length(), request->fURLCharSet,
                                                               language, text, kAnchorText_Capacity)
                                 : TBrowser_BREK_ConvertTel(given.Text(), given.Length(), tova_true, language, text,
                                                            kAnchorText_Capacity);
        if (kind >= 0 && made < 0)
            text[0] = 0;
    }
    if (kind == kPosLink)
        return OperatorClient_OnPosLink(client, command, answer);
    // The handset hands these to its mail and phone applications: the host
    // is told, the page stays.
    if (kind >= 0) {
        CBrowserWnd_NotifyAnchorEvent(page, kind, text);
        answer->fAnswer = 0;
        return CBrowserClient_BaseReply(client, command, answer);
    }
    const tova_pix anchor = command->fOrigin.fKind == TOVA_ORIGIN_ANCHOR ? command->fOrigin.fItem : tova_pix_nil;
    // A link the focus followed comes from the window's focused page; a
    // clicked one names its page.
    TBrowserPane* holder = command->fRequester
                               ? command->fRequester
                               : command->fWindow ? TBrowserWindow_FocusedPane(command->fWindow) : nullptr;
    // The click that made the request ran the page's scripts, which may have
    // taken the anchor out of the document since.
    TPageOutline* outline = anchor && holder ? TBrowserPane_Outline(holder) : nullptr;
    if (!TPageOutline_HoldsItem(outline, anchor))
        outline = nullptr;
    const int32_t launch = OperatorLink_LaunchText(outline, anchor, language, text, kAnchorText_Capacity);
    if (launch >= 0) {
        CBrowserWnd_NotifyAnchorEvent(page, launch, text);
        answer->fAnswer = 0;
        return CBrowserClient_BaseReply(client, command, answer);
    }
    // A marked link of a charge-confirmation page is the paid downloader's:
    // it goes with the page's values, and the page stays.
    if (OperatorGlue_StartPaidDownload(OperatorGlue_Get(), command)) {
        answer->fAnswer = 0;
        return CBrowserClient_BaseReply(client, command, answer);
    }
    answer->fAnswer = 1;
    std::string flag;
    if (outline && AttrValue(outline, anchor, "ruv", flag) >= 0) {
        // The user decides whether the terminal's identification goes with
        // the request; cancelling stops the link.
        const int32_t asked = CBrowserWnd_NotifyShowMessageBox(UIText_Get(kText_SendIdentity, language), "RUV",
                                                               kRUVBoxFlags);
        if (asked == kIDYES) {
            TGlueFixedText full{};
            UserAgent_Rebuild(&client->fGlue->fPrefs, &full);
            if (!TBrowser_BREK_AddTerminalIdentity(request, full.fText))
                tovaDebugPrintfPeer("operator link: the terminal identification could not be added\n");
        } else if (asked != kIDNO) {
            answer->fAnswer = 0;
        }
    }
    return CBrowserClient_BaseReply(client, command, answer);
}
