// Layout tests of the HTML page maker: a parsed page made into the layout
// editor, with readers of the items it made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/layout/tests/editor_document_support.h"
#include "tova/libwww/layout/tests/htmlpmaker_target_probe.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"

// Turns a piece of HTML into a live layout tree and reads that tree back in forms a test can
// compare. Make parses into the page and runs the page maker over it; maker, editor, depot and
// parsed page stay up afterwards, so the readers can be asked again and again. Nth finds a
// document node and LayoutOf leads from it to the layout item. LineCount has lines to count once
// FormatWithFixedText has run. The derived fixture adds a style dictionary and the parser that
// fills it.
class HTMLPageMakerEditorTest : public EditorDocumentTest {
protected:
    // The depot's tree has to be up before an item can be allocated in it, and the class has to be
    // filled before a maker is initialized from it.
    void SetUp() override
    {
        EditorDocumentTest::SetUp();
        ASSERT_TRUE(TTree_Initialize(&fDepot.fTree));
        fDepot.fFocusTargetRoot = TTree_NewZeroItem(&fDepot.fTree, 1);
        ASSERT_NE(fDepot.fFocusTargetRoot, tova_pix_nil);
        HTMLPageMaker_Initialize(&fClass, nullptr);
    }
    // What hangs on the depot is let go while its tree still stands, and the base class ends last.
    // Tests with several rows call TearDown and SetUp between them, so the pair must leave a
    // fixture that can be set up again.
    void TearDown() override
    {
        THTMLPageMaker_ReleaseStrings(&fMaker);
        TidyDepotListeners(&fDepot);
        TPageDepot_TidyPageStyles(&fDepot);
        TTree_Finalize(&fDepot.fTree);
        EditorDocumentTest::TearDown();
    }
    // Parses the page without making it.
    void Parse(const std::string& html)
    {
        HTMLParseOptions options;
        options.fCharSet = TOVA_CHARSET_UTF_8;
        ASSERT_TRUE(fPage.Parse(html, options));
    }
    // Makes the parsed page into the editor; the answer of the last step.
    int32_t MakeParsed(const THTMLStyleOps* styles = nullptr)
    {
        // A zeroed maker keeps the holds, flags and times of an earlier page out of this one. The
        // editor and the style callbacks are held by pointer, so both must outlive later steps of
        // the maker.
        fMaker = THTMLPageMaker{};
        fMaker.fEditor = &fEditor;
        fMaker.fStyles = styles;
        if (!TPageMaker_Initialize(&fMaker.fBase, &fClass.fBase, fPage.Doc(), fPage.Pane()))
            return -1;
        return ProgressPageMaker(&fMaker.fBase);
    }
    int32_t Make(const std::string& html)
    {
        Parse(html);
        return MakeParsed();
    }
    TPageOutline* Outline() { return &fPage.Doc()->fOutline; }

