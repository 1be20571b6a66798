// Browser pane: the page machinery of a pane and the classes its browser shares.
#include "tova/libwww/browser/tova_browser_page.h"

#include <climits>
#include <cstring>

#include "tova/libcodec/tova_decoder_bmp.h"
#include "tova/libcodec/tova_decoder_libpng.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_fonts.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot_font.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

// The MIME ids of the image types the decoders take.
constexpr int32_t kMIME_GIF = 14;
constexpr int32_t kMIME_JPEG = 15;
constexpr int32_t kMIME_PNG = 17;
constexpr int32_t kMIME_BMP = 18;

// The markup types the HTML parser takes: text/html, application/xhtml+xml
// and application/vnd.wap.xhtml+xml.
bool IsMarkup(int32_t type) { return type == 10 || type == 11 || type == 39; }

TBrowserPageParts* Parts(void* user) { return static_cast<TBrowserPageParts*>(user); }
// Every append marks the formatting context it lands in, so that the
// layout's next slices format what the page maker added.
TPageEditor* Editor(void* user)
{
    TPageEditor* editor = &Parts(user)->fLayout.fEditor;
    editor->fEditorFlag |= TOVA_EDITOR_MARKDIRTYONAPPEND;
    return editor;
}

// ---- The layout tree the page maker appends to ----------------------------------------------

tova_bool AppendElementBox(void* user, tova_pix parent, tova_pix element, TElementStyleRef style, tova_pix* out)
{
    *out = tova_pix_nil;
    return TPageEditor_AppendElementBox(Editor(user), parent, nullptr, element, &style, out);
}

tova_bool AppendImage(void* user, tova_pix parent, tova_pix element, TElementStyleRef style, tova_pix page_image,
                      tova_pix* out)
{
    TPageEditor* editor = Editor(user);
    *out = tova_pix_nil;
    if (!TPageEditor_AppendReplacedBox(editor, parent, nullptr, &style, page_image, out))
        return tova_false;
    if (*out)
        TPageEditor_EditAs<TEditorElement>(editor, *out, [&](TEditorElement* el) { el->fDocNode = element; });
    return tova_true;
}

tova_bool AppendBody(void* user, tova_pix, TElementStyleRef canvas, TElementStyleRef body, tova_pix* out)
{
    *out = tova_pix_nil;
    return TPageEditor_AppendBodyElement(Editor(user), &canvas, &body, out);
}

tova_bool AppendListItem(void* user, tova_pix parent, tova_pix element, TElementStyleRef style, int32_t number,
                         tova_pix* out)
{
    *out = tova_pix_nil;
    return TPageEditor_AppendListItemBox(Editor(user), parent, nullptr, element, &style, out, number);
}

tova_bool AppendText(void* user, tova_pix parent, uint32_t variant, int32_t offset, int32_t length, tova_pix* out)
{
    *out = tova_pix_nil;
    TPageEditor* editor = Editor(user);
    if (variant & TOVA_OUTLINE_VARIANT_NBSP)
        return TPageEditor_AppendTextNodeBoxVariant1(editor, parent, nullptr, offset, length, out);
    if (variant & TOVA_OUTLINE_VARIANT_SHY)
        return TPageEditor_AppendTextNodeBoxVariant2(editor, parent, nullptr, offset, length, out);
    return TPageEditor_AppendTextNodeBox(editor, parent, nullptr, offset, length, out);
}

tova_bool CloseElement(void* user, tova_pix layout) { return TPageEditor_CloseElementBox(Editor(user), nullptr, layout); }

void SetBodyBoxFlags(void*, tova_pix, uint32_t) {}

TElementStyleRef StyleOf(void* user, tova_pix layout)
{
    if (!layout)
        return 0;
    TPageEditor* editor = &Parts(user)->fLayout.fEditor;
    if (TPageEditor_ItemTypeID(editor, layout) != TOVA_EDITOR_TYPEID_ELEMENT)
        return 0;
    auto* element = TPageEditor_LockAs<TEditorElement>(editor, layout);
    const TElementStyleRef style = element->fComputedStyle;
    TPageEditor_Unlock(editor, layout);
    return style;
}

// ---- The page's styles ----------------------------------------------------------------------

tova_bool ElementDefaults(void*, THTMLPageMaker* maker, tova_pix element, TStyleWriter* writer)
{
    return HTMLPageMaker_ApplyDefaultStyle(maker, element, writer);
}

tova_bool AttributeStyle(void*, THTMLPageMaker* maker, tova_pix element, TStyleWriter* writer)
{
    return HTMLPageMaker_ApplyAttributeStyle(maker, element, writer);
}

// ---- The text the layout wraps --------------------------------------------------------------

