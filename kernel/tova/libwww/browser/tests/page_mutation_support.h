// Browser tests of document changes on a made page: a second window makes
// the changed document from scratch, and the two layout trees are compared
// box for box; the document tree is reached through the network document.
#pragma once

#include <cstring>
#include <string>

#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

class PageMutationTest : public BrowserWithShownPageTest {
protected:
    void SetUp() override
    {
        BrowserWithShownPageTest::SetUp();
        fFreshWindow = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(fFreshWindow, nullptr);
        fFresh = TBrowser_WindowRootPane(&fBrowser, fFreshWindow);
        TBrowserPane_AttachHostPane(&fBrowser, fFresh, &fFreshHost);
    }
    void TearDown() override
    {
        TBrowserPane_ForgetHostPane(fFresh, &fFreshHost);
        BrowserWithShownPageTest::TearDown();
    }

public:
    // The test's changes reach the page through these.
    THTMLPageMaker* Maker(TBrowserPane* pane) { return pane->fParts ? &pane->fParts->fPageMaker : nullptr; }
    TNetDoc* Doc(TBrowserPane* pane) { return pane->fParts ? pane->fParts->fNetDocs.fCurrent : nullptr; }
    TNetDoc* Doc() { return Doc(fRoot); }
    TPageOutline* Outline() { return &Doc()->fOutline; }
    TPageEditor* EditorOf(TBrowserPane* pane)
    {
        TPageLayout* layout = TBrowserPane_PageLayout(pane);
        return layout ? &layout->fEditor : nullptr;
    }

    // Steps the window until its page maker has nothing queued, its walks are
    // through and nothing waits to be formatted.
    void Settle(TBrowserWindow* window, TBrowserPane* pane)
    {
        for (int32_t i = 0; i < 400; ++i) {
            (void)TBrowser_WindowProgress(&fBrowser, window);
            THTMLPageMaker* maker = Maker(pane);
            TPageEditor* editor = EditorOf(pane);
            if (maker && editor && THTMLMutateManager_IsEmpty(&maker->fMutations) &&
                (maker->fPrimaryState.fStateFlag & TOVA_HTMLSTATE_DONE) && maker->fCurrentState == &maker->fPrimaryState &&
                editor->fDirtyContexts == 0 &&
                (TBrowserPane_Flags(pane) & TOVA_PANE_PAGEMAKER_DONE))
                return;
        }
    }
    void Settle() { Settle(fWindow, fRoot); }

    // The layout of the text made from scratch in the second window.
    std::string FreshDump(const std::string& html)
    {
        if (!LoadPageText(fFresh, html.c_str()))
            return "<not loaded>";
        Settle(fFreshWindow, fFresh);
        return Dump(fFresh);
    }

    // The layout of the shown page once its whole layout is made again from
    // the same document (a fresh make of markup would join the texts that a
    // removal leaves side by side).
    std::string WholeRemakeDump()
    {
        if (TPageMaker_RequestRestyle(&Maker(fRoot)->fBase, tova_pix_nil, 0) != 0 ||
            THTMLPageMaker_WorkOffChanges(Maker(fRoot)) != 0)
            return "<not made again>";
        Settle();
        return Dump(fRoot);
    }

