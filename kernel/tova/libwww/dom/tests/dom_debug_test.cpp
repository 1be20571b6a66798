// What scripts and the bindings print for the developer: debugPrint and the
// listing of a binding's entries.
#include <cstdio>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libwww/dom/tova_dom_debug.h"

namespace {

// Runs scripts in an opened page and checks the text they leave in two places: the debug text
// debugPrint writes, read with TovaDebugText, and the text a print routine hooked into the binding
// class collects, read with Printed. A test of the second kind installs DOMTestPrint, clears
// gDOMPrinted, then acts, so that what it searches holds nothing from the page's loading. The dump
// tests then read the table's listing back and compare its bucket lines with the binding's own
// entry count. The hooks live on the class, not on a page, so teardown takes them out again.
std::string Printed() { return DOMPrintedText(); }

class DOMDebugTest : public DOMScriptPageTest {
protected:
    TDOMBindClass* Klass() { return &fBrowser.fScriptEngineClass.fBind; }
    void TearDown() override
    {
        // The hooks go before the base class tears the page down, so that its teardown no longer
        // prints through DOMTestPrint.
        TDOMBindClass_InstallDebugHooks(Klass(), nullptr, nullptr);
        DOMScriptPageTest::TearDown();
    }
};

TEST_F(DOMDebugTest, DebugPrintPrintsItsArgumentsAsOneText)
{
    Open("http://a.example/d.html", "<p id=p>p</p>");
    // Cleared after the page is open, so the searches below can match only what this test's
    // scripts print.
    TovaClearDebugText();
    EXPECT_EQ(Run("typeof document.debugPrint('a', 1, true, null)"), "undefined");
    // Without arguments the line is still printed, as the prefix and a line end. The closing 0
    // gives the script a completion value to compare.
    EXPECT_EQ(Run("document.getElementById('p').debugPrint(); window.debugPrint('w'); 0"), "0");
    // The arguments are joined with nothing between them: 'a', 1, true and null come out as
    // a1truenull.
    EXPECT_NE(TovaDebugText().find("JavaScript a1truenull\n"), std::string::npos) << TovaDebugText();
    EXPECT_NE(TovaDebugText().find("JavaScript \n"), std::string::npos) << TovaDebugText();
    EXPECT_NE(TovaDebugText().find("JavaScript w\n"), std::string::npos) << TovaDebugText();
    // One function for the binding, however it is reached.
    EXPECT_EQ(Run("document.debugPrint === document.body.debugPrint && window.debugPrint === document.debugPrint"),
              "true");
    EXPECT_EQ(Run("'debugPrint' in document"), "true");
}

TEST_F(DOMDebugTest, AControlAttributeSaysItsFamilyWhenTraced)
{
    Open("http://a.example/d.html", "<form><input id=t></form>");
    TDOMBindClass_InstallDebugHooks(Klass(), DOMTestPrint, nullptr);
    gDOMPrinted.clear();
    // One write and one read, so the trace must name the family for both directions; forms.length
    // is also the completion value, 1 for the one form.
    EXPECT_EQ(Run("document.getElementById('t').value = 'x'; document.forms.length"), "1");
    EXPECT_NE(Printed().find("HTMLInputElement.value, DOMBind::attribute DOM1_RWAttr_DOMString_long_value\r\n"),
              std::string::npos)
        << Printed();
    EXPECT_NE(Printed().find("HTMLCollection.length, DOMBind::attribute DOM1_ROAttr_long_unsignedlong\r\n"),
              std::string::npos)
        << Printed();
}

TEST_F(DOMDebugTest, TheDumpListsTheEntriesAndHowTheBucketsAreFilled)
{
    // A zeroed binding with only its class set has no entries. The dump takes its print routine
    // from the class, so the first call prints nothing and the second gives the heading and zero
    // totals.
    TDOMBind empty{};
    empty.fClass = Klass();
    gDOMPrinted.clear();
    TDOMBind_DumpBindingTable(&empty);
    EXPECT_TRUE(gDOMPrinted.empty()) << "nothing without a print routine";
    TDOMBindClass_InstallDebugHooks(Klass(), DOMTestPrint, nullptr);
    TDOMBind_DumpBindingTable(&empty);
    EXPECT_EQ(Printed(), "-- dump DOM binding table -- (total memory usage = 0 bytes)\r\n"
                        "total = 0, average = 0, sigma^2 = 0\r\n");

    // Without a print routine the many attribute reads of the script below are not traced.
    TDOMBindClass_InstallDebugHooks(Klass(), nullptr, nullptr);
    Open("http://a.example/d.html", "<p id=p class=c>text</p><select id=s><option>o</option></select>");
    // The script makes one object of each kind the listing must show. The global variables keep
    // them alive until the dump, and reading the lengths fills the lists; that of images is not
    // read, so its check below stops before the number.
    EXPECT_EQ(Run("var p = document.getElementById('p'), t = p.firstChild, i = document.images;"
                  "var o = document.getElementById('s').options; o.length;"
                  "var byTag = document.getElementsByTagName('p'), byName = document.getElementsByName('x'),"
                  " byNS = document.getElementsByTagNameNS('*', 'p'); byTag.length + byName.length + byNS.length;"
                  "var a = document.createAttributeNS('urn:x', 'px:q'); a.value = 'v'; p.childNodes.length;"
                  "var ta = p.getAttributeNode('class'); t.data"),
              "text");
    TDOMBind* bind = fScripts->fDOMBind;
    ASSERT_NE(bind, nullptr);
    TDOMBindClass_InstallDebugHooks(Klass(), DOMTestPrint, nullptr);
    gDOMPrinted.clear();
    TDOMBind_DumpBindingTable(bind);
    const std::string printed = Printed();
    EXPECT_NE(printed.find("class = HTMLParagraphElement, DOM tree pix = "), std::string::npos) << printed;
    EXPECT_NE(printed.find("type = ELEMENT, p, attr = "), std::string::npos) << printed;
    EXPECT_NE(printed.find("type = TEXT, text = text, fAttrList = 0\r\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("SIMP LIST (RW) Obj = "), std::string::npos) << printed;
    // An attribute made by createAttributeNS belongs to no element yet: its owner prints as 0 and
    // null, and px:q is split into prefix px and local name q.
    EXPECT_NE(printed.find("class = Attr, NodeObj = 0, type = ELEMENT, null, uri = urn:x, prefix = px, attr = q, "
                           "value = v\r\n"),
              std::string::npos)
        << printed;
    // An attribute node names its owner by the element's name, as a node does.
    EXPECT_NE(printed.find("type = ELEMENT, p, uri = , attr = class, value = c\r\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Len = 1, FirstItem = 1, LastItem = 1"), std::string::npos) << printed;
    // A list of one kind of element names it; one of every kind has none.
    EXPECT_NE(printed.find("attr/method = images, arg = img, Len = "), std::string::npos) << printed;
    EXPECT_NE(printed.find("attr/method = options, arg = option, Len = 1"), std::string::npos) << printed;
    EXPECT_NE(printed.find("attr/method = childNodes, arg = tova_nil, Len = 1"), std::string::npos) << printed;
    // A list a method made is named by the method.
    for (const char* line : {"attr/method = getElementsByTagName, uri = *, local = p, Len = 1",
                             "attr/method = getElementsByName, arg = x, Len = 0",
                             "attr/method = getElementsByTagNameNS, uri = *, local = p, Len = 1"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    // The bucket lines add up to the total.
    int32_t listed = 0;
    // Steps from one bucket heading to the next; searching from at + 1 keeps the same heading from
    // being found twice. A heading that does not give both numbers ends the test.
    for (size_t at = printed.find("---- ["); at != std::string::npos; at = printed.find("---- [", at + 1)) {
        int32_t bucket = 0, count = 0;
        ASSERT_EQ(std::sscanf(printed.c_str() + at, "---- [%d] %d entries ----", &bucket, &count), 2);
        listed += count;
    }
    char totals[96];
    // The average is a whole-number quotient, so a table with fewer entries than buckets prints 0.
    // The text stops before the value of sigma^2, which is left unchecked.
    std::snprintf(totals, sizeof totals, "total = %d, average = %d, sigma^2 = ", bind->fEntryCount,
                  bind->fEntryCount / TOVA_DOM_BIND_BUCKETS);
    EXPECT_EQ(listed, bind->fEntryCount);
    EXPECT_NE(printed.find(totals), std::string::npos) << printed;
}

}  // namespace

namespace {

TEST_F(DOMDebugTest, TheDumpOfAGrownTableStillCountsByBucket)
{
    Open("http://a.example/d.html", "<p>p</p>");
    // The array holds every div, so none of their entries can be collected before the dump. The
    // document has entries of its own, hence more than 1500 below.
    EXPECT_EQ(Run("var keep = []; for (var i = 0; i < 1500; ++i) keep[i] = document.createElement('div'); keep.length"),
              "1500");
    TDOMBind* bind = fScripts->fDOMBind;
    ASSERT_NE(bind, nullptr);
    ASSERT_GT(bind->fEntryCount, 1500);
    ASSERT_NE(bind->fSplitBuckets, nullptr) << "the buckets were split";
    TDOMBindClass_InstallDebugHooks(Klass(), DOMTestPrint, nullptr);
    gDOMPrinted.clear();
    TDOMBind_DumpBindingTable(bind);
    const std::string printed = Printed();
    int32_t listed = 0, last = -1;
    for (size_t at = printed.find("---- ["); at != std::string::npos; at = printed.find("---- [", at + 1)) {
        int32_t bucket = 0, count = 0;
        ASSERT_EQ(std::sscanf(printed.c_str() + at, "---- [%d] %d entries ----", &bucket, &count), 2);
        // With last starting at -1 bucket 0 passes, and strictly rising numbers mean that a split
        // bucket is not listed a second time.
        EXPECT_GT(bucket, last) << "each bucket once, in order";
        EXPECT_LT(bucket, TOVA_DOM_BIND_BUCKETS);
        last = bucket;
        listed += count;
    }
    EXPECT_EQ(listed, bind->fEntryCount);
}

}  // namespace
