// Multi-contents and user contents: items and pending loads, the item
// channel, the placeholder, revivers, and contents opened from inside.
#include <cstring>
#include <string>

#include "content_hub_test_support.h"
#include "tova/libinet/content/tova_multicontent.h"

namespace {

using namespace content_test;

// Puts two classes over one hub, one tree and one item channel: the user class, whose items are
// given as data, and a plain one on which the tests can set procedures of their own.
class MultiContentTest : public ContentHubTest {
protected:
    void SetUp() override
    {
        // The hub and tree belong to the base and are handed to both classes by address, together
        // with fChannel, so all three have to be set up before the classes.
        ContentHubTest::SetUp();
        TMultiContentChannel_Init(&fChannel, 0, 0);
        UserContent_Initialize(&fUserClass, &fHub, &fTree, &fChannel);
        TMultiContentClass_Init(&fPlainClass, &fHub, &fTree, &fChannel);
    }
    // Returns the item, or nil on failure. With `replace` given, that item takes the new data and
    // no further one is made.
    tova_pix Add(TUserContent* user, const std::string& url, int32_t type, const std::string& data,
                 tova_pix replace = tova_pix_nil)
    {
        return TUserContent_AddDataX(user, url.data(), int32_t(url.size()), type, data.data(), int32_t(data.size()),
                                     replace);
    }
    // A plain multi-content, freed by its last release.
    TMultiContent* NewPlain()
    {
        // The object must come from this allocator, since its last release gives the memory back.
        // Until Init has succeeded there is no reference to release, so a failed Init is cleaned
        // up by hand.
        auto* multi = static_cast<TMultiContent*>(tova2::tova_std_memory_alloc(int32_t(sizeof(TMultiContent))));
        if (multi && !TMultiContent_Init(multi, &fPlainClass)) {
            tova2::tova_std_memory_free(multi);
            return nullptr;
        }
        return multi;
    }

