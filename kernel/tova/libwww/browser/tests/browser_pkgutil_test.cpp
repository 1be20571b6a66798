// The operator package's tools: an OBJECT element's PARAM settings as a
// table, URLs against the pane's document, and a command whose answer goes
// back to the package.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser_page_support.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_pkgutil.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// The fixture keeps one parameter table at a time in fParams: ParamsOf fills it from a freshly
// loaded page, Text reads it, and TearDown deletes it. A test that obtains a table in another way
// deletes it itself. The tests check what a table holds, how names are found, how URLs are
// resolved, and how a posted command's answer reaches a reply procedure.
class PkgUtilTest : public BrowserPageTest {
protected:
    void TearDown() override
    {
        // A test that never calls ParamsOf gets here with fParams still null.
        TObjectParams_Delete(fParams);
        BrowserPageTest::TearDown();
    }
    // The page's nth element of the tag.
    tova_pix Element(const char* tag, int32_t n = 0)
    {
        // The list is the caller's to delete. The node is taken out first, as a plain value, and a
        // missing list gives tova_pix_nil.
        TOutlineNodeList* list = TBrowserPane_GetElementsByTagName(fRoot, tag, int32_t(std::strlen(tag)));
        const tova_pix item = list ? TOutlineNodeList_NthNode(list, n) : tova_pix_nil;
        TOutlineNodeList_Delete(list);
        return item;
    }
    // The result is borrowed: the fixture still owns it, and the next call deletes it. EXPECT_TRUE
    // is used because gtest's ASSERT macros need a function that returns void, so a failed load is
    // recorded and the function goes on.
    TObjectParams* ParamsOf(const char* html, int32_t n = 0)
    {
        EXPECT_TRUE(Load(html));
        RunWindow();
        TObjectParams_Delete(fParams);
        fParams = TBrowserPane_PkgUtil_GetObjectParams(fRoot, Element("object", n));
        return fParams;
    }
    // A null text becomes "(none)", so a missing attribute can be compared like any other and no
    // std::string is made from a null pointer.
    std::string Text(int32_t index, int32_t kind)
    {
        const char* text = TObjectParams_GetX(fParams, index, kind);
        return text ? text : "(none)";
    }

    TObjectParams* fParams = nullptr;
};

TEST_F(PkgUtilTest, TheParamsOfAnObjectComeInDocumentOrderWithoutThoseOfANestedObject)
{
    ASSERT_NE(ParamsOf("<object data=a.swf><param name=Movie value=a.swf valuetype=ref>"
                       "<div><param name=deep value=&amp;x&lt;y></div>"
                       "<object><param name=inner value=no></object>"
                       "<param name=last></object><p>after</p>"),
              nullptr);
    ASSERT_EQ(fParams->fCount, 3);
    const struct {
        const char* fName;
        const char* fValue;
        const char* fValueType;
    } rows[] = {
        {"Movie", "a.swf", "ref"},
        {"deep", "&x<y", "(none)"},  // character references stored decoded
        {"last", "(none)", "(none)"},
    };
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(i, TOVA_OBJECTPARAM_NAME), rows[i].fName);
        EXPECT_EQ(Text(i, TOVA_OBJECTPARAM_VALUE), rows[i].fValue);
        EXPECT_EQ(Text(i, TOVA_OBJECTPARAM_VALUETYPE), rows[i].fValueType);
        // Element counts the params of the whole page, the nested object's included: Movie 0, deep
        // 1, inner 2, last 3. The table's third entry is therefore the page's param 3.
        EXPECT_EQ(fParams->fEntries[i].fElement, Element("param", i == 2 ? 3 : i));
    }
    EXPECT_EQ(Text(3, TOVA_OBJECTPARAM_NAME), "(none)") << "past the last entry";
    EXPECT_EQ(Text(-1, TOVA_OBJECTPARAM_NAME), "(none)");
    EXPECT_EQ(Text(0, 3), "(none)") << "no fourth kind";
    // The nested object has its own table.
    TObjectParams* inner = TBrowserPane_PkgUtil_GetObjectParams(fRoot, Element("object", 1));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->fCount, 1);
    EXPECT_STREQ(TObjectParams_GetX(inner, 0, TOVA_OBJECTPARAM_VALUE), "no");
    TObjectParams_Delete(inner);
}

