// Document trees for tests: one of the built-in languages; a tank, a schema
// whose test language holds names as strings and knows the id, name and class
// attributes, and two document trees.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_outline_item.h"

// Makes `outline` an empty document tree of the built-in schema's languages
// (`schema` and `env` are the caller's, tidied by it): its root of `doc_kind`,
// nil when the schema or the tree could not be made.
inline tova_pix OpenBuiltinOutline(TxxMLSchema* schema, TOutlineEnv* env, TPageOutline* outline, int32_t doc_kind = 10,
                                   TOutlineItemSizeProc item_size = nullptr)
{
    // The pieces are chained by address: the outline reads through `env` and `env` through
    // `schema`, so both must outlive the tree. An early return leaves behind what was already set
    // up; after a failed tree set-up that is the schema and the environment.
    TxxMLSchema_Initialize(schema);
    if (!TxxMLSchema_RegisterBuiltins(schema))
        return tova_pix_nil;
    TOutlineEnv_Init(env, schema);
    TPageOutline_SetEnv(outline, env);
    if (!TPageOutline_Initialize(outline, item_size))
        return tova_pix_nil;
    return TPageOutline_Reset(outline, doc_kind);
}

// The fixture's schema calls this for an attribute's kind. A name other than the three gives 0,
// and `*out_extra` is cleared first, so that it reads 1 for "id" alone, also when the name cannot
// be locked. The comparisons must stay between the lock and the unlock, as `text` points into the
// locked string.
inline uint32_t TestCategory(const TxxMLInfo*, TxxMLNameValue, const TxxMLInfo* attr_info, TxxMLNameValue attr_value,
                             int32_t* out_extra)
{
    *out_extra = 0;
    const char* text = nullptr;
    int32_t length = 0;
    TMarkupName name = {attr_info, attr_value};
    if (!TMarkupName_LockString(&name, TOVA_MARKUPNAME_ATTR, &text, &length))
        return 0;
    uint32_t kind = 0;
    if (tova_ss_istreq_cs(text, length, "id")) {
        kind = TOVA_OUTLINE_ATTRKIND_ID;
        *out_extra = 1;
    } else if (tova_ss_istreq_cs(text, length, "name")) {
        kind = TOVA_OUTLINE_ATTRKIND_NAME;
    } else if (tova_ss_istreq_cs(text, length, "class")) {
        kind = TOVA_OUTLINE_ATTRKIND_CLASS;
    }
    TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ATTR);
    return kind;
}