    // The layout tree of the pane: item types in tree order, with the
    // geometry of boxes, lines and text fragments (and the text they show)
    // and the numbers of list markers.
    std::string Dump(TBrowserPane* pane)
    {
        TPageEditor* e = EditorOf(pane);
        if (e == nullptr || TTree_Root(&e->fTree) == tova_pix_nil)
            return "<none>";
        std::string out;
        const TPageOutline* outline = &Doc(pane)->fOutline;
        const char* text = TPageOutline_LockContent(const_cast<TPageOutline*>(outline));
        DumpItem(e, TTree_Root(&e->fTree), text, 0, &out);
        if (e->fContextRoot) DumpItem(e, e->fContextRoot, text, 0, &out);
        TPageOutline_UnlockContent(const_cast<TPageOutline*>(outline));
        return out;
    }
    void DumpItem(TPageEditor* e, tova_pix item, const char* text, int32_t depth, std::string* out)
    {
        const int32_t type = TPageEditor_ItemTypeID(e, item);
        *out += std::string(size_t(depth) * 2, ' ') + TPageEditor_ItemType(e, item)->fName;
        char buffer[160] = {};
        if (type == TOVA_EDITOR_TYPEID_BLOCK) {
            const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, item);
            snprintf(buffer, sizeof buffer, " %d,%d %dx%d", b.fX, b.fY, b.fWidth, b.fHeight);
        } else if (type == TOVA_EDITOR_TYPEID_LINE) {
            const TEditorLine l = TPageEditor_CopyOf<TEditorLine>(e, item);
            snprintf(buffer, sizeof buffer, " %d,%d %dx%d b%d", l.fLine.fX, l.fLine.fY, l.fLine.fWidth,
                     l.fLine.fHeight, l.fLine.fBaseline);
        } else if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
            const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, item);
            snprintf(buffer, sizeof buffer, " '%.*s' %d,%d w%d", int(f.fLength), text + f.fStart, f.fWord, f.fLineY,
                     f.fWidth);
        } else if (type == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            // An open paragraph waits for content: after the page was made none does.
            if (!(TPageEditor_Read(e, item, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_CLOSED))
                snprintf(buffer, sizeof buffer, " open");
        } else if (type == TOVA_EDITOR_TYPEID_MARKER) {
            snprintf(buffer, sizeof buffer, " %d", TPageEditor_CopyOf<TEditorMarker>(e, item).fOrdinal);
        } else if (type == TOVA_EDITOR_TYPEID_IMAGE || type == TOVA_EDITOR_TYPEID_INPUT) {
            const TEditorReplaced r = TPageEditor_CopyOf<TEditorReplaced>(e, item);
            snprintf(buffer, sizeof buffer, " %d,%d %dx%d", r.fRect.fX, r.fRect.fY, r.fRect.fWidth, r.fRect.fHeight);
        }
        *out += std::string(buffer) + "\n";
        for (tova_pix child = TTree_FirstChild(&e->fTree, item); child; child = TTree_Next(&e->fTree, child))
            DumpItem(e, child, text, depth + 1, out);
    }

    // The layout box of the element with the id; nil when it has none.
    tova_pix BoxOf(const char* id)
    {
        return TPageEditor_ElementBoxPix(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById(id)));
    }

    // The element with the id, searched in document order; nil when none has it.
    tova_pix ById(const char* id)
    {
        TPageOutline* outline = Outline();
        TTree* tree = &outline->fTree;
        const tova_pix root = TPageOutline_Root(outline);
        for (tova_pix at = root; at; at = THTMLPageMaker_NextInDocument(tree, at, root)) {
            if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT) continue;
            int32_t offset = 0, length = 0;
            if (!TPageOutline_GetAttribute(outline, at, "id", 2, -1, &offset, &length) || offset < 0) continue;
            const char* text = TPageOutline_LockContent(outline) + offset;
            const bool same = size_t(length) == strlen(id) && memcmp(text, id, size_t(length)) == 0;
            TPageOutline_UnlockContent(outline);
            if (same) return at;
        }
        return tova_pix_nil;
    }
    tova_pix NewElement(const char* tag, const char* text = nullptr)
    {
        tova_pix element = tova_pix_nil;
        if (TNetDoc_CreateElement(Doc(), tag, int32_t(strlen(tag)), 0, &element) != 0) return tova_pix_nil;
        if (text) {
            const tova_pix node = TNetDoc_CreateText(Doc(), text, int32_t(strlen(text)), 0);
            if (node == tova_pix_nil || TNetDoc_InsertNodes(Doc(), element, tova_pix_nil, node, node, 0) != 0)
                return tova_pix_nil;
        }
        return element;
    }
    int32_t SetAttr(tova_pix element, const char* name, const char* value)
    {
        return TNetDoc_SetAttribute(Doc(), element, nullptr, 0, nullptr, 0, name, int32_t(strlen(name)), value,
                                    int32_t(strlen(value)), 0);
    }
    // The changes the page maker counted, by path, since the last call.
    std::string TakePaths()
    {
        THTMLPageMaker* maker = Maker(fRoot);
        std::string out;
        static const char* const kNames[] = {"none", "redraw", "reposition", "reformat", "remake"};
        for (int32_t i = 0; i < TOVA_HTMLPMAKER_CHANGE_PATHS; ++i) {
            for (uint32_t n = 0; n < maker->fChangePaths[i]; ++n) out += out.empty() ? kNames[i] : std::string(" ") + kNames[i];
            maker->fChangePaths[i] = 0;
        }
        return out;
    }

    // The tag of an element in lower case; empty for other items.
    std::string TagOf(tova_pix item)
    {
        TPageOutline* outline = Outline();
        const int32_t type = TPageOutline_ItemTypeID(outline, item);
        if (type != TOVA_OUTLINE_TYPEID_ELEMENT && type != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT) return "";
        const TOutlineItem data = TTree_ReadItem<TOutlineItem>(&outline->fTree, item);
        const char* text = nullptr;
        int32_t length = 0;
        std::string tag;
        if (TMarkupName_LockString(&data.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT, &text, &length)) {
            for (int32_t i = 0; i < length; ++i) tag += char(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]);
            TMarkupName_UnlockString(&data.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT);
        }
        return tag;
    }
    std::string TextOf(tova_pix item)
    {
        int32_t offset = 0, length = 0;
        if (!TPageOutline_TextRange(Outline(), item, &offset, &length)) return "";
        const std::string text(TPageOutline_LockContent(Outline()) + offset, size_t(length));
        TPageOutline_UnlockContent(Outline());
        return text;
    }
    // The document as markup that parses back into the same tree.
    std::string Markup(tova_pix item, bool raw = false)
    {
        TPageOutline* outline = Outline();
        const int32_t type = TPageOutline_ItemTypeID(outline, item);
        if (type == TOVA_OUTLINE_TYPEID_TEXT || type == TOVA_OUTLINE_TYPEID_CDATASECTION) {
            const std::string text = TextOf(item);
            if (raw) return text;
            std::string out;
            for (const char c : text) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
            return out;
        }
        std::string inner;
        const std::string tag = TagOf(item);
        for (tova_pix child = TTree_FirstChild(&outline->fTree, item); child; child = TTree_Next(&outline->fTree, child))
            inner += Markup(child, tag == "style" || tag == "script" || tag == "title");
        if (type == TOVA_OUTLINE_TYPEID_ROOT) return inner;
        if (tag.empty() || tag[0] == '_') return inner;
        std::string out = "<" + tag;
        const tova_pix list = type == TOVA_OUTLINE_TYPEID_ELEMENT ? TPageOutline_AttrListPix(outline, item) : tova_pix_nil;
        if (const TString attrs = list ? TPageOutline_AttributesText(outline, list) : tova_vhandle_nil) {
            if (TString_Length(attrs) > 0) {
                out += " ";
                out.append(static_cast<const char*>(tova_std_vhandle_lock(attrs)), size_t(TString_Length(attrs)));
                tova_std_vhandle_unlock(attrs);
            }
            tova_std_vhandle_free(attrs);
        }
        out += ">" + inner;
        static const char* const kVoid[] = {"br", "img", "hr", "input", "meta", "link", "wbr", "col", "base", "area"};
        for (const char* v : kVoid)
            if (tag == v) return out;
        return out + "</" + tag + ">";
    }

    TBrowserWindow* fFreshWindow = nullptr;
    TBrowserPane* fFresh = nullptr;
    int32_t fFreshHost = 0;
};
