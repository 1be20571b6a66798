// Document tree: attribute chains, name matching and the id/class index.
#include <algorithm>
#include <string>
#include <vector>

#include "tova/libwww/netdoc/tests/tova_outline_fixture.h"
#include "tova/libwww/netdoc/tova_cdata.h"

namespace {

// Builds elements with attribute chains in an outline and checks how attributes are found and how
// id, name and class values are indexed. A builder gathers the attributes and hands over the first
// list of a chain, which is then given to the new element. Indexing is a separate call that enters
// the element under its values, in a table of exact spellings and in one that ignores case;
// unindexing takes it out again. The tests look up a value's list and walk it to see which
// elements it holds and in what order. Several run the same steps with allocations failing one
// after another, where whatever was half done must be undone.
class OutlineAttrTest : public OutlineFixture {
protected:
    // An element under `parent` with attributes given as name/value pairs.
    tova_pix WithAttrs(tova_pix parent, const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& attrs)
    {
        // The number of attributes is given up front. Each one is added with 7 whatever its name,
        // where other tests pass 1 for an id, 2 for a name and 4 for a class.
        TOutlineAttrBuilder builder;
        EXPECT_TRUE(TOutlineAttrBuilder_Begin(&builder, &outline, int32_t(attrs.size())));
        for (const auto& [n, v] : attrs)
            EXPECT_TRUE(TOutlineAttrBuilder_Add(&builder, &Name(n), v.data(), int32_t(v.size()), 0, 7));
        // End gives out the first list of the chain, and the new element takes it over.
        tova_pix first = tova_pix_nil;
        TOutlineAttrBuilder_End(&builder, &first);
        return Element(parent, name, first);
    }
    // The entry counts of an element's lists, first to last. The lists of a chain hang below one
    // another, each the first child of the one before, so following first children visits the
    // whole chain.
    std::vector<int32_t> ListCounts(tova_pix element)
    {
        std::vector<int32_t> counts;
        for (tova_pix l = TPageOutline_AttrListPix(&outline, element); l != tova_pix_nil;
             l = TTree_FirstChild(&outline.fTree, l)) {
            // Only the first eight bytes are copied, which is enough to reach the count.
            TOutlineAttrList head;
            TVarBag_CopyOut(&outline.fTree.fBag, l, 0, 8, &head);
            counts.push_back(head.fCount);
        }
        return counts;
    }
    // The elements under a value, in the order the index gives them. The defaults ask for no
    // particular relation to a reference element.
    std::vector<tova_pix> Walk(tova_pix list, bool exact, int32_t relations = -1, tova_pix reference = 0)
    {
        std::vector<tova_pix> out;
        // `use` is the position in the list: nil starts the walk, each result is passed back in to
        // get the next, and nil again ends it.
        tova_pix use = tova_pix_nil, element = tova_pix_nil;
        while ((use = TPageOutline_NextIdClassElement(&outline, list, exact, use, reference, relations, 7, 0,
                                                      &element)) != tova_pix_nil)
            out.push_back(element);
        return out;
    }
    // How many uses a value's list counts, or -1 when there is no list, so that a missing value
    // cannot pass for one with no uses.
    int32_t Uses(tova_pix list)
    {
        int32_t uses = -1;
        if (list != tova_pix_nil)
            TVarBag_CopyOut(&outline.fTree.fBag, list, 8, 4, &uses);  // after the link and the key
        return uses;
    }
    // Nil when the table has no such value. Whether case matters depends on the table passed in.
    tova_pix Find(TOutlineHashTable& table, const std::string& key)
    {
        return TPageOutline_FindIdClassList(&outline, &table, key.data(), int32_t(key.size()));
    }
    // The lists of the values prefix0 to prefix<count - 1> the table finds, in pix order.
    static std::vector<tova_pix> Found(TPageOutline& o, TOutlineHashTable& table, const std::string& prefix, int count)
    {
        // Values that are not found are left out, so the result can be shorter than `count`.
        // Sorting makes it comparable with Chained, which collects in bucket order.
        std::vector<tova_pix> found;
        for (int i = 0; i < count; ++i) {
            const std::string v = prefix + std::to_string(i);
            if (const tova_pix list = TPageOutline_FindIdClassList(&o, &table, v.data(), int32_t(v.size())))
                found.push_back(list);
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // The lists the table's buckets hold, in pix order.
    static std::vector<tova_pix> Chained(TPageOutline& o, const TOutlineHashTable& table)
    {
        // Reads the buckets directly, without hashing. If this matches what Found gets through
        // lookups, no list sits in a bucket where its value would not be looked for.
        std::vector<tova_pix> chained;
        // Once the table has grown, its lists are in the larger array and its own buckets no
        // longer count.
        const THashEntry* buckets = table.fGrown ? table.fGrown : table.fBuckets;
        const int32_t count = table.fGrown ? table.fGrownCount : TOVA_OUTLINE_HASH_BUCKETS;
        for (int32_t b = 0; b < count; ++b)
            for (THashEntry at = buckets[b]; at != 0 && chained.size() < 100000;) {
                // The link is the first field of a list and is copied over `at` itself, so the
                // handle is saved first. The size limit in the loop ends the walk should a chain
                // ever run in a circle.
                chained.push_back(tova_pix(at));
                TVarBag_CopyOut(&o.fTree.fBag, tova_pix(at), 0, sizeof(at), &at);  // the list's link
            }
        std::sort(chained.begin(), chained.end());
        return chained;
    }
};

TEST_F(OutlineAttrTest, ChainsHoldTwentyFourEntriesPerList)
{
    // Thirty attributes fill one list of 24 and leave 6 for a second.
    std::vector<std::pair<std::string, std::string>> attrs;
    for (int i = 0; i < 30; ++i)
        attrs.emplace_back("a" + std::to_string(i), "v" + std::to_string(i));
    const tova_pix e = WithAttrs(root, "div", attrs);
    EXPECT_EQ(ListCounts(e), (std::vector<int32_t>{24, 6}));
    EXPECT_EQ(TPageOutline_AttributeCount(&outline, e), 30);
    int32_t off = -1, len = -1;
    ASSERT_TRUE(TPageOutline_GetAttribute(&outline, e, "A29", 3, -1, &off, &len));  // names compare without case
    EXPECT_EQ(Range(off, len), "v29");
    EXPECT_FALSE(TPageOutline_GetAttribute(&outline, e, nullptr, 29, 0, &off, &len));  // string names have no token

    struct Case {
        const char* name;
        int32_t before;
        std::vector<int32_t> after;
    };
    // Twenty-four attributes fill the only list, so one more opens a second, {24, 1}. Three leave
    // room, and the fourth joins them, {4}.
    for (const Case& c : std::vector<Case>{{"full last list", 24, {24, 1}}, {"room left", 3, {4}}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> some(attrs.begin(), attrs.begin() + c.before);
        const tova_pix el = WithAttrs(root, "p", some);
        // Both elements have a single list, so their first list is also the last one, where the
        // new attribute goes.
        tova_pix last = TPageOutline_AttrListPix(&outline, el);
        ASSERT_TRUE(TPageOutline_AddAttribute(&outline, el, last, nullptr, 0, nullptr, 0, &Name("extra"), "x", 1, 0));
        EXPECT_EQ(ListCounts(el), c.after);
        ASSERT_TRUE(TPageOutline_GetAttribute(&outline, el, "extra", 5, -1, &off, &len));
        EXPECT_EQ(Range(off, len), "x");
        // An old attribute is read again to show that making room kept the earlier entries and
        // their values.
        ASSERT_TRUE(TPageOutline_GetAttribute(&outline, el, "a0", 2, -1, &off, &len));
        EXPECT_EQ(Range(off, len), "v0");
    }
}

TEST_F(OutlineAttrTest, IteratorVisitsEveryListInOrder)
{
    // Twenty-six is two more than a list holds, so the last values arrive only if the iterator
    // crosses into the second list.
    std::vector<std::pair<std::string, std::string>> attrs;
    for (int i = 0; i < 26; ++i)
        attrs.emplace_back("n" + std::to_string(i), std::to_string(i));
    const tova_pix e = WithAttrs(root, "div", attrs);
    TOutlineAttrIter iter;
    // Begin and End enclose the walk. Values are copied into strings while it is open, and by
    // length, without relying on a terminating zero.
    ASSERT_TRUE(TOutlineAttrIter_Begin(&iter, &outline, TPageOutline_AttrListPix(&outline, e)));
    std::vector<std::string> values;
    TOutlineAttr* entry = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    while (TOutlineAttrIter_Next(&iter, &entry, &value, &length))
        values.emplace_back(value, size_t(length));
    TOutlineAttrIter_End(&iter);
    ASSERT_EQ(values.size(), 26u);
    EXPECT_EQ(values[25], "25");
}

TEST_F(OutlineAttrTest, CaseVariantIdsShareAGroup)
{
    const tova_pix first = WithAttrs(root, "div", {{"id", "Top"}});
    const tova_pix second = WithAttrs(root, "div", {{"id", "top"}});
    // The later element is indexed first, so the order in the group can be told from document
    // order.
    ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, second, 7));
    ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, first, 7));
    ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, first, 7));  // twice adds nothing

    const tova_pix exact = Find(outline.fIdTable, "Top");
    ASSERT_NE(exact, tova_pix_nil);
    EXPECT_EQ(Walk(exact, true), (std::vector<tova_pix>{first}));
    EXPECT_EQ(Find(outline.fIdTable, "TOP"), tova_pix_nil);
    // The exact table has no "TOP", but the one without case finds the group that "top" and "Top"
    // share, whatever spelling is asked for.
    const tova_pix group = Find(outline.fIdTableNoCase, "TOP");
    ASSERT_NE(group, tova_pix_nil);
    EXPECT_EQ(Walk(group, false), (std::vector<tova_pix>{second, first}));  // the value made first, then the other

    // Taking out "top" ends its exact list, since no other element uses that spelling. The group
    // is expected to be gone once "Top" is out as well.
    ASSERT_TRUE(TPageOutline_UnindexIdClass(&outline, nullptr, second, 7));
    EXPECT_EQ(Find(outline.fIdTable, "top"), tova_pix_nil);
    ASSERT_TRUE(TPageOutline_UnindexIdClass(&outline, nullptr, first, 7));
    EXPECT_EQ(Find(outline.fIdTableNoCase, "top"), tova_pix_nil);
}