    TMultiContentChannel fChannel;
    TMultiContentClass fUserClass;
    TMultiContentClass fPlainClass;
};

TEST_F(MultiContentTest, AUserContentOpensItsItemsByURLAndRefusesOthers)
{
    TUserContent* user = UserContent_New(&fUserClass);
    ASSERT_NE(user, nullptr);
    const tova_pix page = Add(user, "http://u/page", TOVA_MIME_TEXT_HTML, "<p>hi");
    const tova_pix image = Add(user, "http://u/a.gif", TOVA_MIME_IMAGE_GIF, "GIF89a");
    ASSERT_TRUE(page && image);
    EXPECT_EQ(TUserContent_ListLength(user), 2);
    // Indexes start at 0 and follow the order in which the items were added.
    EXPECT_EQ(TMultiContent_ItemIndex(&user->fBase, image), 1);
    EXPECT_EQ(TMultiContent_ItemAt(&user->fBase, 0), page);
    EXPECT_EQ(TUserContent_FindItemByURL(user, "http://u/a.gif", 14), image);
    EXPECT_EQ(TUserContent_FindItemByURL(user, "http://u/b.gif", 14), tova_pix_nil);

    TContent* content = nullptr;
    ASSERT_EQ(TUserContent_OpenContentX(user, "http://u/page", 13, tova_pix_nil, &content), TOVA_E_OK);
    // The data was complete when it was added, so the content is done at once, without a run of
    // the hub.
    EXPECT_TRUE(TContent_CheckDone(content));
    EXPECT_EQ(TContent_ContentType(content), TOVA_MIME_TEXT_HTML);
    EXPECT_EQ(Body(content->fSpec), "<p>hi");
    EXPECT_EQ(content->fSpec->fSource, TOVA_SPEC_SOURCE_ENGINE);
    EXPECT_EQ(content->fMultiContent, &user->fBase);
    // One reference is the caller's and one the open content's: a content keeps the multi-content
    // it came from alive.
    EXPECT_EQ(user->fBase.fRefCount, 2);
    TContent_Release(content);

    EXPECT_EQ(TUserContent_OpenContentX(user, "http://u/none", 13, tova_pix_nil, &content), TOVA_E_NOTFOUND);
    // The variable still held the content released above; a failed open has to overwrite it with
    // nil.
    EXPECT_EQ(content, nullptr);
    ASSERT_EQ(TUserContent_OpenContentX(user, nullptr, 0, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_EQ(content->fSpec, TMultiContent_ItemSpec(&user->fBase, page)) << "without URL: the first item";
    TContent_Release(content);
    // From here on an open without a request no longer takes the first item, but the one in the
    // root slot.
    TUserContent_SetRootItem(user, image);
    ASSERT_EQ(TMultiContent_OpenItemContent(&user->fBase, nullptr, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_EQ(content->fSpec, TMultiContent_ItemSpec(&user->fBase, image)) << "the root item";
    TContent_Release(content);

    // The caller owns the returned string and has to delete it. For a nil item there is none, and
    // the nil handle comes back.
    const TURLString url = TUserContent_GetURL(user, image);
    EXPECT_EQ(Text(url), "http://u/a.gif");
    TFixedString_Delete(url);
    EXPECT_EQ(TUserContent_GetURL(user, tova_pix_nil), tova_handle_nil);
    // The last argument chooses between setting and reading. The next call passes type 0 with
    // tova_false: the 0 is ignored and the type just set is returned. A nil item gives -1.
    EXPECT_EQ(TUserContent_GetSetContentType(user, image, TOVA_MIME_IMAGE_PNG, tova_true), TOVA_MIME_IMAGE_PNG);
    EXPECT_EQ(TUserContent_GetSetContentType(user, image, 0, tova_false), TOVA_MIME_IMAGE_PNG);
    EXPECT_EQ(TUserContent_GetSetContentType(user, tova_pix_nil, 0, tova_false), -1);
    TUserContent_Close(user);
}

// Data replaced under an open content must not change what that content reads. The item keeps its
// identity and index, but its old load stays with whoever holds it.
TEST_F(MultiContentTest, ReplacingAnItemKeepsItsPlaceWithTheNewData)
{
    TUserContent* user = UserContent_New(&fUserClass);
    ASSERT_NE(user, nullptr);
    const tova_pix first = Add(user, "http://u/1", TOVA_MIME_TEXT_PLAIN, "one");
    ASSERT_TRUE(Add(user, "http://u/2", TOVA_MIME_TEXT_PLAIN, "two"));
    TContent* held = nullptr;
    // No URL, but an item: this opens exactly that item, whatever the root or first one is.
    ASSERT_EQ(TUserContent_OpenContentX(user, nullptr, 0, first, &held), TOVA_E_OK);
    // The same item comes back, and the list still has two entries with this one at index 0.
    EXPECT_EQ(Add(user, "http://u/1", TOVA_MIME_TEXT_HTML, "<b>1", first), first);
    EXPECT_EQ(TUserContent_ListLength(user), 2);
    EXPECT_EQ(TMultiContent_ItemIndex(&user->fBase, first), 0);
    EXPECT_EQ(Body(TMultiContent_ItemSpec(&user->fBase, first)), "<b>1");
    EXPECT_EQ(Body(held->fSpec), "one") << "a content of the old data keeps it";
    TContent_Release(held);
    TUserContent_Close(user);
}

TEST_F(MultiContentTest, PendingLoadsAreKeptByURLAndSharedWithNoOtherRequest)
{
    TMultiContent* multi = NewPlain();
    ASSERT_NE(multi, nullptr);
    TContentRequest request;
    Request(&request, "http://p/late");
    // Added only to see it go: the multi-content answers from its own parts, and the check below
    // expects the request to have lost the line.
    ASSERT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "X-A", 3, "1", 1));
    TContentSpec* spec = nullptr;
    ASSERT_EQ(TMultiContent_FindOrCreateSpec(multi, &request, &spec), TOVA_E_OK);
    EXPECT_EQ(multi->fPendingCount, 1);
    EXPECT_EQ(request.fExtraHeaders, tova_vhandle_nil) << "its extra header lines are dropped";
    EXPECT_EQ(spec->fChannel, &fChannel.fProcs);
    EXPECT_EQ(spec->fSource, TOVA_SPEC_SOURCE_ENGINE);
    EXPECT_TRUE(spec->fListed);
    tova_bool shareable = tova_true;
    uint32_t mode = 0;
    // The load is listed in the hub but can't be found by its URL, so an ordinary request for the
    // same address never gets the part of a multi-content.
    EXPECT_EQ(TContentHub_FindSpec(&fHub, &request, &shareable, &mode), nullptr) << "out of the hub's hash";
    TContentSpec* again = nullptr;
    ASSERT_EQ(TMultiContent_FindOrCreateSpec(multi, &request, &again), TOVA_E_OK);
    EXPECT_EQ(again, spec) << "the pending load of the URL";
    EXPECT_EQ(multi->fPendingCount, 1);
    // One reference for the pending list and one for each of the two finds, since every find gives
    // its caller a reference.
    EXPECT_EQ(spec->fRefCount, 3);
    TContentRequest_Clear(&request);

    TContentSpec* placeholder = nullptr;
    // Without a request there is no URL to keep the load under, so the placeholder stands in for
    // the root that is not known yet.
    ASSERT_EQ(TMultiContent_FindOrCreateSpec(multi, nullptr, &placeholder), TOVA_E_OK);
    EXPECT_EQ(placeholder->fCore->fMIMEType, TOVA_MIME_PLACEHOLDER);
    EXPECT_EQ(TMultiContent_Placeholder(multi), TTree_FirstChild(&fTree, multi->fPending)) << "first, and kept";
    EXPECT_EQ(multi->fPendingCount, 2);
    // spec and again are the same load and are dropped twice on purpose, once for each find. The
    // pending list still holds its own references until the release that follows.
    for (TContentSpec* held : {spec, again, placeholder})
        TContentSpec_ChangeRefCount(held, -1, tova_false);
    TMultiContent_Release(multi);
    EXPECT_EQ(fHub.fFirst, nullptr) << "the items' loads went with them";
}

TEST_F(MultiContentTest, TheItemChannelAsksTheClassHowItsLoadsGoOn)
{
    // Static, because the class takes a plain procedure pointer and a lambda that captures a local
    // could not be turned into one.
    static int32_t answer;
    fPlainClass.fItemProgress = [](TMultiContent*, TContentSpec*) { return answer; };
    TMultiContent* multi = NewPlain();
    ASSERT_NE(multi, nullptr);
    // "Not handled" and 0 both let the load go on with 0, but 0 on a load already marked done ends
    // it as finished. A negative answer is an error: -300 fails the load and is kept as its error
    // code.
    const struct {
        int32_t answer;
        bool done;
        int32_t progress;
    } cases[] = {
        {TOVA_MULTICONTENT_NOT_HANDLED, false, 0},
        {0, false, 0},
        {0, true, TOVA_CHANNEL_FINISHED},
        {-300, false, TOVA_CHANNEL_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        TContentSpec* spec = nullptr;
        // A fresh load for each case, so that the done and error flags of one do not reach the
        // next.
        ASSERT_EQ(TMultiContent_NewItemSpec(multi, nullptr, &spec), TOVA_E_OK);
        if (c.done)
            spec->fFlags |= TOVA_SPEC_DONE;
        int32_t sleep = -1;
        // Called directly through the load's channel, so the result shows the item channel's own
        // mapping without a run of the hub.
        EXPECT_EQ(spec->fChannel->fProgress(spec->fChannelState, spec, &sleep), c.progress);
        if (c.progress == TOVA_CHANNEL_FAILED) {
            EXPECT_EQ(spec->fError, -300);
            EXPECT_TRUE(spec->fFlags & TOVA_SPEC_ERROR);
        }
        TContentSpec_ChangeRefCount(spec, -1, tova_false);
    }
    TMultiContent_Release(multi);
}

// Goes through a class with no table, a table without a make procedure, and a complete one; the
// first two are refused in the same way.
TEST_F(MultiContentTest, ReviversAreMadeByTheClassesTableAndFinalizedAtTheirLastRelease)
{
    TMultiContent* multi = NewPlain();
    ASSERT_NE(multi, nullptr);
    TMultiContentReviver* reviver = nullptr;
    EXPECT_EQ(TMultiContent_MakeReviver(multi, &reviver), TOVA_E_INVAL) << "no reviver table";
    static int32_t finalized;
    // The static outlives the test, so it is reset for a repeated run in the same process.
    finalized = 0;
    // The class and the reviver only point to this local table. The reviver's last release takes
    // the finalizer from it, so that release has to come before the test returns.
    TMultiContentReviverTable table{&fPlainClass, nullptr, nullptr, nullptr,
                                    [](TMultiContentReviver*) { ++finalized; }};
    fPlainClass.fRevivers = &table;
    EXPECT_EQ(TMultiContent_MakeReviver(multi, &reviver), TOVA_E_INVAL) << "no make procedure";
    table.fMake = [](TMultiContent*, TMultiContentReviver** out) {
        auto* made = static_cast<TMultiContentReviver*>(tova2::tova_std_memory_alloc(int32_t(sizeof **out)));
        // Makes the reviver with a reference count of 1, which belongs to the caller, and with no
        // table yet.
        if (!made)
            return int32_t(TOVA_E_NOMEM);
        *made = TMultiContentReviver{nullptr, 1};
        *out = made;
        return int32_t(TOVA_E_OK);
    };
    ASSERT_EQ(TMultiContent_MakeReviver(multi, &reviver), TOVA_E_OK);
    // Filled in by hand, as the make procedure above leaves it nil. Without it the last release
    // could not reach the finalizer.
    reviver->fTable = &table;
    // The count goes 1, 2, 1, 0 over this call and the two releases, and the finalizer may run
    // only at 0.
    TMultiContentReviver_AddRef(reviver);
    TMultiContentReviver_Release(reviver);
    EXPECT_EQ(finalized, 0);
    TMultiContentReviver_Release(reviver);
    EXPECT_EQ(finalized, 1);
    TMultiContent_Release(multi);
}

TEST_F(MultiContentTest, AddingDataWithoutMemoryLeavesNothingBehind)
{
    TUserContent* user = UserContent_New(&fUserClass);
    ASSERT_NE(user, nullptr);
    // The first lambda is one try and the second the check after a failed one. The lower bound on
    // the returned count keeps the test from passing when hardly any allocation was put to the
    // test.
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      const tova_pix item = Add(user, "http://u/x", TOVA_MIME_TEXT_PLAIN, "data");
                      // A successful try removes its item again, so the list is empty after either
                      // outcome.
                      if (item)
                          TMultiContent_DeleteItem(&user->fBase, item);
                      return item != tova_pix_nil;
                  },
                  [&] { EXPECT_EQ(TUserContent_ListLength(user), 0); }, [] {}),
              1);
    TUserContent_Close(user);
}

TEST_F(MultiContentTest, OpeningAPendingRequestWithoutMemoryLeavesNothingBehind)
{
    TContentRequest request;
    Request(&request, "http://p/part");
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      // Each try builds its own multi-content, so running out of memory in its
                      // creation is covered too and simply counts as a failed try.
                      TMultiContent* multi = NewPlain();
                      if (!multi)
                          return false;
                      // Starts as nil for each try, because the release below also runs when the
                      // open has failed.
                      TContent* content = nullptr;
                      const int32_t opened = TMultiContent_OpenItemContent(multi, &request, tova_pix_nil, &content);
                      if (opened == TOVA_E_OK) {
                          EXPECT_EQ(content->fMultiContent, multi);
                          // No item has this URL, so the open creates a pending load, which the
                          // list and the content then hold together.
                          EXPECT_EQ(content->fSpec->fRefCount, 2) << "the pending item's and the content's";
                      } else {
                          EXPECT_EQ(opened, TOVA_E_NOMEM);
                      }
                      TContent_Release(content);
                      TMultiContent_Release(multi);
                      return opened == TOVA_E_OK;
                  },
                  [] {}, [] {}),
              3);
    // Only now, since all the tries share the one request.
    TContentRequest_Clear(&request);
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      TUserContent* user = UserContent_New(&fUserClass);
                      // Also called with the nil of a failed creation, so closing has to accept
                      // nil.
                      TUserContent_Close(user);
                      return user != nullptr;
                  },
                  [] {}, [] {}),
              0);
}