TEST_F(PkgUtilTest, AnObjectWithoutParamsHasAnEmptyTableAndAnotherElementNone)
{
    ASSERT_NE(ParamsOf("<object data=x><p>fallback</p></object>"), nullptr);
    // An empty table and a null result mean different things: an object without params still gets
    // a table, while a p element or a nil node gets none.
    EXPECT_EQ(fParams->fCount, 0);
    EXPECT_EQ(TBrowserPane_PkgUtil_GetObjectParams(fRoot, Element("p")), nullptr);
    EXPECT_EQ(TBrowserPane_PkgUtil_GetObjectParams(fRoot, tova_pix_nil), nullptr);
}

TEST_F(PkgUtilTest, ATableMadeByHandTakesTextsOnlyWithinItsEntries)
{
    TObjectParams* params = TObjectParams_New(2);
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(TObjectParams_SetText(params, 1, TOVA_OBJECTPARAM_VALUE, "a&amp;b", 7));
    // Index 2 is one past a table of two entries. The call still returns true, so the result does
    // not tell whether a text was stored.
    EXPECT_TRUE(TObjectParams_SetText(params, 2, TOVA_OBJECTPARAM_NAME, "past", 4));
    EXPECT_TRUE(TObjectParams_SetText(params, 0, TOVA_OBJECTPARAM_VALUETYPE + 1, "kind", 4));
    EXPECT_STREQ(TObjectParams_GetX(params, 1, TOVA_OBJECTPARAM_VALUE), "a&amp;b") << "taken as it is";
    EXPECT_EQ(TObjectParams_GetX(params, 2, TOVA_OBJECTPARAM_NAME), nullptr);
    for (int32_t kind = TOVA_OBJECTPARAM_NAME; kind <= TOVA_OBJECTPARAM_VALUETYPE; ++kind)
        EXPECT_EQ(TObjectParams_GetX(params, 0, kind), nullptr) << kind;
    // Seven characters of "a&amp;b" and its ending zero make 8. The two texts outside the table
    // would have raised this.
    EXPECT_EQ(params->fUsed, 8) << "nothing stored outside the entries";
    TObjectParams_Delete(params);
}