// Hundreds of values, past the index's own 89 buckets and through the grown
// ones doubling: a new value is told apart from the ones its bucket holds,
// every list stays in the bucket of its hash, and buckets are emptied and
// filled again.
TEST_F(OutlineAttrTest, ManyValuesAreFoundAgainAfterTheirBucketsEmpty)
{
    // Three elements per number, two spelled "v" and one "V", give 800 exact values but only 400
    // groups without case.
    constexpr int kValues = 400;
    std::vector<tova_pix> lower, upper, again;
    for (int i = 0; i < kValues; ++i) {
        lower.push_back(WithAttrs(root, "div", {{"id", "v" + std::to_string(i)}}));
        upper.push_back(WithAttrs(root, "div", {{"id", "V" + std::to_string(i)}}));
        again.push_back(WithAttrs(root, "div", {{"id", "v" + std::to_string(i)}}));
    }
    // The second round fills tables that the first has emptied, so nothing left behind by a
    // removal may get in the way.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < kValues; ++i) {
            ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, lower[i], 7));
            ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, upper[i], 7));
            ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, again[i], 7));
        }
        for (int i = 0; i < kValues; ++i) {
            const std::string v = "v" + std::to_string(i);
            const tova_pix exact = Find(outline.fIdTable, v);
            ASSERT_NE(exact, tova_pix_nil) << v;
            // The two elements with the same spelling share one exact list, in document order,
            // although an element with the other spelling stands between them.
            EXPECT_EQ(Walk(exact, true), (std::vector<tova_pix>{lower[i], again[i]})) << v;
            const tova_pix group = Find(outline.fIdTableNoCase, v);
            ASSERT_NE(group, tova_pix_nil) << v;
            EXPECT_EQ(Walk(group, false), (std::vector<tova_pix>{lower[i], again[i], upper[i]})) << v;  // value by value
        }
        // "v400" is one past the last value made, so a lookup among full buckets must still be
        // able to miss.
        EXPECT_EQ(Find(outline.fIdTable, "v" + std::to_string(kValues)), tova_pix_nil);
        std::vector<tova_pix> exact = Found(outline, outline.fIdTable, "v", kValues),
                              upper_case = Found(outline, outline.fIdTable, "V", kValues);
        // The exact table holds both spellings, so the two sorted results are joined and have to
        // be sorted again before comparing.
        exact.insert(exact.end(), upper_case.begin(), upper_case.end());
        std::sort(exact.begin(), exact.end());
        EXPECT_EQ(Chained(outline, outline.fIdTable), exact);
        // One list per group is expected here, so finding the "v" spellings accounts for all that
        // the buckets hold.
        EXPECT_EQ(Chained(outline, outline.fIdTableNoCase), Found(outline, outline.fIdTableNoCase, "v", kValues));
        for (int i = 0; i < kValues; ++i) {
            ASSERT_TRUE(TPageOutline_UnindexIdClass(&outline, nullptr, lower[i], 7));
            ASSERT_TRUE(TPageOutline_UnindexIdClass(&outline, nullptr, upper[i], 7));
            ASSERT_TRUE(TPageOutline_UnindexIdClass(&outline, nullptr, again[i], 7));
        }
        for (int i = 0; i < kValues; ++i)
            ASSERT_EQ(Find(outline.fIdTableNoCase, "v" + std::to_string(i)), tova_pix_nil);
    }
}