TPageOutline* OutlineOf(TBrowserPageParts* parts)
{
    TNetDoc* doc = parts->fNetDocs.fCurrent;
    return doc ? &doc->fOutline : nullptr;
}

const char* LockText(void* user)
{
    TPageOutline* outline = OutlineOf(Parts(user));
    return outline ? TPageOutline_LockContent(outline) : nullptr;
}

void UnlockText(void* user)
{
    if (TPageOutline* outline = OutlineOf(Parts(user)))
        TPageOutline_UnlockContent(outline);
}

// The page font of an inline: its own, else the page's default font.
tova_pix FontOf(TBrowserPageParts* parts, tova_pix inline_item)
{
    const tova_pix own = inline_item ? TPageEditor_InlinePageFont(&parts->fLayout.fEditor, inline_item) : tova_pix_nil;
    return own ? own : parts->fDepot.fDefaultFontPix;
}

int32_t TextWidth(void* user, tova_pix inline_item, const char* text, int32_t length)
{
    TPageDepot* depot = &Parts(user)->fDepot;
    const tova_pix pix = FontOf(Parts(user), inline_item);
    if (!pix || length <= 0)
        return 0;
    const int32_t charset = Parts(user)->fTextSource.fCharset;
    TPageCharScanner scanner;
    TPageCharScanner_Init(&scanner, CharSetInfo_IDToInfo(charset));
    const auto* font = static_cast<const TPageFont*>(TTree_LockItem(&depot->fTree, pix));
    const int32_t width = TPageDepot_TextWidth(depot, font, text, length, charset, &scanner);
    TTree_UnlockItem(&depot->fTree, pix);
    return width;
}

int32_t TextHeight(void* user, tova_pix inline_item)
{
    TPageDepot* depot = &Parts(user)->fDepot;
    const tova_pix pix = FontOf(Parts(user), inline_item);
    if (!pix)
        return 0;
    const auto* font = static_cast<const TPageFont*>(TTree_LockItem(&depot->fTree, pix));
    const int32_t height = font->fMetrics[0] + font->fMetrics[1];
    TTree_UnlockItem(&depot->fTree, pix);
    return height;
}

void* Font(void* user, tova_pix inline_item)
{
    TPageDepot* depot = &Parts(user)->fDepot;
    const tova_pix pix = FontOf(Parts(user), inline_item);
    if (!pix)
        return nullptr;
    const auto* font = static_cast<const TPageFont*>(TTree_LockItem(&depot->fTree, pix));
    void* handle = reinterpret_cast<void*>(font->fFontHandle);
    TTree_UnlockItem(&depot->fTree, pix);
    return handle;
}

TBrowserPageClasses* ClassesOf(const TBrowserPane* pane)
{
    const TBrowser* browser = TBrowserPane_Browser(pane);
    return browser ? browser->fPageClasses : nullptr;
}

// The view the page is laid out in: the host pane's size.
void SetHostSize(TBrowserPane* pane, TPageLayout* layout)
{
    TRect view;
    TBrowserPane_PageView(pane, &view);
    TPageLayout_SetHostSize(layout, view.fWidth, view.fHeight);
    const TRect shown{0, 0, view.fWidth, view.fHeight};
    TBrowserPane_SetViewRect(pane, &shown);
}

void UnbindPane(TBrowserPane* pane)
{
    pane->fPage.fPageDepot = nullptr;
    pane->fPage.fPageLayout = nullptr;
    pane->fPageMaker = nullptr;
    pane->fScriptContext = nullptr;
    pane->fStyleSheets = nullptr;
}

}  // namespace

// ---- Classes ----------------------------------------------------------------------------------