// `outline` is the tree under test and the one most helpers work on; `other` serves as the
// destination of copies between trees. Both share one environment, schema and name map.
class OutlineFixture : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        TxxMLSchema_Initialize(&schema);
        TxxMLInfo_Fill(&info, 0, TOVA_xxMLINFO_FLAG_NOCASE | TOVA_xxMLINFO_FLAG_USEFS, nullptr,
                       xxMLInfo_FixedStringText, xxMLInfo_FixedStringRelease, nullptr, xxMLInfo_FixedStringText,
                       xxMLInfo_FixedStringRelease, TestCategory, nullptr, nullptr);
        TOutlineEnv_Init(&env, &schema);
        // A failed ASSERT_TRUE leaves SetUp at once, with `root` still nil. The environment is set
        // before the tree is initialized, an order the tests that build their own outline follow
        // too.
        for (TPageOutline* o : {&outline, &other}) {
            TPageOutline_SetEnv(o, &env);
            ASSERT_TRUE(TPageOutline_Initialize(o, nullptr));
        }
        root = TPageOutline_Reset(&outline, 10);
        TPageOutline_Reset(&other, 10);
    }
    // A whole life of a fresh outline of the fixture's environment: made, its
    // root reset, `body` run on it, tidied. It succeeds whole, and with each of
    // its allocations failed in turn it fails and leaves nothing behind.
    void ExpectEveryFailedAllocationTidied(const std::function<bool(TPageOutline&, tova_pix)>& body)
    {
        const auto life = [&] {
            TPageOutline o{};
            TPageOutline_SetEnv(&o, &env);
            if (!TPageOutline_Initialize(&o, nullptr))
                return false;
            // The reset's root is handed on unchecked, so `body` has to cope with a nil root when
            // the refused allocation was one the reset needed. After a failed initialize no tidy
            // follows, which means that call must release by itself what it had taken.
            const bool ok = body(o, TPageOutline_Reset(&o, 10));
            TPageOutline_Tidy(&o);
            return ok;
        };
        EXPECT_TRUE(life());
        EXPECT_GT(TovaFailEachAllocation(life, nullptr, [] {}), 0);
    }
    void TearDown() override
    {
        // A test may have tidied the trees already, as the failed-allocation test does, so this
        // can be the second tidy in a row. Names go after the trees whose elements were made from
        // them, and the base class with its tank comes last.
        TPageOutline_Tidy(&outline);
        TPageOutline_Tidy(&other);
        for (auto& [text, name] : names)
            TMarkupName_Tidy(&name);
        names.clear();
        TovaTankTest::TearDown();
    }
    // Each text is made into a name once and then shared. References handed out stay good while
    // more names are added, because a std::map does not move its entries. The map's copy takes
    // over what the local `name` holds, which is why the local is not tidied here.
    const TMarkupName& Name(const std::string& text)
    {
        auto found = names.find(text);
        if (found != names.end())
            return found->second;
        TMarkupName name{};
        EXPECT_TRUE(TMarkupName_InitString(&name, &info, text.data(), int32_t(text.size())));
        return names.emplace(text, name).first->second;
    }
    tova_pix Element(tova_pix parent, const std::string& name, tova_pix attrs = tova_pix_nil, int32_t serial = 0)
    {
        const tova_pix pix = TPageOutline_AddElement(&outline, parent, &Name(name), attrs, serial);
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void; a
        // caller may thus get nil back.
        EXPECT_NE(pix, tova_pix_nil);
        return pix;
    }
    static std::string RangeOf(TPageOutline* o, int32_t off, int32_t len)
    {
        // An empty range returns before the lock, so an offset still at -1 does no harm. Otherwise
        // the bytes are copied out before the unlock, because a later store may move the string.
        if (len <= 0)
            return {};
        const char* base = TPageOutline_LockContent(o);
        std::string s(base + off, size_t(len));
        TPageOutline_UnlockContent(o);
        return s;
    }
    std::string Range(int32_t off, int32_t len) { return RangeOf(&outline, off, len); }
    static std::string StringOf(TString s)
    {
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(s));
        std::string copy(text, size_t(TString_Length(s)));
        tova_std_vhandle_unlock(s);
        return copy;
    }
    // Texts as their text, CDATA in brackets, no-break-space and soft-hyphen texts after "~".
    std::vector<std::string> Children(tova_pix parent)
    {
        std::vector<std::string> out;
        for (tova_pix c = TTree_FirstChild(&outline.fTree, parent); c != tova_pix_nil;
             c = TTree_Next(&outline.fTree, c)) {
            // Both start at zero so that a child without a text range, such as an element, adds an
            // empty string and keeps its place in the list.
            int32_t off = 0, len = 0;
            TPageOutline_TextRange(&outline, c, &off, &len);
            std::string text = Range(off, len);
            const uint32_t variant = TPageOutline_ItemVariant(&outline, c);
            if (TPageOutline_ItemTypeID(&outline, c) == TOVA_OUTLINE_TYPEID_CDATASECTION)
                text = "[" + text + "]";
            else if (variant & (TOVA_OUTLINE_VARIANT_NBSP | TOVA_OUTLINE_VARIANT_SHY))
                text = "~" + text;
            out.push_back(text);
        }
        return out;
    }
    // One element's dump line without the line end.
    std::string DumpOf(TPageOutline* o, tova_pix element)
    {
        TOutlineItem item;
        // Only the bytes of a simple element are copied into the union, so nothing but
        // `uSimpleElement` may be read from `item`.
        TVarBag_CopyOut(&o->fTree.fBag, element, 0, sizeof(TOutlineSimpleElement), &item);
        const char* text = nullptr;
        int32_t length = 0;
        std::string out = "<";
        if (TMarkupName_LockString(&item.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT, &text, &length)) {
            out.append(text, size_t(length));
            TMarkupName_UnlockString(&item.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT);
        }
        // The attribute list is printed to the shared debug text, which must be emptied first or
        // earlier output would end up in the result. Just "<", the name and ">" are added here;
        // the slash in an expected "/>" comes from the dump itself.
        TovaClearDebugText();
        TPageOutline_DumpAttrList(o, item.uSimpleElement.fAttrPix);
        return out + TovaDebugText() + ">";
    }
    // Writes the stored reading position straight into the tree. Clearing the hold removes that
    // one bit and leaves the other flags of `fFlag` as they were.
    void SetPosition(bool hold, tova_pix pix, int32_t dir)
    {
        if (hold)
            outline.fFlag |= TOVA_OUTLINE_HOLD_UNREADABLE;
        else
            outline.fFlag &= ~uint32_t(TOVA_OUTLINE_HOLD_UNREADABLE);
        outline.fUnreadablePix = pix;
        outline.fUnreadableDir = dir;
    }

    TxxMLSchema schema{};
    TxxMLInfo info{};
    // Read through a pointer by both trees: a test that changes `fTabWidth` here sees it at the
    // next store, without setting the tree up again.
    TOutlineEnv env{};
    TPageOutline outline{};
    TPageOutline other{};
    tova_pix root = tova_pix_nil;
    std::map<std::string, TMarkupName> names;
};