// Fewer values than the index's own buckets still share some of them: a
// value taken out of a shared bucket leaves the others found.
TEST_F(OutlineAttrTest, ValuesLeftInASharedBucketAreFoundAfterAnotherGoes)
{
    // Sixty stays below the 89 buckets, so this exercises sharing within the table's own buckets.
    constexpr int kValues = 60;
    std::vector<tova_pix> elements;
    for (int i = 0; i < kValues; ++i) {
        elements.push_back(WithAttrs(root, "div", {{"id", "w" + std::to_string(i)}}));
        ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, elements.back(), 7));
    }
    // Takes out the even values and leaves the odd ones, which must still be found in both tables.
    for (int i = 0; i < kValues; i += 2)
        ASSERT_TRUE(TPageOutline_UnindexIdClass(&outline, nullptr, elements[size_t(i)], 7));
    for (int i = 0; i < kValues; ++i) {
        const std::string v = "w" + std::to_string(i);
        EXPECT_EQ(Find(outline.fIdTable, v) != tova_pix_nil, i % 2 == 1) << v;
        EXPECT_EQ(Find(outline.fIdTableNoCase, "W" + std::to_string(i)) != tova_pix_nil, i % 2 == 1) << v;
    }
}

// More values than the index's own buckets take buckets of their own; when
// any allocation on the way fails (the buckets' included) every value the
// index took is found, and no value it refused.
TEST_F(OutlineAttrTest, ValuesPastTheOwnBucketsAreFoundWhateverAllocationFails)
{
    // More than the 89 buckets, so allocating the larger array is among the steps that can fail.
    constexpr int kValues = 120;
    // The function is run over and over as allocations fail, on the outline passed to it and not
    // on the fixture's own. Its result says whether every step succeeded.
    ExpectEveryFailedAllocationTidied([&](TPageOutline& o, tova_pix r) {
        std::vector<tova_pix> elements;
        std::vector<bool> indexed;
        bool all = true;
        for (int i = 0; i < kValues; ++i) {
            const std::string v = "v" + std::to_string(i);
            TOutlineAttrBuilder builder;
            // The steps stop at the first failure, but End is called regardless to close the
            // builder. Null in place of a result means that no chain is wanted.
            bool ok = TOutlineAttrBuilder_Begin(&builder, &o, 1) &&
                      TOutlineAttrBuilder_Add(&builder, &Name("id"), v.data(), int32_t(v.size()), 0, 1);
            tova_pix attrs = tova_pix_nil;
            TOutlineAttrBuilder_End(&builder, ok ? &attrs : nullptr);
            const tova_pix e = ok ? TPageOutline_AddElement(&o, r, &Name("div"), attrs, 0) : tova_pix_nil;
            // A chain belongs to the caller until an element has taken it, so it must be deleted
            // here when the element could not be made.
            if (ok && e == tova_pix_nil)
                TPageOutline_DeleteAttrLists(&o, attrs);
            // A refused value does not end the loop: later values are still indexed, into a table
            // whose growth may just have failed.
            ok = e != tova_pix_nil && TPageOutline_IndexIdClass(&o, nullptr, e, 7);
            elements.push_back(e);
            indexed.push_back(ok);
            all = all && ok;
        }
        for (int i = 0; i < kValues; ++i) {
            const std::string v = "v" + std::to_string(i), upper = "V" + std::to_string(i);
            const tova_pix exact = TPageOutline_FindIdClassList(&o, &o.fIdTable, v.data(), int32_t(v.size()));
            const tova_pix group =
                TPageOutline_FindIdClassList(&o, &o.fIdTableNoCase, upper.data(), int32_t(upper.size()));
            // Both tables must agree with the recorded result. A value entered in one but not in
            // the other would show up here.
            EXPECT_EQ(exact != tova_pix_nil, bool(indexed[size_t(i)])) << v;
            EXPECT_EQ(group != tova_pix_nil, bool(indexed[size_t(i)])) << v;
        }
        EXPECT_EQ(Chained(o, o.fIdTable), Found(o, o.fIdTable, "v", kValues));
        // Takes out the even values that went in. After that exactly the odd ones that were
        // accepted may be found, even in a table left small by a failed allocation.
        for (int i = 0; i < kValues; i += 2)
            if (indexed[size_t(i)])
                TPageOutline_UnindexIdClass(&o, nullptr, elements[size_t(i)], 7);
        for (int i = 0; i < kValues; ++i) {
            const std::string v = "v" + std::to_string(i);
            EXPECT_EQ(TPageOutline_FindIdClassList(&o, &o.fIdTable, v.data(), int32_t(v.size())) != tova_pix_nil,
                      i % 2 == 1 && indexed[size_t(i)])
                << v;
        }
        return all;
    });
}