tova_bool TBrowser_InitPageClasses(TBrowser* browser)
{
    TBrowserPageClasses* classes = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        classes = static_cast<TBrowserPageClasses*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserPageClasses))));
    }
    if (!classes)
        return tova_false;
    browser->fPageClasses = classes;
    TContentSnifferConfig_Init(&classes->fSniffer, &browser->fLanguageSet, &browser->fMIMEInfo);
    TContentSnifferConfig_InstallBrowserProcs(&classes->fSniffer);
    TxxMLSchema_Initialize(&classes->fSchema);
    if (!HTMLSchema_Register(&classes->fSchema))
        return tova_false;
    TOutlineEnv_Init(&classes->fOutlineEnv, &classes->fSchema);
    CDataFormatterClass_Initialize(&classes->fFormatter, nullptr);
    HTMLTokenizer_Initialize(&classes->fTokenizer);
    classes->fTimeSlice = -1;
    TextHTMLParser_Initialize(&classes->fHTMLParser, &classes->fTokenizer, nullptr, &classes->fFormatter,
                              &classes->fSniffer, &classes->fSchema, &classes->fTimeSlice);
    classes->fHTMLParser.fBase.fLangSetPref = &browser->fLanguageSet;
    classes->fHTMLParser.fBase.fMIMEInfo = &browser->fMIMEInfo;
    classes->fHTMLParser.fFlags |= TOVA_HTML_CLASS_XHTML | TOVA_HTML_CLASS_NAMESPACES;
    classes->fHTMLParser.fFrameOptions = &classes->fFrameOptions;
    HTMLPageMaker_Initialize(&classes->fPageMaker, nullptr);
    HTMLPageMakerKind_Init(&classes->fKind, &classes->fPageMaker.fBase);
    classes->fHTMLHandler = {&classes->fHTMLParser.fBase, &classes->fKind};
    TNetDocClass_Initialize(&classes->fNetDocClass, browser, nullptr, 0, &classes->fOutlineEnv);
    TPageDepotClass_Initialize(&classes->fDepotClass, browser, nullptr);
    TPageEditor_InitClass(&classes->fEditorClass);
    GIFDecoder_Initialize(&classes->fGIF);
    IJGJPEGDecoder_Initialize(&classes->fJPEG);
    LIBPNGDecoder_Initialize(&classes->fPNG);
    BMPDecoder_Initialize(&classes->fBMP);
    TPageDepotClass* depots = &classes->fDepotClass;
    return TPageDepotClass_RegisterDecoder(depots, kMIME_GIF, &classes->fGIF.fBase) &&
                   TPageDepotClass_RegisterDecoder(depots, kMIME_JPEG, &classes->fJPEG.fBase) &&
                   TPageDepotClass_RegisterDecoder(depots, kMIME_PNG, &classes->fPNG) &&
                   TPageDepotClass_RegisterDecoder(depots, kMIME_BMP, &classes->fBMP)
               ? tova_true
               : tova_false;
}

void TBrowser_FinalizePageClasses(TBrowser* browser)
{
    TBrowserPageClasses* classes = browser->fPageClasses;
    if (!classes)
        return;
    GIFDecoder_Finalize(&classes->fGIF);
    IJGJPEGDecoder_Finalize(&classes->fJPEG);
    LIBPNGDecoder_Finalize(&classes->fPNG);
    BMPDecoder_Finalize(&classes->fBMP);
    TPageDepotClass_Finalize(&classes->fDepotClass);
    TextHTMLParser_Finalize(&classes->fHTMLParser);
    HTMLTokenizer_Finalize(&classes->fTokenizer);
    CDataFormatterClass_Finalize(&classes->fFormatter);
    TOutlineEnv_Finalize(&classes->fOutlineEnv);
    TContentSnifferConfig_Tidy(&classes->fSniffer);
    tova_std_memory_free(classes);
    browser->fPageClasses = nullptr;
}

TPageDepotClass* TBrowser_PageDepotClass(TBrowser* browser)
{
    return browser && browser->fPageClasses ? &browser->fPageClasses->fDepotClass : nullptr;
}

// ---- A pane's page ----------------------------------------------------------------------------

TBrowserPageParts* TBrowserPane_PageParts(const TBrowserPane* pane) { return pane ? pane->fParts : nullptr; }

