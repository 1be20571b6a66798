// The glue library's host-drawn CID fonts: glyph boxes and coverage from the host, resources opened as files.
#include "docjoin/doc_join_private.h"
#include "docjoin/tests/docjoin_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

int32_t Fx(double v) {
    return static_cast<int32_t>(std::lround(v * 65536.0));
}

struct GlyphCase {
    const char* name;
    double a, b, c, d;
    TDocJoinRect box;  // at a translation of (100.5, 50.25)
    // The host cell position each record pixel takes, from the record position.
    int32_t (*col)(int32_t dx, int32_t dy);
    int32_t (*row)(int32_t dx, int32_t dy);
};

TEST(DocJoinFont, GlyphRecordsCopyTheHostCoverageTurnedAsTheMatrixSays) {
    FakeHost host;
    host.Install();
    TDocJoin* h = host.NewHandle();
    fz_context* ctx = DocJoin_Context(h)->fFz;
    CDocJoinFont font;
    CDocJoinFont_Init(&font, nullptr, 7, 0);
    EXPECT_EQ(host.fCalls[22], 4);  // the four boxes start as (0, 0, 1, 1)
    // A 12-pixel glyph: the host's box is (0, -10, 12, 12) on the baseline.
    const GlyphCase cases[] = {
        {"upright", 12, 0, 0, -12, {100, 40, 12, 12}, [](int32_t dx, int32_t) { return dx; }, [](int32_t, int32_t dy) { return dy; }},
        {"half turn", -12, 0, 0, 12, {88, 48, 12, 12}, [](int32_t dx, int32_t) { return 11 - dx; },
         [](int32_t, int32_t dy) { return 11 - dy; }},
        {"quarter turn", 0, -12, -12, 0, {90, 38, 12, 12}, [](int32_t, int32_t dy) { return 11 - dy; },
         [](int32_t dx, int32_t) { return dx; }},
        {"quarter turn back", 0, 12, 12, 0, {98, 50, 12, 12}, [](int32_t, int32_t dy) { return dy; },
         [](int32_t dx, int32_t) { return 11 - dx; }},
    };
    for (const GlyphCase& row : cases) {
        SCOPED_TRACE(row.name);
        const int32_t m[6] = {Fx(row.a), Fx(row.b), Fx(row.c), Fx(row.d), Fx(100.5), Fx(50.25)};
        CDocJoinGlyph* g = CDocJoinFont_MakeGlyph(ctx, &font, 0x2F4, m, nullptr);
        EXPECT_EQ(g->fGlyph, 0x2F4);
        EXPECT_EQ(g->fBox.x, row.box.x);
        EXPECT_EQ(g->fBox.y, row.box.y);
        ASSERT_EQ(g->fBox.width, row.box.width);
        ASSERT_EQ(g->fBox.height, row.box.height);
        int32_t wrong = 0;
        for (int32_t dy = 0; dy < g->fBox.height; dy++) {
            for (int32_t dx = 0; dx < g->fBox.width; dx++) {
                wrong += g->fPixels[dy * g->fBox.width + dx] != FakeHost::Coverage(row.col(dx, dy), row.row(dx, dy)) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        fz_free(ctx, g);
    }
    EXPECT_EQ(host.fGlyphSizes.back(), std::make_pair(12, 12));

    // A matrix below a pixel still asks for 1 x 1.
    const int32_t tiny[6] = {Fx(0.3), 0, 0, Fx(-0.3), 0, 0};
    fz_free(ctx, CDocJoinFont_MakeGlyph(ctx, &font, 1, tiny, nullptr));
    EXPECT_EQ(host.fGlyphSizes.back(), std::make_pair(1, 1));

    // A clip that misses the glyph: an empty record and no drawing by the host.
    int32_t drawn = host.fCalls[72];
    const TDocJoinRect far = {500, 500, 10, 10};
    const int32_t upright[6] = {Fx(12), 0, 0, Fx(-12), Fx(100), Fx(50)};
    CDocJoinGlyph* missed = CDocJoinFont_MakeGlyph(ctx, &font, 1, upright, &far);
    EXPECT_EQ(missed->fBox.width, 0);
    EXPECT_EQ(missed->fBox.height, 0);
    EXPECT_EQ(host.fCalls[72], drawn);
    fz_free(ctx, missed);

    // Turned by 30 degrees: sampled through the inverse; the record's corners lie outside the cell.
    double c30 = std::cos(M_PI / 6) * 12, s30 = std::sin(M_PI / 6) * 12;
    const int32_t turned[6] = {Fx(c30), Fx(s30), Fx(s30), Fx(-c30), Fx(100), Fx(50)};
    CDocJoinGlyph* g = CDocJoinFont_MakeGlyph(ctx, &font, 1, turned, nullptr);
    ASSERT_GT(g->fBox.width, 12);
    int32_t w = g->fBox.width, last = g->fBox.height - 1;
    EXPECT_EQ(g->fPixels[0], 0);
    EXPECT_EQ(g->fPixels[w - 1], 0);
    EXPECT_EQ(g->fPixels[last * w], 0);
    EXPECT_EQ(g->fPixels[last * w + w - 1], 0);
    EXPECT_NE(g->fPixels[(g->fBox.height / 2) * w + w / 2], 0);
    fz_free(ctx, g);
    TDocJoin_Delete(h);
    EXPECT_TRUE(host.fLive83.empty());
}

TEST(DocJoinFont, AGlyphNarrowerThanItsAdvanceIsCentredAndOutlineHostsDrawThemselves) {
    FakeHost host;
    host.Install();
    TDocJoin* h = host.NewHandle();
    fz_context* ctx = DocJoin_Context(h)->fFz;
    pdf_font_desc* desc = pdf_new_font_desc(ctx);
    pdf_set_default_hmtx(ctx, desc, 1000);
    pdf_end_hmtx(ctx, desc);
    CDocJoinFont font;
    CDocJoinFont_Init(&font, desc, 7, 0);
    host.fGlyphBoxWidth = 6;  // a half-width glyph in a full-width advance
    const int32_t m[6] = {Fx(12), 0, 0, Fx(-12), Fx(100), Fx(50)};
    TDocJoinRect box = CDocJoinFont_GlyphBox(ctx, &font, 1, m);
    EXPECT_EQ(box.x, 100 + (12 - 6) / 2 + 1);
    EXPECT_EQ(box.width, 6);
    EXPECT_EQ(font.fAdvanceBox.width, 12);
    // A glyph wider than its advance keeps the advance.
    host.fGlyphBoxWidth = 20;
    box = CDocJoinFont_GlyphBox(ctx, &font, 1, m);
    EXPECT_EQ(box.x, 100);
    EXPECT_EQ(box.width, 12);

    font.fOutline = 1;
    int32_t boxes = host.fCalls[71], bitmaps = host.fCalls[72];
    CDocJoinGlyph* g = CDocJoinFont_MakeGlyph(ctx, &font, 1, m, nullptr);
    EXPECT_EQ(host.fCalls[69], 1);
    EXPECT_EQ(host.fCalls[70], 1);
    EXPECT_EQ(host.fCalls[71], boxes);
    EXPECT_EQ(host.fCalls[72], bitmaps);
    EXPECT_EQ(g->fBox.x, 100);
    EXPECT_EQ(g->fBox.y, 38);
    ASSERT_EQ(g->fBox.width, 12);
    EXPECT_EQ(g->fPixels[0], 255);
    fz_free(ctx, g);
    pdf_drop_font(ctx, desc);
    TDocJoin_Delete(h);
}

// Hosts made while one lives do not draw CID fonts.
struct EngineFontsOnly {
    EngineFontsOnly() { FakeHost::sRendersCID = false; }
    ~EngineFontsOnly() { FakeHost::sRendersCID = true; }
};

TEST(DocJoinFont, TheHostDrawsAJapaneseFontTheDocumentDoesNotEmbed) {
    std::vector<uint32_t> engine;
    {
        EngineFontsOnly only;
        FakeDocument view("japanese.pdf");
        EXPECT_EQ(view.host.fCalls[71] + view.host.fCalls[72], 0);
        engine = view.host.fPixels;
    }
    FakeDocument view("japanese.pdf");
    EXPECT_GT(view.host.fCalls[71], 0);
    EXPECT_GT(view.host.fCalls[72], 0);
    EXPECT_EQ(view.host.fCalls[69], 0);
    // The heading's characters go to the host by their character ids (テ is 0x3C2 in the collection).
    EXPECT_EQ(view.host.fGlyphIds.count(0x3C2), 1u);
    ASSERT_EQ(view.host.fPixels.size(), engine.size());
    int32_t changed = 0;
    for (size_t i = 0; i < engine.size(); i++) {
        changed += view.host.fPixels[i] != engine[i] ? 1 : 0;
    }
    EXPECT_GT(changed, 100);
    // Drawn again, the glyphs come from the font's cache: boxes are asked, bitmaps not.
    int32_t boxes = view.host.fCalls[71], bitmaps = view.host.fCalls[72];
    CDocJoinView_ResetMissingData(view.h->fView);
    view.Pump();
    EXPECT_GT(view.host.fCalls[71], boxes);
    EXPECT_EQ(view.host.fCalls[72], bitmaps);
    // The Latin line in its embedded-free standard font stays the engine's: the text is still found.
    EXPECT_EQ(view.Search(u"テスト"), 0);
    TDocJoin_Delete(view.h);
    view.h = nullptr;
    EXPECT_EQ(view.host.fReleasedFonts, (std::vector<int32_t>{7}));
}

TEST(DocJoinFont, TheHostsCMapIsTakenOverTheEnginesOwn) {
    // A CMap of the host's that maps every two-byte code to the character id of the same number.
    std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /UniJIS-UCS2-H def\n"
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
        "1 begincidrange <0000> <FFFF> 0 endcidrange\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
    std::string path = std::string(DOCJOIN_FIXTURE_DIR) + "/identity.cmap";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(cmap.data(), 1, cmap.size(), f);
    fclose(f);
    FakeHost host;
    host.Install();
    // Offered as a file: the second query answers and the name is opened read-only.
    host.fResourceFiles["UniJIS-UCS2-H"] = path;
    TDocJoin* h = host.NewHandle();
    FakeScatter content;
    content.Hold(ReadFile(Fixture("japanese.pdf")));
    TDocJoin_SetDeviceSize(h, 240, 320);
    ASSERT_EQ(TDocJoin_NewDocFilename(h, &content, Fixture("japanese.pdf").c_str(), 1 << 20), 0);
    host.Pump(&content);
    EXPECT_EQ(host.fGlyphIds.count(0x30C6), 1u);  // テ by its UCS-2 code
    EXPECT_EQ(host.fFileModes, (std::vector<int32_t>{1}));
    EXPECT_GE(host.fCalls[66], 1);
    TDocJoin_Delete(h);
    EXPECT_TRUE(host.fLive83.empty());
}

TEST(DocJoinFont, AResourceTheHostHasNeitherInMemoryNorAsAFileRaises) {
    FakeHost host;
    host.Install();
    TDocJoin* h = host.NewHandle();
    fz_context* ctx = DocJoin_Context(h)->fFz;
    host.fResources["Held.otf"] = "OTTO";
    fz_buffer* held = DocJoinFont_OpenResource(ctx, true, "Held");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(held->data), held->len), "OTTO");
    fz_drop_buffer(ctx, held);
    EXPECT_EQ(host.fCalls[62], 0);
    const char* domain = nullptr;
    int32_t code = -1;
    fz_try(ctx) {
        fz_drop_buffer(ctx, DocJoinFont_OpenResource(ctx, false, "Absent"));
    }
    fz_catch(ctx) {
        Kit_CaughtError(ctx, &domain, &code);
    }
    ASSERT_NE(domain, nullptr);
    EXPECT_STREQ(domain, "tetraphilia_runtime");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(host.fFontNames.back(), "Absent");

    // A long name keeps its suffix: the resource found is that name's, never
    // one whose name is the long name cut short.
    const std::string name(300, 'n');
    host.fResources[name.substr(0, 255)] = "CUT";
    EXPECT_FALSE(DocJoinFont_HasResource(true, name.c_str()));
    host.fResources[name + ".otf"] = "WHOLE";
    ASSERT_TRUE(DocJoinFont_HasResource(true, name.c_str()));
    fz_buffer* whole = DocJoinFont_OpenResource(ctx, true, name.c_str());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole->data), whole->len), "WHOLE");
    fz_drop_buffer(ctx, whole);

    // No bytes in memory: the file of that name is asked for.
    host.fResources["Empty.otf"] = "";
    const int32_t opens = host.fCalls[62];
    fz_try(ctx) {
        fz_drop_buffer(ctx, DocJoinFont_OpenResource(ctx, true, "Empty"));
    }
    fz_catch(ctx) {
    }
    EXPECT_EQ(host.fCalls[62], opens + 1);
    TDocJoin_Delete(h);
}

}  // namespace
