// Shared fixture of the tests that lay out parsed documents: a small driver
// walks the HTML parser's document tree as the page maker does, giving each
// element a declared style by its tag; the layout tree that results can be
// dumped, and its text measured through a text source over the document.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_charset.h"

#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tests/htmlparse_support.h"

using DocumentStyles = std::vector<std::pair<int32_t, int32_t>>;

class EditorDocumentTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        fEditor.fPageLayout = &fLayout;
    }
    void TearDown() override
    {
        fPage.Clear();
        EditorTest::TearDown();
    }

    // The declared styles of the driver's own small sheet.
    TElementStyleRef StyleOf(const std::string& tag)
    {
        static const std::map<std::string, DocumentStyles> sheet = {
            {"body", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}}},
            {"p", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}}},
            {"div", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}}},
            {"ul", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}}},
            {"li", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_LIST_ITEM}}},
            {"table", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE}}},
            {"thead", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_HEADER_GROUP}}},
            {"tbody", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_ROW_GROUP}}},
            {"tr", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_ROW}}},
            {"td", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_TABLE_CELL}}},
            {"head", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE}}},
            {"marquee", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_WAP_MARQUEE}}},
            // Two tags stand for what a style sheet would ask of any element.
            {"aside", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}}},
            {"nav", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE}}},
            {"header", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_FIXED}}},
        };
        const auto own = fOwnSheet.find(tag);
        const auto it = sheet.find(tag);
        const DocumentStyles* styles = own != fOwnSheet.end() ? &own->second : it != sheet.end() ? &it->second : nullptr;
        const auto lengths = fOwnLengths.find(tag);
        const auto percents = fOwnPercents.find(tag);
        return Written([&](TStyleWriter* w) {
            if (percents != fOwnPercents.end())
                for (const auto& v : percents->second)
                    TStyleWriter_SetFloat(w, v.first, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, v.second);
            if (styles)
                for (const auto& v : *styles) TStyleWriter_SetEnum(w, v.first, 0, v.second);
            if (lengths != fOwnLengths.end())
                for (const auto& v : lengths->second)
                    TStyleWriter_SetInteger(w, v.first, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, v.second);
        });
    }

    // A test's own styles for tags, before the driver's sheet; lengths in pixels.
    std::map<std::string, DocumentStyles> fOwnSheet;
    std::map<std::string, DocumentStyles> fOwnLengths;
    std::map<std::string, DocumentStyles> fOwnPercents;  // in thousandths

    std::string TagOf(TPageOutline* outline, tova_pix item)
    {
        const auto* data = static_cast<const TOutlineItem*>(TTree_LockItem(&outline->fTree, item));
        const TMarkupName name = data->uSimpleElement.fName;
        TTree_UnlockItem(&outline->fTree, item);
        const char* text = nullptr;
        int32_t length = 0;
        std::string tag;
        if (TMarkupName_LockString(&name, TOVA_MARKUPNAME_ELEMENT, &text, &length)) {
            for (int32_t i = 0; i < length; ++i) tag += char(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]);
            TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ELEMENT);
        }
        return tag;
    }

    // What the page maker would hand an element's box besides its style; nil: nothing.
    struct BoxWords {
        TPageEditorTableParams fTable{};
        TPageEditorCellParams fCell{};
        TPageEditorBoxParams fParams{};
    };
    virtual const TPageEditorBoxParams* ParamsOf(TPageOutline*, tova_pix, const std::string&, BoxWords*) { return nullptr; }

    // The page maker's walk: a box at each start tag, text, and the end tags.
    void Build(TPageOutline* outline, tova_pix item, tova_pix parent)
    {
        int32_t ordinal = 0;
        for (tova_pix child = TTree_FirstChild(&outline->fTree, item); child; child = TTree_Next(&outline->fTree, child)) {
            const int32_t type = TPageOutline_ItemTypeID(outline, child);
            if (type == TOVA_OUTLINE_TYPEID_TEXT) {
                int32_t offset = 0, length = 0;
                TPageOutline_TextRange(outline, child, &offset, &length);
                tova_pix node = tova_pix_nil;
                fEditor.fEditorFlag |= TOVA_EDITOR_MARKDIRTYONAPPEND;
                ASSERT_TRUE(TPageEditor_AppendTextNodeBox(&fEditor, parent, nullptr, offset, length, &node));
                continue;
            }
            if (type != TOVA_OUTLINE_TYPEID_ELEMENT && type != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT) continue;
            const std::string tag = TagOf(outline, child);
            const TElementStyleRef style = StyleOf(tag);
            tova_pix element = tova_pix_nil;
            fEditor.fEditorFlag |= TOVA_EDITOR_MARKDIRTYONAPPEND;
            if (tag == "br")
                ASSERT_TRUE(TPageEditor_AppendLineBreak(&fEditor, parent, nullptr, &style, &element));
            else if (tag == "li")
                ASSERT_TRUE(TPageEditor_AppendListItemBox(&fEditor, parent, nullptr, child, &style, &element, ++ordinal));
            else {
                BoxWords words;
                ASSERT_TRUE(TPageEditor_AppendElementBoxEx(&fEditor, parent, nullptr, child, &style, &element,
                                                           ParamsOf(outline, child, tag, &words)));
            }
            Build(outline, child, element);
            ASSERT_TRUE(TPageEditor_CloseElementBox(&fEditor, nullptr, element));
        }
    }

    // Parses the page and lays out its body under the root and body boxes.
    void Lay(const std::string& html)
    {
        ASSERT_TRUE(fPage.Parse(html));
        TPageOutline* outline = &fPage.Doc()->fOutline;
        // Text measures 8 px a byte and stands 10 px high.
        fSource = {[](void* user) { return TPageOutline_LockContent(static_cast<TPageOutline*>(user)); },
                   [](void* user) { TPageOutline_UnlockContent(static_cast<TPageOutline*>(user)); },
                   [](void*, tova_pix, const char*, int32_t length) { return 8 * length; },
                   [](void*, tova_pix) { return 10; }, outline, TOVA_CHARSET_UTF_8};
        TPageEditor_SetTextSource(&fEditor, &fSource);
        tova_pix html_item = TTree_FirstChild(&outline->fTree, TPageOutline_Root(outline));
        while (html_item && TagOf(outline, html_item) != "html") html_item = TTree_Next(&outline->fTree, html_item);
        ASSERT_NE(html_item, tova_pix_nil);
        tova_pix body_item = TTree_FirstChild(&outline->fTree, html_item);
        while (body_item && TagOf(outline, body_item) != "body") body_item = TTree_Next(&outline->fTree, body_item);
        ASSERT_NE(body_item, tova_pix_nil);
        const TElementStyleRef root_style = StyleOf("html"), body_style = StyleOf("body");
        tova_pix body = tova_pix_nil;
        ASSERT_TRUE(TPageEditor_AppendBodyElement(&fEditor, &root_style, &body_style, &body));
        Build(outline, body_item, body);
        ASSERT_TRUE(TPageEditor_CloseElementBox(&fEditor, nullptr, body));
    }

    // The page laid out, finished and formatted whole; a failure to format is
    // fatal to the caller through ASSERT_NO_FATAL_FAILURE.
    void LayFormatted(const std::string& html)
    {
        Lay(html);
        fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED;
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    }

    // The formatting structure below an item: type names, children in brackets.
    std::string Dump(tova_pix item)
    {
        std::string out = TPageEditor_ItemType(&fEditor, item)->fName;
        const tova_pix first = TTree_FirstChild(&fEditor.fTree, item);
        if (!first || TPageEditor_ItemTypeID(&fEditor, item) == TOVA_EDITOR_TYPEID_TEXT) return out;
        out += '(';
        for (tova_pix c = first; c; c = TTree_Next(&fEditor.fTree, c)) {
            if (c != first) out += ',';
            out += Dump(c);
        }
        return out + ')';
    }
    std::string Contexts(tova_pix context)
    {
        std::string out = TPageEditor_ItemType(&fEditor, context)->fName;
        std::string inner;
        for (tova_pix c = TTree_FirstChild(&fEditor.fTree, context); c; c = TTree_Next(&fEditor.fTree, c)) {
            const int32_t id = TPageEditor_ItemTypeID(&fEditor, c);
            if (id < TOVA_EDITOR_TYPEID_CONTEXT || id > TOVA_EDITOR_TYPEID_INLINECONTEXT) continue;
            inner += (inner.empty() ? "" : ",") + Contexts(c);
        }
        return inner.empty() ? out : out + "(" + inner + ")";
    }

    TPageLayout fLayout{};
    TPageEditorTextSource fSource{};
    HTMLParseHarness fPage;
};