int32_t TBrowserPane_StartPage(TBrowserPane* pane)
{
    TBrowserPageClasses* classes = ClassesOf(pane);
    TContent* content = pane->fPageContent;
    // Without the host's fonts nothing can be measured: such a browser shows
    // its contents without pages.
    TBrowser_RefreshDisplayFontSizes(TBrowserPane_Browser(pane));
    if (!classes || !content || pane->fParts || !IsMarkup(TContent_ContentType(content)) ||
        !TBrowserPane_FontDatabase(pane))
        return 0;
    TBrowserPageParts* parts = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        parts = static_cast<TBrowserPageParts*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserPageParts))));
    }
    if (!parts)
        return -1;
    pane->fParts = parts;
    pane->fPage.fPageDepot = &parts->fDepot;
    pane->fPage.fPageLayout = &parts->fLayout;
    pane->fPageMaker = &parts->fPageMaker.fBase;
    pane->fScriptContext = &parts->fScripts;
    pane->fStyleSheets = &parts->fSheets;
    pane->fMediaSet = 1;
    TPageScriptContext_Initialize(&parts->fScripts);
    TPageStyleSheets_Initialize(&parts->fSheets, 1);

    TPageDepot_BindClass(&parts->fDepot, &classes->fDepotClass, pane);
    if (!TPageDepot_Initialize(&parts->fDepot, 0)) {
        TBrowserPane_EndPage(pane);
        return -1;
    }
    parts->fState |= kBrowserPage_DepotUp;
    parts->fDepot.fFlag |= classes->fDepotClass.fOperatorDepotFlags;

    TPageEditor_Construct(&parts->fLayout.fEditor, &classes->fEditorClass, pane);
    if (!TPageEditor_Initialize(&parts->fLayout.fEditor)) {
        TPageEditor_Destruct(&parts->fLayout.fEditor);
        TBrowserPane_EndPage(pane);
        return -1;
    }
    parts->fState |= kBrowserPage_EditorUp;
    parts->fLayout.fCanvasColor = 0xFF000000u;
    parts->fLayout.fEditor.fPageLayout = &parts->fLayout;
    parts->fLayout.fFlags |= TOVA_LAYOUT_STARTED;
    SetHostSize(pane, &parts->fLayout);
    parts->fTextSource = {LockText, UnlockText, TextWidth, TextHeight, parts,
                          TPageDepot_DocumentCharset(&parts->fDepot, 1), Font};
    TPageEditor_SetTextSource(&parts->fLayout.fEditor, &parts->fTextSource);

    parts->fLayoutOps = {parts, AppendElementBox, AppendBody, AppendListItem, AppendText, CloseElement,
                         SetBodyBoxFlags, StyleOf, nullptr, nullptr, AppendImage};
    parts->fStyleOps = {&parts->fDepot, ElementDefaults, AttributeStyle, HTMLPageMaker_DepotApplyByLevel,
                        nullptr, nullptr, tova_false};
    parts->fPageMaker.fLayout = &parts->fLayoutOps;
    parts->fPageMaker.fStyles = &parts->fStyleOps;
    parts->fPageMaker.fStore = &parts->fDepot.fElementStyle;
    parts->fPageMaker.fTimeSlice = &classes->fTimeSlice;

    TNetDocHolder_Initialize(&parts->fNetDocs, &classes->fNetDocClass, pane);
    if (!TPageDepot_StartNetDoc(&parts->fNetDocs, content, &classes->fHTMLHandler)) {
        TBrowserPane_EndPage(pane);
        return -1;
    }
    parts->fState |= kBrowserPage_NetDocStarted;
    parts->fLayout.fEditor.fNetDoc = parts->fNetDocs.fCurrent;
    return 1;
}

uint32_t TBrowserPane_StepPage(TBrowserPane* pane, int32_t* outWait)
{
    TBrowserPageParts* parts = pane->fParts;
    if (!parts)
        return 0x7;
    uint32_t done = 0;
    int32_t wait = INT_MAX;
    const uint32_t state = TPageDepot_StepNetDocs(&parts->fNetDocs, &wait);
    if (state & TOVA_NETDOC_STATE_DONE)
        done |= 0x1;
    else
        wait = 0;
    TBrowser* browser = TBrowserPane_Browser(pane);
    browser->fBrowserFlag |= TOVA_BROWSER_IN_PMAKERPROGRESS;
    const int32_t made = TPageMaker_Progress(&parts->fPageMaker.fBase);
    browser->fBrowserFlag &= ~TOVA_BROWSER_IN_PMAKERPROGRESS;
    // The page maker reports 1 done, 3 done after a failed parse; it is
    // through only once the documents are.
    if ((made & 1) && (done & 0x1))
        done |= 0x2;
    else
        wait = 0;
    // The page's images load and decode while the page is made.
    const int32_t depot_wait = TPageDepot_Progress(&parts->fDepot, 0);
    if (depot_wait < wait)
        wait = depot_wait;
    SetHostSize(pane, &parts->fLayout);
    if (TPageLayout_Step(&parts->fLayout))
        done |= 0x4;
    else
        wait = 0;
    *outWait = wait < *outWait ? wait : *outWait;
    return done;
}

void TBrowserPane_EndPage(TBrowserPane* pane)
{
    TBrowserPageParts* parts = pane->fParts;
    if (!parts)
        return;
    if (parts->fState & kBrowserPage_NetDocStarted) {
        TPageMaker_Stop(&parts->fPageMaker.fBase);
        TPageDepot_StopNetDocs(&parts->fNetDocs);
    }
    if (parts->fState & kBrowserPage_EditorUp) {
        TPageEditor_Finalize(&parts->fLayout.fEditor);
        TPageEditor_Destruct(&parts->fLayout.fEditor);
    }
    if (parts->fState & kBrowserPage_NetDocStarted)
        TPageDepot_EndNetDocs(&parts->fNetDocs);
    THTMLPageMaker_ReleaseStrings(&parts->fPageMaker);
    if (parts->fState & kBrowserPage_DepotUp)
        TPageDepot_Tidy(&parts->fDepot, 0);
    TPageStyleSheets_Finalize(&parts->fSheets);
    TPageScriptContext_Finalize(&parts->fScripts);
    UnbindPane(pane);
    pane->fParts = nullptr;
    tova_std_memory_free(parts);
}