TEST_F(OutlineAttrTest, ClassNamesAreIndexedOncePerElement)
{
    // Spaces and a tab separate the names, and "a" occurs twice. It must still count once for this
    // element, which makes two uses of "a" together with the next element and one of "b".
    const tova_pix e = WithAttrs(root, "p", {{"class", " a b\ta "}});
    const tova_pix later = WithAttrs(root, "p", {{"class", "a"}});
    // Indexed ahead of the element that precedes it, so the walk below shows that a list follows
    // the document and not the order of the calls.
    ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, later, 4));
    ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, e, 4));
    EXPECT_EQ(Uses(Find(outline.fClassTable, "a")), 2);
    EXPECT_EQ(Uses(Find(outline.fClassTable, "b")), 1);
    EXPECT_EQ(Walk(Find(outline.fClassTable, "a"), true), (std::vector<tova_pix>{e, later}));  // document order

    // A name with no users left loses its list, while "a" stays for the other element.
    ASSERT_TRUE(TPageOutline_UnindexIdClass(&outline, nullptr, e, 4));
    EXPECT_EQ(Find(outline.fClassTable, "b"), tova_pix_nil);
    EXPECT_EQ(Walk(Find(outline.fClassTable, "a"), true), (std::vector<tova_pix>{later}));
}

TEST_F(OutlineAttrTest, IndexValuesPassThroughTheFormatter)
{
    TCDataFormatterClass cls;
    CDataFormatterClass_Initialize(&cls, nullptr);
    // fIndexed is the key under which the value should be found.
    struct Row {
        const char* fName;
        bool fFormatter;
        uint32_t fValueFlags;  // the attribute-value context's flags
        const char* fIndexed;
    };
    // The value has a space, two newlines and a space between its letters. Turning newlines into
    // spaces and folding them gives "a b". With TOVA_CDATA_RESOLVE added, the same two flags leave
    // the key as it was written.
    const Row rows[] = {
        {"NoFormatterKeepsTheText", false, 0, "a \n\n b"},
        {"FoldingFormatter", true, TOVA_CDATA_NEWLINE_TO_SPACE | TOVA_CDATA_FOLD_SPACE, "a b"},
        {"StrictFormatterKeepsTheText", true,
         TOVA_CDATA_RESOLVE | TOVA_CDATA_NEWLINE_TO_SPACE | TOVA_CDATA_FOLD_SPACE, "a \n\n b"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        TCDataFormatter formatter;
        TCDataFormatter_Init(&formatter, &cls, nullptr);
        // Set after the init call, on this formatter alone, so the rows do not affect one another.
        formatter.fFlags[3] = r.fValueFlags;
        TCDataFormatter* used = r.fFormatter ? &formatter : nullptr;
        const tova_pix e = WithAttrs(root, "div", {{"id", "a \n\n b"}});
        ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, used, e, 7));
        // The lookup takes no formatter, so its key has to be the text as it comes out of
        // formatting.
        const tova_pix value = Find(outline.fIdTable, r.fIndexed);
        ASSERT_NE(value, tova_pix_nil);
        EXPECT_EQ(Walk(value, true), (std::vector<tova_pix>{e}));
        // Unindexing gets the same formatter as indexing, so that the element's text leads to the
        // same key again.
        ASSERT_TRUE(TPageOutline_UnindexIdClass(&outline, used, e, 7));
        EXPECT_EQ(Find(outline.fIdTable, r.fIndexed), tova_pix_nil);
    }
}