TEST_F(MultiContentTest, DeletingTheRootItemClearsItsSlot)
{
    TUserContent* user = UserContent_New(&fUserClass);
    ASSERT_NE(user, nullptr);
    const tova_pix first = Add(user, "http://u/1", TOVA_MIME_TEXT_PLAIN, "one");
    const tova_pix root = Add(user, "http://u/2", TOVA_MIME_TEXT_PLAIN, "two");
    TUserContent_SetRootItem(user, root);
    TMultiContent_DeleteItem(&user->fBase, root);
    // Otherwise the slot would go on naming a deleted item. Once it is empty, an open without URL
    // falls back to the first item, as the rest of the test shows.
    EXPECT_EQ(user->fRootItem, tova_pix_nil);
    EXPECT_EQ(TUserContent_ListLength(user), 1);
    TContent* content = nullptr;
    ASSERT_EQ(TUserContent_OpenContentX(user, nullptr, 0, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_EQ(content->fSpec, TMultiContent_ItemSpec(&user->fBase, first));
    TContent_Release(content);
    TUserContent_Close(user);
}

// ---- MIME multipart contents ----------------------------------------------------------------

const char kArchive[] =
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related; boundary=\"B\"; start=\"<root@x>\"\r\n\r\n"
    "--B\r\nContent-Type: text/html\r\nContent-ID: <root@x>\r\nContent-Location: http://w/page.html\r\n\r\n"
    "<img src=a.gif>\r\n"
    "--B\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-Location: a.gif\r\n"
    "Content-ID: <part1>\r\n\r\nR0lG\r\nODlh\r\n"
    "--B\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n"
    "Content-Location: http://w/n.txt\r\n\r\na=3Db\r\n"
    "--B--\r\n";

// Adds the multipart class on the same hub, tree and channel. The archive has three parts that
// differ in how they are found and coded: HTML with a Content-ID that `start` names as root, a
// base64 GIF with a relative location, and quoted-printable text with an absolute one.
class MIMEMultipartTest : public MultiContentTest {
protected:
    void SetUp() override
    {
        MultiContentTest::SetUp();
        TMIMEMultipartContentClass_Init(&fMIMEClass, &fHub, &fTree, &fChannel);
    }
    // The message's content, written so far up to `length` bytes.
    TContent* Message(int32_t length, bool done)
    {
        // The caller owns the returned content. With done false it stays open for writing, so a
        // test can append the rest of the archive later.
        TContent* content = nullptr;
        const TURLString url = URL("http://w/archive.mht");
        EXPECT_EQ(Content_CreateForWriting(&fHub, url, TOVA_MIME_MULTIPART_RELATED, -2, 0, &content), TOVA_E_OK);
        TFixedString_Delete(url);
        // A length of 0 gives a message of which nothing has arrived, not even its header.
        if (content && length > 0) {
            EXPECT_TRUE(TContent_AppendData(content, kArchive, length));
        }
        if (content && done)
            TContent_FinishWrite(content);
        return content;
    }
    // The result code goes out through the pointer, because the returned content is nil for each
    // kind of refusal. The request is only needed during the call and is cleared here.
    TContent* OpenIn(TMIMEMultipartContent* multi, const char* url, int32_t* out_result, uint32_t flags = 0)
    {
        TContentRequest request;
        Request(&request, url, flags);
        TContent* content = nullptr;
        *out_result = TMultiContent_OpenItemContent(&multi->fBase, &request, tova_pix_nil, &content);
        TContentRequest_Clear(&request);
        return content;
    }

    TMultiContentClass fMIMEClass;
};

TEST_F(MIMEMultipartTest, PartsAreFoundByLocationAndContentIDAndDecoded)
{
    // The size of the array less one leaves out the terminating zero, which is not part of the
    // message.
    TContent* source = Message(int32_t(sizeof kArchive - 1), true);
    TMIMEMultipartContent* multi = TMIMEMultipartContent_New(&fMIMEClass, source);
    ASSERT_NE(multi, nullptr);
    // The whole message is there and finished, so one call takes in all three parts.
    EXPECT_EQ(TMIMEMultipartContent_Progress(multi), int32_t(TOVA_MIMEMP_DONE));
    EXPECT_EQ(multi->fBase.fItemCount, 3);
    // `start` holds <root@x>; the angle brackets go and "cid:" comes in front, which makes it
    // comparable with the address of a part.
    EXPECT_EQ(Text(multi->fRootURI), "cid:root@x") << "from the message's start parameter";

    int32_t result = 0;
    TContent* image = OpenIn(multi, "http://w/a.gif", &result);
    ASSERT_EQ(result, TOVA_E_OK) << "its location resolved against the message's URL (the root is a cid:)";
    // The line break inside the base64 text is skipped: R0lG gives "GIF" and ODlh gives "89a".
    EXPECT_EQ(Body(image->fSpec), "GIF89a");
    EXPECT_EQ(TContent_ContentType(image), TOVA_MIME_IMAGE_GIF);
    EXPECT_TRUE(TContent_CheckDone(image));
    // The same part under its Content-ID <part1>. Both addresses lead to one load, not to two
    // copies.
    TContent* by_id = OpenIn(multi, "cid:part1", &result);
    ASSERT_EQ(result, TOVA_E_OK);
    EXPECT_EQ(by_id->fSpec, image->fSpec);
    TContent* text = OpenIn(multi, "http://w/n.txt", &result);
    ASSERT_EQ(result, TOVA_E_OK);
    // "=3D" is the coded '='. The line break before the next boundary belongs to the boundary, so
    // the body ends at "b".
    EXPECT_EQ(Body(text->fSpec), "a=b");
    TContent* root = nullptr;
    ASSERT_EQ(TMultiContent_OpenItemContent(&multi->fBase, nullptr, tova_pix_nil, &root), TOVA_E_OK);
    EXPECT_EQ(Body(root->fSpec), "<img src=a.gif>") << "without a request: the root part";
    // The message is complete, so an unknown address can't turn up any more and no pending load is
    // made for it.
    EXPECT_EQ(OpenIn(multi, "http://w/none", &result), nullptr);
    EXPECT_EQ(result, TOVA_E_NOTFOUND) << "the network then";
    EXPECT_EQ(OpenIn(multi, "http://w/a.gif", &result, TOVA_CONTENT_BY_LINK), nullptr);
    EXPECT_EQ(result, TOVA_E_NOTFOUND) << "a link navigation is not answered";
    for (TContent* c : {image, by_id, text, root})
        TContent_Release(c);
    // The multipart outlives the caller's reference to the message here; the test without `start`
    // releases the two in the other order.
    TContent_Release(source);
    TMultiContent_Release(&multi->fBase);
}

TEST_F(MIMEMultipartTest, PartsArriveOneByOneAndAPendingRequestIsAnsweredLater)
{
    const std::string archive = kArchive;
    // The second part's header has arrived and the first line of its body.
    const auto second = int32_t(archive.find("R0lG\r\n")) + 6;
    TContent* source = Message(second, false);
    TMIMEMultipartContent* multi = TMIMEMultipartContent_New(&fMIMEClass, source);
    ASSERT_NE(multi, nullptr);
    // The first part counts because the boundary after it has arrived. The second has a header and
    // a line, but no end yet, so it is not an item.
    EXPECT_EQ(TMIMEMultipartContent_Progress(multi), int32_t(TOVA_MIMEMP_WAITING));
    EXPECT_EQ(multi->fBase.fItemCount, 1) << "the first part is complete";
    int32_t result = 0;
    TContent* late = OpenIn(multi, "http://w/n.txt", &result);
    // Compare the finished message, where an unknown address is refused: here the part may still
    // come, so the request is accepted and waits.
    ASSERT_EQ(result, TOVA_E_OK) << "a pending load while the message loads";
    EXPECT_FALSE(TContent_CheckDone(late));
    EXPECT_EQ(multi->fBase.fPendingCount, 1);
    // Appends from the very byte at which the first piece stopped, so the parser sees one unbroken
    // message.
    ASSERT_TRUE(TContent_AppendData(source, kArchive + second, int32_t(sizeof kArchive - 1) - second));
    TContent_FinishWrite(source);
    EXPECT_EQ(TMIMEMultipartContent_Progress(multi), int32_t(TOVA_MIMEMP_DONE));
    EXPECT_EQ(multi->fBase.fItemCount, 3);
    EXPECT_TRUE(TContent_CheckDone(late)) << "the part took the pending load over";
    EXPECT_EQ(Body(late->fSpec), "a=b");
    // Three items and no pending load: the waiting one became the item of its part, and the
    // content opened early reads the result without being opened again.
    EXPECT_EQ(multi->fBase.fPendingCount, 0);
    TContent_Release(late);
    TContent_Release(source);
    TMultiContent_Release(&multi->fBase);
}

TEST_F(MIMEMultipartTest, WithoutStartTheFirstPartIsTheRootAndAMessageWithoutTypeFails)
{
    // The boundary is given without quotes this time, and there is no `start`, so the location of
    // the first part becomes the root's address.
    const std::string plain = "Content-Type: multipart/mixed; boundary=z\r\n\r\n--z\r\n"
                              "Content-Location: http://w/first\r\n\r\none\r\n--z--\r\n";
    TContent* source = nullptr;
    const TURLString url = URL("http://w/m");
    ASSERT_EQ(Content_CreateForWriting(&fHub, url, TOVA_MIME_MULTIPART_MIXED, -2, 0, &source), TOVA_E_OK);
    TFixedString_Delete(url);
    ASSERT_TRUE(TContent_AppendData(source, plain.data(), int32_t(plain.size())));
    TContent_FinishWrite(source);
    TMIMEMultipartContent* multi = TMIMEMultipartContent_New(&fMIMEClass, source);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(TMIMEMultipartContent_Progress(multi), int32_t(TOVA_MIMEMP_DONE));
    EXPECT_EQ(Text(multi->fRootURI), "http://w/first");
    TMultiContent_Release(&multi->fBase);
    TContent_Release(source);

    const TURLString bad_url = URL("http://w/bad");
    ASSERT_EQ(Content_CreateForWriting(&fHub, bad_url, TOVA_MIME_MULTIPART_MIXED, -2, 0, &source), TOVA_E_OK);
    TFixedString_Delete(bad_url);
    // A header with only a subject names no type and so no boundary. The 18 bytes are 10 for the
    // subject line, 4 for two line breaks and 4 for the body.
    ASSERT_TRUE(TContent_AppendData(source, "Subject: s\r\n\r\nbody", 18));
    TContent_FinishWrite(source);
    multi = TMIMEMultipartContent_New(&fMIMEClass, source);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(TMIMEMultipartContent_Progress(multi), int32_t(TOVA_MIMEMP_FAILED));
    int32_t result = 0;
    EXPECT_EQ(OpenIn(multi, "http://w/first", &result), nullptr);
    // After a failed parse an open reports a general error, neither "not found" nor a pending load
    // that nothing could ever answer.
    EXPECT_EQ(result, TOVA_E_GENERIC);
    TMultiContent_Release(&multi->fBase);
    TContent_Release(source);
}

TEST_F(MIMEMultipartTest, AReviverLoadsTheMessageAgainIntoANewMultipart)
{
    TContent* source = Message(int32_t(sizeof kArchive - 1), true);
    TMIMEMultipartContent* multi = TMIMEMultipartContent_New(&fMIMEClass, source);
    ASSERT_NE(multi, nullptr);
    TMultiContentReviver* reviver = nullptr;
    ASSERT_EQ(TMultiContent_MakeReviver(&multi->fBase, &reviver), TOVA_E_OK);
    TMultiContentReviver* again = nullptr;
    ASSERT_EQ(TMultiContent_MakeReviver(&multi->fBase, &again), TOVA_E_OK);
    // Two revivers made from the same multipart are different objects, yet they must compare as
    // equal.
    EXPECT_TRUE(reviver->fTable->fEqual(reviver, again));
    TMultiContentReviver_Release(again);

    fHTTP.fBody = kArchive;
    TMultiContent* revived = nullptr;
    ASSERT_EQ(reviver->fTable->fRevive(reviver, &revived), TOVA_E_OK);
    // The revived multipart starts with a new load, and its message arrives only while the hub
    // runs.
    RunHub();
    // Valid only as long as fBase is the first member of TMIMEMultipartContent, so that both have
    // the same address.
    auto* made = reinterpret_cast<TMIMEMultipartContent*>(revived);
    EXPECT_EQ(Text(TContent_URL(made->fSource)), "http://w/archive.mht");
    EXPECT_EQ(TMIMEMultipartContent_Progress(made), int32_t(TOVA_MIMEMP_DONE));
    EXPECT_EQ(revived->fItemCount, 3);
    TMultiContent_Release(revived);
    TMultiContentReviver_Release(reviver);

    // Makes the message itself look like an item of a multi-content. Such a source can't be loaded
    // again by its URL alone, and the reviver is refused.
    TContent_SetMultiContent(multi->fSource, &multi->fBase);
    EXPECT_EQ(TMultiContent_MakeReviver(&multi->fBase, &reviver), TOVA_E_INVAL) << "its source is an item itself";
    // Undone before the releases, or the source and the multipart would go on referring to each
    // other.
    TContent_SetMultiContent(multi->fSource, nullptr);
    TContent_Release(source);
    TMultiContent_Release(&multi->fBase);
}

TEST_F(MIMEMultipartTest, ABase64PartReachesItsWaitingLoadLineByLine)
{
    const std::string archive = kArchive;
    const auto first_line = int32_t(archive.find("R0lG\r\n")) + 7;  // the break and one byte after it
    TContent* source = Message(first_line, false);
    TMIMEMultipartContent* multi = TMIMEMultipartContent_New(&fMIMEClass, source);
    ASSERT_NE(multi, nullptr);
    int32_t result = 0;
    // Opened before the first explicit progress call, so that the content is already waiting when
    // the decoded data comes.
    TContent* image = OpenIn(multi, "http://w/a.gif", &result);
    ASSERT_EQ(result, TOVA_E_OK);
    EXPECT_EQ(TMIMEMultipartContent_Progress(multi), int32_t(TOVA_MIMEMP_WAITING));
    // The part has not ended, yet its first full line is passed on. The single character after the
    // break is no complete base64 group and is held back.
    EXPECT_EQ(Body(image->fSpec), "GIF") << "the first line decoded";
    EXPECT_FALSE(TContent_CheckDone(image));
    ASSERT_TRUE(TContent_AppendData(source, kArchive + first_line, int32_t(sizeof kArchive - 1) - first_line));
    TContent_FinishWrite(source);
    EXPECT_EQ(TMIMEMultipartContent_Progress(multi), int32_t(TOVA_MIMEMP_DONE));
    // Exactly "GIF89a": the end of the part must not add the first line a second time to what the
    // waiting load already has.
    EXPECT_EQ(Body(image->fSpec), "GIF89a") << "the whole part once it ended";
    EXPECT_TRUE(TContent_CheckDone(image));
    EXPECT_EQ(TContent_ContentType(image), TOVA_MIME_IMAGE_GIF);
    TContent_Release(image);
    TContent_Release(source);
    TMultiContent_Release(&multi->fBase);
}

TEST_F(MIMEMultipartTest, ARootAskedForBeforeItIsKnownIsServedThroughThePlaceholder)
{
    // Not one byte has arrived, so neither the `start` parameter nor a first part can tell which
    // one the root is.
    TContent* source = Message(0, false);
    TMIMEMultipartContent* multi = TMIMEMultipartContent_New(&fMIMEClass, source);
    ASSERT_NE(multi, nullptr);
    TContent* root = nullptr;
    // The open succeeds all the same and gives a content on the placeholder, which the caller can
    // hold while the message loads.
    ASSERT_EQ(TMultiContent_OpenItemContent(&multi->fBase, nullptr, tova_pix_nil, &root), TOVA_E_OK);
    EXPECT_EQ(root->fSpec->fCore->fMIMEType, TOVA_MIME_PLACEHOLDER);
    ASSERT_TRUE(TContent_AppendData(source, kArchive, int32_t(sizeof kArchive - 1)));
    TContent_FinishWrite(source);
    EXPECT_EQ(TMIMEMultipartContent_Progress(multi), int32_t(TOVA_MIMEMP_DONE));
    // After this run the very content that was opened on the placeholder reads as the root part,
    // with its cid: address, body and type; the caller doesn't have to open anything again.
    RunHub();
    EXPECT_TRUE(TContent_CheckDone(root));
    EXPECT_EQ(Text(TContent_URL(root)), "cid:root@x");
    EXPECT_EQ(Body(root->fSpec), "<img src=a.gif>");
    EXPECT_EQ(TContent_ContentType(root), TOVA_MIME_TEXT_HTML);
    TContent_Release(root);
    TContent_Release(source);
    TMultiContent_Release(&multi->fBase);
}

}  // namespace