    // The element items under an editor item by their document tags, children in brackets.
    std::string Elements(tova_pix item)
    {
        std::string out;
        for (tova_pix c = TTree_FirstChild(&fEditor.fTree, item); c; c = TTree_Next(&fEditor.fTree, c)) {
            // Other kinds of item are passed over together with what they hold. An element item
            // without a document node prints as ?, as the root does in ?(body(p)).
            if (TPageEditor_ItemTypeID(&fEditor, c) != TOVA_EDITOR_TYPEID_ELEMENT)
                continue;
            const tova_pix doc = Get<TEditorElement>(c).fDocNode;
            std::string name = doc ? TagOf(Outline(), doc) : "?";
            const std::string inner = Elements(c);
            if (!inner.empty())
                name += "(" + inner + ")";
            out += (out.empty() ? "" : ",") + name;
        }
        return out;
    }
    // The texts of the text items of the layout tree, in tree order.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        // A text item holds an offset and a length into the page's content, so the content stays
        // locked for the whole walk and each text is copied out before the unlock.
        const char* base = TPageOutline_LockContent(Outline());
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_TEXT) {
                const TEditorText text = Get<TEditorText>(pix);
                out.emplace_back(base + text.fStart, size_t(text.fLength));
            }
            return 0;
        });
        TPageOutline_UnlockContent(Outline());
        return out;
    }
    std::vector<int32_t> MarkerNumbers()
    {
        std::vector<int32_t> out;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_MARKER)
                out.push_back(Get<TEditorMarker>(pix).fOrdinal);
            return 0;
        });
        return out;
    }
    // The document's nth element of the tag.
    tova_pix Nth(const std::string& tag, int32_t nth = 0)
    {
        tova_pix found = tova_pix_nil;
        TTree* tree = &Outline()->fTree;
        // Walks depth first with a stack instead of recursion. Children are pushed last to first,
        // so the first child is popped next and matches are met in document order.
        std::vector<tova_pix> stack = {TPageOutline_Root(Outline())};
        while (!stack.empty() && !found) {
            const tova_pix at = stack.back();
            stack.pop_back();
            // The count goes down on matching elements alone, because && stops before it
            // elsewhere. With nth 1 the first match compares 1 and leaves 0, and the second one is
            // taken; too few matches give tova_pix_nil.
            if (TPageOutline_ItemTypeID(Outline(), at) == TOVA_OUTLINE_TYPEID_ELEMENT && TagOf(Outline(), at) == tag &&
                nth-- == 0)
                found = at;
            std::vector<tova_pix> children;
            for (tova_pix c = TTree_FirstChild(tree, at); c; c = TTree_Next(tree, c)) children.push_back(c);
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        return found;
    }
    tova_pix LayoutOf(tova_pix element) { return THTMLPageMaker_LayoutItemOf(&fMaker, element); }
    // Formats the made page with text of 8 px a byte, 10 px high.
    bool FormatWithFixedText()
    {
        fSource = {[](void* user) { return TPageOutline_LockContent(static_cast<TPageOutline*>(user)); },
                   [](void* user) { TPageOutline_UnlockContent(static_cast<TPageOutline*>(user)); },
                   [](void*, tova_pix, const char*, int32_t length) { return 8 * length; },
                   [](void*, tova_pix) { return 10; }, Outline(), TOVA_CHARSET_UTF_8};
        TPageEditor_SetTextSource(&fEditor, &fSource);
        return TPageEditor_FormatAll(&fEditor) != 0;
    }
    // The lines of all paragraphs.
    int32_t LineCount()
    {
        int32_t lines = 0;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH)
                for (tova_pix l = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(pix).fLineRoot); l;
                     l = TTree_Next(&fEditor.fTree, l))
                    ++lines;
            return 0;
        });
        return lines;
    }

    THTMLPageMakerClass fClass{};
    THTMLPageMaker fMaker{};
};

// The same with the page's style dictionary and a CSS parser bound to it.
class HTMLPageMakerSheetsTest : public HTMLPageMakerEditorTest {
protected:
    // The dictionary lies in the depot, so the base comes first. The media groups are worked out
    // from the types and must follow them.
    void SetUp() override
    {
        HTMLPageMakerEditorTest::SetUp();
        ASSERT_TRUE(TCSSDict_Initialize(&fDepot.fStyleDict, nullptr, tova_false));
        fDepot.fDictUp = 1;
        TCSSParserClass_InitializeForDepot(&fParserClass, nullptr);
        fOwner.fMediaTypes = 1u << 7;
        fOwner.fMediaGroups = CSSMedia_GroupsOfTypes(fOwner.fMediaTypes);
        ASSERT_TRUE(TCSSParser_Initialize(&fParser, &fParserClass, &fOwner));
        TCSSParser_BindDictionary(&fParser, &fDepot.fStyleDict);
    }
    // Undoes SetUp backwards: the parser lets go of the dictionary before the dictionary is
    // finalized, and the depot's tree goes after both.
    void TearDown() override
    {
        TCSSParser_BindDictionary(&fParser, nullptr);
        TCSSParser_Finalize(&fParser);
        TCSSDict_Finalize(&fDepot.fStyleDict);
        HTMLPageMakerEditorTest::TearDown();
    }
    // An author sheet of the page.
    void Sheet(const std::string& text)
    {
        // The source points into the caller's text without a copy. Further calls add to the same
        // dictionary, so rules of earlier sheets stay in force until the parser is restarted.
        TCSSSheetSource sheet{};
        sheet.fText = text.data();
        sheet.fLength = int32_t(text.size());
        sheet.fCharset = TOVA_CHARSET_US_ASCII;
        fParser.fOrigin = 2;
        TCSSParser_ParseDocumentSheet(&fParser, &sheet);
    }
    TCSSParserClass fParserClass{};
    TCSSParserOwner fOwner{};
    TCSSParser fParser{};
};