TEST_F(OutlineAttrTest, RelationFlagsNarrowTheWalk)
{
    // The root holds `outer` and `aside`; `inner` is in `outer` and `leaf` in `inner`. All four
    // share one name value, which is indexed in the id table.
    const tova_pix outer = WithAttrs(root, "div", {{"name", "n"}});
    const tova_pix inner = WithAttrs(outer, "div", {{"name", "n"}});
    const tova_pix leaf = WithAttrs(inner, "span", {{"name", "n"}});
    const tova_pix aside = WithAttrs(root, "div", {{"name", "n"}});
    for (tova_pix e : {outer, inner, leaf, aside})
        ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, e, 7));
    const tova_pix value = Find(outline.fIdTable, "n");
    struct Case {
        const char* name;
        int32_t relations;
        tova_pix reference;
        std::vector<tova_pix> found;
    };
    // The flag says what the elements found are to the reference. With 4 and `leaf`, the walk
    // gives its ancestors `outer` and `inner`. With 2 and `aside` it gives just `outer`, because
    // the two elements nested in it are no siblings of `aside`. A value of -1 narrows nothing and
    // needs no reference.
    const std::vector<Case> cases = {
        {"ancestors", 4, leaf, {outer, inner}},
        {"descendants", 8, outer, {inner, leaf}},
        {"self", 1, inner, {inner}},
        {"preceding siblings", 2, aside, {outer}},
        {"any", -1, tova_pix_nil, {outer, inner, leaf, aside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Walk(value, true, c.relations, c.reference), c.found);
    }
}