TEST_F(PkgUtilTest, FindingANameIgnoresASCIICaseOnlyWhenAsked)
{
    ASSERT_NE(ParamsOf("<object><param name=Quality value=1><param name=quality value=2>"
                       "<param name=AutoPlay value=3></object>"),
              nullptr);
    // The first match in table order wins: "quality" finds entry 1 by exact case but entry 0 when
    // case is ignored. The whole name must match, so neither the shorter "auto" nor the longer
    // "autoplays" finds AutoPlay.
    const struct {
        const char* fName;
        tova_bool fIgnoreCase;
        int32_t fFound;
    } rows[] = {
        {"quality", tova_false, 1}, {"quality", tova_true, 0}, {"QUALITY", tova_false, -1},
        {"autoplay", tova_true, 2}, {"autoplay", tova_false, -1}, {"auto", tova_true, -1},
        {"autoplays", tova_true, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TObjectParams_FindName(fParams, row.fName, int32_t(std::strlen(row.fName)), row.fIgnoreCase),
                  row.fFound)
            << row.fName << " " << row.fIgnoreCase;
}

TEST_F(PkgUtilTest, AURLIsResolvedAgainstTheBaseTheDocumentSetElseItsOwn)
{
    // A relative text replaces what follows the last slash of the base, so page.html gives way to
    // b/c.html under /dir/. In the third row the character reference is decoded as well, unlike in
    // TObjectParams_SetText, which keeps it.
    const struct {
        const char* fPage;
        const char* fText;
        const char* fURL;
    } rows[] = {
        {"<p>no base</p>", "b/c.html", "http://site.example/dir/b/c.html"},
        {"<base href=\"http://other.example/x/\"><p>base</p>", "b/c.html", "http://other.example/x/b/c.html"},
        {"<p>reference</p>", "q?a=1&amp;b=2", "http://site.example/dir/q?a=1&b=2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fPage);
        ASSERT_TRUE(Load(row.fPage, nullptr, "http://site.example/dir/page.html"));
        RunWindow();
        const TURLString url = TBrowserPane_PkgUtil_MakeURL(fRoot, row.fText, int32_t(std::strlen(row.fText)));
        ASSERT_TRUE(url);
        {
            // The inner block ends the life of the text before the URL string it was made from is
            // deleted.
            TURLStringText text(url);
            EXPECT_EQ(std::string(text.Text(), size_t(text.Length())), row.fURL);
        }
        (void)TFixedString_Delete(url);
    }
}

// The answer starts at -1, so a procedure that was never called cannot be mistaken for one that
// heard 0.
struct Heard {
    intptr_t fValue = 0;
    int32_t fAnswer = -1;
    const void* fWord2 = nullptr;
    int32_t fCalls = 0;
};
// Hear is a plain function and cannot reach the test's locals, so what it hears is kept here. The
// test resets it before use.
Heard gHeard;

void Hear(intptr_t value, int32_t answer, const void* word2, const void*)
{
    gHeard.fValue = value;
    gHeard.fAnswer = answer;
    gHeard.fWord2 = word2;
    ++gHeard.fCalls;
}

TEST_F(PkgUtilTest, ThePackageHearsTheHostsAnswerAndTheCopiesGoWithTheCommand)
{
    gHeard = Heard{};
    EXPECT_FALSE(TBrowser_PkgUtil_PostReplyCommand(7, nullptr, nullptr, nullptr, 0, "buf", 3, &fBrowser))
        << "no reply procedure, nothing posted";
    const char data[] = "data bytes";
    const char buffer[] = "the buffer";
    // sizeof counts the ending zero, so both lengths are 11. Equal lengths would not show data and
    // buffer exchanged; the comparisons of their bytes below do.
    ASSERT_TRUE(TBrowser_PkgUtil_PostReplyCommand(42, Hear, nullptr, data, int32_t(sizeof data), buffer,
                                                  int32_t(sizeof buffer), &fBrowser));
    int32_t posted = 0;
    // Commands of other types may be queued too, so only package commands are counted and
    // answered, but each one fetched is dropped.
    while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
        if (command->fType == TOVA_BROWSER_CMD_PACKAGE) {
            ++posted;
            const auto* record = static_cast<const TPkgUtilReplyRecord*>(command->u.fUser.fData);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->fBufferLength, int32_t(sizeof buffer));
            EXPECT_EQ(record->fDataLength, int32_t(sizeof data));
            EXPECT_EQ(std::memcmp(tova_std_vhandle_lock(record->fBuffer), buffer, sizeof buffer), 0);
            // Each lock is paired with an unlock before the command is answered and dropped.
            tova_std_vhandle_unlock(record->fBuffer);
            EXPECT_EQ(std::memcmp(tova_std_vhandle_lock(record->fData), data, sizeof data), 0);
            tova_std_vhandle_unlock(record->fData);
            TBrowserReply reply{};
            TBrowserReply_Initialize(&reply, command);
            reply.fAnswer = 5;
            // The address serves only as a recognisable pointer: Hear stores it and does not read
            // through it.
            reply.fWord2 = &gHeard;
            (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
        }
        // The drop comes after the reply, because the record and the command are still in use
        // until then.
        TBrowser_CommandDrop(&fBrowser, command);
    }
    // One command, not two: the earlier call without a reply procedure left nothing in the queue.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(gHeard.fCalls, 1);
    EXPECT_EQ(gHeard.fValue, 42);
    EXPECT_EQ(gHeard.fAnswer, 5);
    EXPECT_EQ(gHeard.fWord2, &gHeard);
    // The tank test's end finds no handle left behind.
}

}  // namespace
