// The property value procedures: shorthands and the properties with a syntax of their own.
#include "tova_css_test_support.h"

namespace tova2::css_test {
namespace {

using PropsTest = CSSParserTest;

// One expected longhand of a shorthand. The number is compared with the integer of the stored
// tuple, so a length is given without its unit and a colour as 0xRRGGBB: `red` is 0xFF0000.
// Neither the tuple type nor the unit is compared.
struct Want {
    const char* fProperty;
    int32_t fValue;  // INT32_MIN: a shorthand default, no value
};
constexpr int32_t kDefault = INT32_MIN;

struct ShorthandCase {
    const char* fSheet;  // a rule for p
    // Shorthand defaults count too, as they are stored as declarations without a value. `border:
    // 1px solid red` makes 12: width, style and colour for four sides.
    size_t fCount;       // declarations stored
    // May name fewer longhands than are stored; the rest are covered by the count alone.
    std::vector<Want> fWant;
};

TEST_F(PropsTest, ShorthandsGiveEveryLonghand)
{
    // A side left out takes the value of the side across from it: `1px 2px 3px` gives top 1, right
    // 2, bottom 3 and left 2. Two colours go the same way, so `red blue` puts blue on the left.
    // Parts of `background`, `font` or `border-top` that the sheet omits must still appear,
    // flagged as defaults. `thick` is expected as 6, which comes from the settings' defaults,
    // since this fixture sets no widths.
    const ShorthandCase cases[] = {
        {"p { margin: 1px 2px }", 4,
         {{"margin-top", 1}, {"margin-right", 2}, {"margin-bottom", 1}, {"margin-left", 2}}},
        {"p { margin: 1px 2px 3px }", 4,
         {{"margin-top", 1}, {"margin-right", 2}, {"margin-bottom", 3}, {"margin-left", 2}}},
        {"p { padding: 1px 2px 3px 4px }", 4,
         {{"padding-top", 1}, {"padding-right", 2}, {"padding-bottom", 3}, {"padding-left", 4}}},
        {"p { margin: 1px, 2px }", 4, {{"margin-top", 1}, {"margin-right", 2}}},
        {"p { border-width: thick }", 4, {{"border-top-width", 6}, {"border-left-width", 6}}},
        {"p { border-color: red blue }", 4, {{"border-top-color", 0xFF0000}, {"border-left-color", 0x0000FF}}},
        {"p { border: 1px solid red }", 12,
         {{"border-top-width", 1}, {"border-left-width", 1}, {"border-bottom-color", 0xFF0000}}},
        {"p { border-top: red }", 3,
         {{"border-top-color", 0xFF0000}, {"border-top-width", kDefault}, {"border-top-style", kDefault}}},
        {"p { background: no-repeat #fff }", 5,
         {{"background-color", 0xFFFFFF}, {"background-image", kDefault}, {"background-attachment", kDefault},
          {"background-position", kDefault}}},
        {"p { list-style: none }", 3, {{"list-style-position", kDefault}}},
        {"p { font: 12px serif }", 8,
         {{"font-size", 12}, {"font-style", kDefault}, {"font-stretch", kDefault}, {"font-size-adjust", kDefault}}},
        {"p { font: caption }", 8, {{"font-size", kDefault}, {"font-family", kDefault}}},
    };
    for (const ShorthandCase& c : cases) {
        // Without a new parser the rules for p of earlier rows would stay in the dictionary and
        // raise the count.
        Fresh();
        Parse(c.fSheet);
        // Kept in a local because Find returns a pointer into this vector.
        const std::vector<StoredDecl> decls = DeclsOf("p");
        EXPECT_EQ(decls.size(), c.fCount) << c.fSheet << gMessages;
        for (const Want& w : c.fWant) {
            const StoredDecl* d = Find(decls, w.fProperty);
            if (!d) {
                ADD_FAILURE() << c.fSheet << ": no " << w.fProperty;
                continue;
            }
            // A default has no value record and Decls leaves its tuple zeroed, so the flag is all
            // there is to test.
            if (w.fValue == kDefault) {
                EXPECT_TRUE(d->fFlag & TOVA_CSS_DECL_DEFAULT) << c.fSheet << ' ' << w.fProperty;
            } else {
                // Checked before the number, so that the zeroed tuple of a default can't pass for
                // a real value of 0.
                EXPECT_FALSE(d->fFlag & TOVA_CSS_DECL_DEFAULT) << c.fSheet << ' ' << w.fProperty;
                EXPECT_EQ(d->fTuple.uObject.fInteger, w.fValue) << c.fSheet << ' ' << w.fProperty;
            }
        }
    }
}

TEST_F(PropsTest, StrictModeWantsNoCommasBetweenSides)
{
    // Has to come before Parse, which initialises the parser with these settings. The same sheet
    // gives four declarations under the default flags; here the comma makes the whole shorthand
    // fail and no side is kept.
    fSettings.fFlags = TOVA_CSS_SETTINGS_STRICT;
    Parse("p { margin: 1px, 2px }");
    EXPECT_TRUE(DeclsOf("p").empty());
}

TEST_F(PropsTest, BackgroundImageAndRepeat)
{
    Parse("p { background: url(a.gif) no-repeat }");
    const std::vector<StoredDecl> decls = DeclsOf("p");
    ASSERT_EQ(decls.size(), 5u) << gMessages;
    const StoredDecl* image = Find(decls, "background-image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->fTuple.fType, TOVA_STYLE_TUPLE_URL);
    // The integer of a URL tuple is the handle of a URL string, so it is wrapped again for the
    // comparison.
    const TURLString url{uint32_t(image->fTuple.uObject.fInteger)};
    // The relative name is resolved against the fixture's base, a page in `dir`, so a.gif lands
    // beside that page. 29 is the length of the full address.
    EXPECT_TRUE(TFixedString_EqualsSS(url, "http://example.test/dir/a.gif", 29));
    EXPECT_EQ(Find(decls, "background-repeat")->fTuple.fEnum, TOVA_STYLE_ENUM_NO_REPEAT);
    // Image and repeat are given by the sheet, which leaves colour, attachment and position of the
    // five as defaults.
    int defaults = 0;
    for (const StoredDecl& d : decls)
        defaults += (d.fFlag & TOVA_CSS_DECL_DEFAULT) ? 1 : 0;
    EXPECT_EQ(defaults, 3);
}

// The older handsets' lexer reads the url function only in one case for
// all its letters; the newer one in any mixture.
TEST_F(PropsTest, LiteralURLFunctionWantsOneCase)
{
    struct Case {
        const char* fSheet;
        bool fLiteral;
        bool fRead;
    } cases[] = {
        {"p { background: url(a.gif) }", true, true},  {"p { background: URL(a.gif) }", true, true},
        {"p { background: Url(a.gif) }", true, false}, {"p { background: uRL(a.gif) }", true, false},
        {"p { background: Url(a.gif) }", false, true}, {"p { background: uRl(a.gif) }", false, true},
    };
    for (const Case& c : cases) {
        Fresh();
        // Assigned for both kinds of row, because the settings outlive Fresh and a literal row
        // would otherwise affect the ones after it.
        fSettings.fFlags = c.fLiteral ? TOVA_CSS_SETTINGS_LITERAL_URL : 0u;
        Parse(c.fSheet);
        const std::vector<StoredDecl> decls = DeclsOf("p");
        const StoredDecl* image = Find(decls, "background-image");
        // A url that was refused may show up as a missing declaration, as a default or as another
        // type. All three count as not read.
        const bool read = image && !(image->fFlag & TOVA_CSS_DECL_DEFAULT) && image->fTuple.fType == TOVA_STYLE_TUPLE_URL;
        EXPECT_EQ(read, c.fRead) << c.fSheet << " literal " << c.fLiteral << gMessages;
    }
}

// Keywords become percentages: left and top 0, center 50, right and bottom 100. The pair is stored
// x first whatever the order in the sheet, so `bottom center` gives 50, 100. A single value leaves
// the other axis at 50%: `bottom` gives 50, 100 and `10px` gives 10px, 50%. Units are kept per
// axis, so pixels and percent can mix.
TEST_F(PropsTest, BackgroundPositions)
{
    struct Case {
        const char* fSheet;
        int32_t fX, fY;
        uint16_t fUnitX, fUnitY;
    } cases[] = {
        {"p { background-position: right top }", 100, 0, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_UNIT_PERCENT},
        {"p { background-position: top left }", 0, 0, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_UNIT_PERCENT},
        {"p { background-position: bottom center }", 50, 100, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_UNIT_PERCENT},
        {"p { background-position: center right }", 100, 50, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_UNIT_PERCENT},
        {"p { background-position: right bottom }", 100, 100, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_UNIT_PERCENT},
        {"p { background-position: bottom }", 50, 100, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_UNIT_PERCENT},
        {"p { background-position: 10px }", 10, 50, TOVA_STYLE_UNIT_PX, TOVA_STYLE_UNIT_PERCENT},
        {"p { background-position: 10px 20% }", 10, 20, TOVA_STYLE_UNIT_PX, TOVA_STYLE_UNIT_PERCENT},
    };
    for (const Case& c : cases) {
        Fresh();
        Parse(c.fSheet);
        const std::vector<StoredDecl> stored = DeclsOf("p");
        const StoredDecl* d = Find(stored, "background-position");
        if (!d) {
            ADD_FAILURE() << c.fSheet << gMessages;
            continue;
        }
        const auto& pair = d->fTuple.uObject.fPair;
        EXPECT_EQ(pair.fX, c.fX) << c.fSheet;
        EXPECT_EQ(pair.fY, c.fY) << c.fSheet;
        EXPECT_EQ(pair.fFlagX, c.fUnitX) << c.fSheet;
        EXPECT_EQ(pair.fFlagY, c.fUnitY) << c.fSheet;
    }
    Fresh();
    // Two keywords for the same axis leave none for x, and the value is refused with a message.
    Parse("p { background-position: top top }");
    EXPECT_TRUE(Said("\"unknown token type\" in TCSSParser_ParsePropBackgroundPosition()"));
}

TEST_F(PropsTest, FontShorthand)
{
    Parse("p { font: italic bold 12px/14px serif }");
    std::vector<StoredDecl> d = DeclsOf("p");
    ASSERT_EQ(d.size(), 8u) << gMessages;
    EXPECT_EQ(Find(d, "font-style")->fTuple.fEnum, TOVA_STYLE_ENUM_ITALIC);
    EXPECT_EQ(Find(d, "font-weight")->fTuple.fEnum, TOVA_STYLE_ENUM_700);
    // The slash splits `12px/14px`: the size takes 12 and the line height 14.
    EXPECT_EQ(Find(d, "font-size")->fTuple.uObject.fInteger, 12);
    EXPECT_EQ(Find(d, "line-height")->fTuple.uObject.fInteger, 14);
    EXPECT_EQ(StringOf(Find(d, "font-family")->fTuple), "serif");
    // A part that was not written is still stored, so that the shorthand covers all eight
    // longhands.
    EXPECT_TRUE(Find(d, "font-variant")->fFlag & TOVA_CSS_DECL_DEFAULT);

    Fresh();
    // The family is required. Without it the size that was already read is dropped too, so nothing
    // is stored.
    Parse("p { font: 12px }");
    EXPECT_TRUE(Said("Syntax Error \"font-family is required\" in TCSSParser_ParsePropFont(): at,"));
    EXPECT_TRUE(DeclsOf("p").empty());

    Fresh();
    // One `normal` leaves style and variant at NORMAL and weight at 400, since the word is valid
    // for all three.
    Parse("p { font: normal 12px a }");
    d = DeclsOf("p");
    ASSERT_EQ(d.size(), 8u);
    EXPECT_EQ(Find(d, "font-style")->fTuple.fEnum, TOVA_STYLE_ENUM_NORMAL);
    EXPECT_EQ(Find(d, "font-variant")->fTuple.fEnum, TOVA_STYLE_ENUM_NORMAL);
    EXPECT_EQ(Find(d, "font-weight")->fTuple.fEnum, TOVA_STYLE_ENUM_400);
}

TEST_F(PropsTest, FontFamilyIsOneStringAsWritten)
{
    Parse("p { font-family: \"Mincho A\", serif ; color: red }");
    const std::vector<StoredDecl> d = DeclsOf("p");
    const StoredDecl* family = Find(d, "font-family");
    ASSERT_NE(family, nullptr);
    // The quotes and the comma stay in the string, while the space before the semicolon is
    // dropped.
    EXPECT_EQ(StringOf(family->fTuple), "\"Mincho A\", serif");
    // Shows that the family text ends at the semicolon and doesn't swallow the next declaration.
    EXPECT_NE(Find(d, "color"), nullptr);
}

TEST_F(PropsTest, ClipRectangles)
{
    Parse("p { clip: rect(1px, 2px, auto, 4px) }");
    const std::vector<StoredDecl> stored = DeclsOf("p");
    const StoredDecl* d = Find(stored, "clip");
    ASSERT_NE(d, nullptr) << gMessages;
    const auto& r = d->fTuple.uObject.fRect;
    EXPECT_EQ(r.fValue[0], 1);
    EXPECT_EQ(r.fValue[1], 2);
    // The third argument is `auto`; it reads as 0 with the pixel unit.
    EXPECT_EQ(r.fValue[2], 0);
    EXPECT_EQ(r.fValue[3], 4);
    EXPECT_EQ(r.fUnit[2], TOVA_STYLE_UNIT_PX);
    struct Case {
        const char* fSheet;
        const char* fMessage;
    } errors[] = {
        {"p { clip: rect(1px 2px 3px 4px) }", "rect function argument should be separated by ','"},
        {"p { clip: rect(1px, 2%, 3px, 4px) }", "rect function argument should be length or auto"},
        {"p { clip: rect(1px, 2px, 3px, 4px }", "rect function should be closed by ')'"},
        {"p { clip: circle }", "unexpected value"},
    };
    for (const Case& c : errors) {
        Fresh();
        Parse(c.fSheet);
        // The message text sits in quotes ahead of the procedure's name, so both are matched as
        // one piece. This ties the error to the clip procedure.
        EXPECT_TRUE(Said(std::string("\"") + c.fMessage + "\" in TCSSParser_ParsePropClip()")) << c.fSheet;
        EXPECT_TRUE(DeclsOf("p").empty()) << c.fSheet;
    }
}

TEST_F(PropsTest, BorderSpacingInPoints)
{
    // A bare number is taken as points, and a single value serves both directions.
    Parse("p { border-spacing: 2 }");
    const std::vector<StoredDecl> stored = DeclsOf("p");
    const StoredDecl* d = Find(stored, "border-spacing");
    ASSERT_NE(d, nullptr);
    const auto& pair = d->fTuple.uObject.fPair;
    EXPECT_EQ(pair.fX, 2);
    EXPECT_EQ(pair.fY, 2);
    EXPECT_EQ(pair.fFlagX, TOVA_STYLE_UNIT_PT);
    EXPECT_EQ(pair.fFlagY, TOVA_STYLE_UNIT_PT);
}

TEST_F(PropsTest, RefusedAndUnkeptProperties)
{
    Parse("p { content: 'x'; quotes: none; outline: thin; text-shadow: red; orphans: 2 }");
    // DeclsOf gives an empty list both for a selector without declarations and for one that was
    // not filed, so this holds either way.
    EXPECT_TRUE(DeclsOf("p").empty());
    EXPECT_TRUE(Said("Prop value parse error"));
    // `orphans` is recognised by name but not kept, which has a message of its own, apart from a
    // value that fails to parse.
    EXPECT_TRUE(Said("Property orphans is not supported yet"));
}

}  // namespace
}  // namespace tova2::css_test