TEST_F(OutlineAttrTest, MergingKeepsTheFirstValue)
{
    const tova_pix body = WithAttrs(root, "body", {{"class", "one"}});
    TOutlineAttrBuilder builder;
    ASSERT_TRUE(TOutlineAttrBuilder_Begin(&builder, &outline, 2));
    // The body already has a class, so this one must lose to it; the id is new and must be taken.
    ASSERT_TRUE(TOutlineAttrBuilder_Add(&builder, &Name("class"), "two", 3, 0, 4));
    ASSERT_TRUE(TOutlineAttrBuilder_Add(&builder, &Name("id"), "b", 1, 0, 1));
    tova_pix chain = tova_pix_nil;
    TOutlineAttrBuilder_End(&builder, &chain);
    // The chain is handed over here, and the test neither uses nor deletes it afterwards.
    EXPECT_TRUE(TPageOutline_MergeAttributes(&outline, body, chain));
    int32_t off = -1, len = -1;
    ASSERT_TRUE(TPageOutline_GetAttribute(&outline, body, "class", 5, -1, &off, &len));
    EXPECT_EQ(Range(off, len), "one");
    ASSERT_TRUE(TPageOutline_GetAttribute(&outline, body, "id", 2, -1, &off, &len));
    EXPECT_EQ(Range(off, len), "b");
    // Two and not three: the second class was dropped rather than kept beside the first.
    EXPECT_EQ(TPageOutline_AttributeCount(&outline, body), 2);
}

