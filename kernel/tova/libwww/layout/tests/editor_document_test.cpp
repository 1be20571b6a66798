// Layout tree building from a parsed document: a small driver walks the HTML
// parser's document tree as the page maker does, giving each element a
// declared style by its tag, and the layout tree that results is dumped.
#include "tova/libwww/layout/tests/editor_document_support.h"

namespace {

TEST_F(EditorDocumentTest, AParsedDocumentBecomesALayoutTree)
{
    Lay("<html><head><title>t</title></head><body>"
        "<p>Hi <b>there</b></p>"
        "<div>a<aside>f</aside>b</div>"
        "<ul><li>one<li>two</ul>"
        "<table><thead><tr><td>x</td></tr></thead></table>"
        "<nav>n</nav>"
        "</body></html>");
    const tova_pix root_block = Get<TEditorElement>(fEditor.fElementRoot).fBox;
    EXPECT_EQ(Dump(root_block),
              "BLOCK(DELAYEDFORMATMARK,BLOCK("  // the absolute box waits for the root block; the body
              "BLOCK(PARAGRAPH(TEXT,OPENINLINE,TEXT,CLOSEINLINE)),"                     // p
              "BLOCK(FLOATBASE(BLOCK(PARAGRAPH(TEXT))),PARAGRAPH(TEXT,FLOATMARK,TEXT)),"  // div with a float
              "BLOCK(BLOCK(PARAGRAPH(MARKER,TEXT)),BLOCK(PARAGRAPH(MARKER,TEXT))),"     // ul
              "BLOCK(TABLE(TBODY(TROW(TCELL(FLOATBASE(BLOCK(PARAGRAPH(TEXT)))))))),"    // table
              "PARAGRAPH(ABSOLUTEMARK)))");
    EXPECT_EQ(Contexts(fEditor.fContextRoot), "CONTEXT(FLOATCONTEXT,CONTEXT)");
    // The header group marked its table.
    tova_pix table = TPageEditor_WalkDown(&fEditor, root_block, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_TABLE ? 1 : 0;
    });
    ASSERT_NE(table, tova_pix_nil);
    const TEditorTable t = Get<TEditorTable>(table);
    EXPECT_EQ(TEditorTable_Word(&t, TOVA_EDITOR_TABLE_FLAGWORD), 0x8);
}

}  // namespace