TEST_F(OutlineAttrTest, LookupsByTextNamespaceAndCategory)
{
    TOutlineAttrBuilder builder;
    // The two href attributes differ only in their namespace. The positions 0 to 3 in this order
    // are the indexes expected below.
    ASSERT_TRUE(TOutlineAttrBuilder_Begin(&builder, &outline, 4));
    ASSERT_TRUE(TOutlineAttrBuilder_Add(&builder, &Name("Title"), "t", 1, 0, 0));
    ASSERT_TRUE(TOutlineAttrBuilder_AddNS(&builder, &Name("href"), "urn:xl", 6, "xl", 2, "u", 1, 0));
    ASSERT_TRUE(TOutlineAttrBuilder_Add(&builder, &Name("href"), "plain", 5, 0, 0));
    ASSERT_TRUE(TOutlineAttrBuilder_Add(&builder, &Name("class"), "c", 1, 0, 4));
    tova_pix attrs = tova_pix_nil;
    TOutlineAttrBuilder_End(&builder, &attrs);
    const tova_pix e = Element(root, "a", attrs);
    // An "a" nested in the first one with a "b" between them, for the searches up and down the
    // tree.
    const tova_pix inner = Element(Element(e, "b"), "a");

    int32_t off = -1, len = -1;
    tova_pix list = tova_pix_nil;
    // Names compare without case, and the result is the position in the chain.
    EXPECT_EQ(TPageOutline_FindAttrByText(&outline, attrs, "TITLE", 5, &off, &len, &list), 0);
    struct NSCase {
        std::string uri;
        int32_t index;
        std::string value;
    };
    // An empty namespace finds the href that was added without one. Namespace text is compared
    // with case, so "urn:XL" finds nothing and gives -1.
    for (const NSCase& c : std::vector<NSCase>{{"urn:xl", 1, "u"}, {"", 2, "plain"}, {"urn:XL", -1, ""}}) {
        SCOPED_TRACE(c.uri);
        off = len = -1;
        EXPECT_EQ(TPageOutline_FindAttrNS(&outline, attrs, c.uri.data(), int32_t(c.uri.size()), "href", 4, &off, &len,
                                          &list),
                  c.index);
        if (c.index >= 0) {
            EXPECT_EQ(Range(off, len), c.value);
        }
    }

    tova_pix at = tova_pix_nil;
    int32_t index = -1, extra = -1;
    uint32_t category = 0;
    // `at` and `index` hold the position between calls. The first call stops at the class, index
    // 3, and the second goes on from there and finds no more.
    ASSERT_TRUE(TPageOutline_ElementNextAttrOfCategory(&outline, e, 4, &at, &index, &off, &len, &extra, &category));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(TPageOutline_ElementNextAttrOfCategory(&outline, e, 4, &at, &index, &off, &len, &extra, &category));
    // A nil list starts the search again, this time for a category that none of the four
    // attributes was given.
    at = tova_pix_nil;
    EXPECT_FALSE(TPageOutline_ElementNextAttrOfCategory(&outline, e, 1, &at, &index, &off, &len, &extra, &category));

    tova_pix found = tova_pix_nil;
    // With true the search climbs, and with false it goes down through the descendants. The
    // starting element does not count as a match: from `inner`, going up gives `e`, and going down
    // gives nothing.
    ASSERT_TRUE(TPageOutline_FindAncestorElement(&outline, inner, "A", 1, -1, &found, tova_true));
    EXPECT_EQ(found, e);
    ASSERT_TRUE(TPageOutline_FindAncestorElement(&outline, e, "a", 1, -1, &found, tova_false));
    EXPECT_EQ(found, inner);
    EXPECT_FALSE(TPageOutline_FindAncestorElement(&outline, inner, "a", 1, -1, &found, tova_false));

    TString text = TPageOutline_AttributesText(&outline, attrs);
    ASSERT_TRUE(text);
    // Each attribute is followed by a space, the last one too, and the namespaced href appears
    // without its prefix.
    EXPECT_EQ(StringOf(text), "Title = \"t\" href = \"u\" href = \"plain\" class = \"c\" ");
    // The text belongs to the caller, who frees it.
    tova_std_vhandle_free(text);
}

TEST_F(OutlineAttrTest, EveryFailedAllocationLeavesNothingBehind)
{
    for (const char* n : {"id", "class", "name", "div"})
        Name(n);  // names made outside: the life must give back all it takes
    // Values pass through a formatter, which takes a buffer of its own.
    TCDataFormatterClass cls;
    CDataFormatterClass_Initialize(&cls, nullptr);
    TCDataFormatter formatter;
    TCDataFormatter_Init(&formatter, &cls, nullptr);
    // Chosen before the runs begin, so indexing and unindexing work with the same rules in all of
    // them.
    formatter.fFlags[3] = TOVA_CDATA_NEWLINE_TO_SPACE | TOVA_CDATA_FOLD_SPACE;
    ExpectEveryFailedAllocationTidied([&](TPageOutline& o, tova_pix r) {
        TOutlineAttrBuilder builder;
        bool ok = TOutlineAttrBuilder_Begin(&builder, &o, 3);
        ok = ok && TOutlineAttrBuilder_Add(&builder, &Name("id"), "x", 1, 0, 1);
        // Three names in one value, so an allocation can fail when some of them are already in the
        // index and the rest are not.
        ok = ok && TOutlineAttrBuilder_Add(&builder, &Name("class"), "p q r", 5, 0, 4);
        ok = ok && TOutlineAttrBuilder_Add(&builder, &Name("name"), "N", 1, 0, 2);
        tova_pix attrs = tova_pix_nil;
        // Called even after a failure, to close the builder; null then discards what was gathered.
        TOutlineAttrBuilder_End(&builder, ok ? &attrs : nullptr);
        const tova_pix e = ok ? TPageOutline_AddElement(&o, r, &Name("div"), attrs, 0) : tova_pix_nil;
        if (ok && e == tova_pix_nil) {
            // No element took the chain, so it is still this function's to delete.
            TPageOutline_DeleteAttrLists(&o, attrs);
            ok = false;
        }
        if (ok && !TPageOutline_IndexIdClass(&o, &formatter, e, 7)) {
            // A failed index takes out what it put in.
            EXPECT_EQ(TPageOutline_FindIdClassList(&o, &o.fClassTableNoCase, "p", 1), tova_pix_nil);
            EXPECT_EQ(TPageOutline_FindIdClassList(&o, &o.fIdTable, "x", 1), tova_pix_nil);
            ok = false;
        }
        // The middle name of the three is looked up to show that the value was split.
        ok = ok && TPageOutline_FindIdClassList(&o, &o.fClassTable, "q", 1) != tova_pix_nil;
        if (ok)
            TPageOutline_UnindexIdClass(&o, &formatter, e, 7);
        ok = ok && TPageOutline_FindIdClassList(&o, &o.fClassTable, "q", 1) == tova_pix_nil;
        // False tells the helper that this run met the failure, and true that all steps went
        // through.
        return ok;
    });
}

}  // namespace

// A list emptied from its last item, as scripts do and a rewind does: each
// use is found at the end of its value's list, so a removal costs the same
// however many elements share the value (the tank's lock is taken once per
// item read).
TEST_F(OutlineAttrTest, UsesAreTakenOutFromTheEndWithoutWalkingTheList)
{
    // All the elements share one class and one id, so each of those lists grows to a thousand
    // uses.
    constexpr int kElements = 1000;
    std::vector<tova_pix> els;
    for (int i = 0; i < kElements; ++i) {
        els.push_back(WithAttrs(root, "li", {{"class", "c"}, {"id", "x"}}));
        ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, els.back(), 7));
    }
    // One from the middle and from each end: every use is found, the rest stay in order.
    for (const int i : {kElements / 2, kElements / 2 + 1, 0, kElements - 1}) {
        ASSERT_TRUE(TPageOutline_UnindexIdClass(&outline, nullptr, els[i], 7));
        // The expected walk is every element except the removed one, in document order.
        std::vector<tova_pix> rest = els;
        rest.erase(rest.begin() + i);
        EXPECT_EQ(Walk(Find(outline.fClassTable, "c"), true), rest) << i;
        EXPECT_EQ(Uses(Find(outline.fClassTableNoCase, "c")), kElements - 1) << i;
        // Putting the element back must restore its place in the document and not append it, which
        // the full comparison after the loop confirms.
        ASSERT_TRUE(TPageOutline_IndexIdClass(&outline, nullptr, els[i], 7));
    }
    EXPECT_EQ(Walk(Find(outline.fClassTable, "c"), true), els);
    EXPECT_EQ(Uses(Find(outline.fIdTable, "x")), kElements);
    // The most lock entries that a single removal needed.
    uint64_t most = 0;
    for (int i = kElements - 1; i >= 0; --i) {
        // The count is read just before and after the call, so only the removal itself is
        // measured.
        const uint64_t before = TovaMemoryMutexEntries();
        ASSERT_TRUE(TPageOutline_UnindexIdClass(&outline, nullptr, els[i], 7));
        most = std::max(most, TovaMemoryMutexEntries() - before);
    }
    // The last removal takes the lists away too, not merely their uses.
    EXPECT_EQ(Find(outline.fClassTableNoCase, "c"), tova_pix_nil);
    EXPECT_EQ(Find(outline.fIdTableNoCase, "x"), tova_pix_nil);
    // The limit is 250 entries. Walking a thousand uses from the front to reach the last one would
    // go far beyond it.
    EXPECT_LT(most, uint64_t(kElements / 4));
}
