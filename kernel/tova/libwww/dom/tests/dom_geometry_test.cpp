// Where a page's elements are laid out, as its scripts measure them.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include <cstdlib>
#include <string>

namespace {

using DOMGeometryTest = DOMScriptPageTest;

constexpr const char* kPage =
    "<div id=a style='width:100px;height:50px'>a</div>"
    "<div id=p style='position:relative;margin-left:20px;padding:5px;border:3px solid;width:200px'>"
    "<span id=s>t</span><div id=c style='width:10px;height:10px'></div></div>"
    "<div id=n style='display:none'>n</div>"
    "<table id=t><tr><td id=cell style='width:100px;padding:1px'><b id=b>x</b></td></tr></table><img id=i src=i.gif width='50%' height=30>";

TEST_F(DOMGeometryTest, OffsetsSizesAndParentsFollowTheLayout)
{
    Open("http://a.example/g.html", kPage);
    const ScriptRow rows[] = {
        {"var a = document.getElementById('a'); a.offsetWidth + ',' + a.offsetHeight + ',' + a.clientWidth",
         "100,50,100"},
        // Offsets count from the inner box of the nearest positioned block.
        {"var p = document.getElementById('p'), c = document.getElementById('c');"
         "(c.offsetParent === p) + ',' + c.offsetLeft + ',' + p.offsetWidth + ',' + p.clientWidth",
         "true,0,216,200"},
        {"c.offsetTop - document.getElementById('s').offsetHeight >= 0", "true"},
        {"(p.offsetParent === document.body) + ',' + (p.offsetLeft - a.offsetLeft)", "true,20"},
        // The page's two outermost elements are measured from nothing.
        {"document.body.offsetParent + ',' + document.documentElement.offsetParent", "null,null"},
        // Outside a positioned block, a cell is what its content counts from.
        {"document.getElementById('b').offsetParent.id", "cell"},
        // What a cell holds has its own box; the cell's inner box is its content's.
        {"var cell = document.getElementById('cell'); (document.getElementById('b').offsetWidth < 50) + ',' +"
         " (cell.offsetWidth - cell.clientWidth)",
         "true,2"},
        {"var n = document.getElementById('n');"
         "[n.offsetWidth, n.offsetHeight, n.offsetLeft, n.clientWidth, n.scrollWidth, n.offsetParent].join()",
         "0,0,0,0,0,"},
        {"p.scrollTop + ',' + p.scrollLeft + ',' + document.body.scrollTop", "0,0,0"},
        {"p.clientWidth = 5; p.scrollTop = 9; p.clientWidth + ',' + p.scrollTop", "200,0"},
        {"var box = document.getBoxObjectFor(a); [box.width, box.height, box.x === a.offsetLeft].join()",
         "100,50,true"},
        {"box.width = 7; box.width", "100"},
        {"var none = document.getBoxObjectFor(n); [none.x, none.y, none.screenX, none.screenY, none.width,"
         " none.height].join()",
         "0,0,0,0,0,0"},
        {"try { document.getBoxObjectFor(null); 'no' } catch (e) { e.name }", "TypeError"},
        {"try { document.getBoxObjectFor(); 'no' } catch (e) { e.name }", "TypeError"},
        // An image answers its laid-out size, whatever its attributes say.
        {"var i = document.getElementById('i'); (i.width === i.offsetWidth) + ',' + (i.width > 0) + ',' + i.height",
         "true,true,30"},
        // An image with no layout box and no size attribute has no size, whether it is
        // not in the page or not shown.
        {"var made = new Image(), hidden = document.createElement('img'); hidden.style.display = 'none';"
         "document.body.appendChild(hidden); made.width + ',' + made.height + ',' + hidden.width + ',' + hidden.height",
         "0,0,0,0"},
        {"document.width", "246"},
    };
    ExpectScripts(rows);
}

// Boxes taken out of the flow are what their content counts from; the
// body answers for the page's view.
TEST_F(DOMGeometryTest, PositionedBoxesTablesAndTheBody)
{
    Open("http://a.example/q.html",
         "<div id=abs style='position:absolute;left:30px;top:40px;width:50px;height:20px'><i id=ai>a</i></div>"
         "<div id=fix style='position:fixed;left:5px;top:5px;width:10px'><i id=fi>f</i></div>"
         "<table id=t2 border=0><caption id=cap style='padding:2px'><i id=ci>c</i></caption><tr><td>x</td></tr>"
         "</table><div style='height:2000px'>tall</div>");
    const ScriptRow rows[] = {
        {"var abs = document.getElementById('abs'), ai = document.getElementById('ai');"
         "(ai.offsetParent === abs) + ',' + abs.offsetLeft + ',' + abs.offsetTop + ',' + ai.offsetLeft",
         "true,30,40,0"},
        {"(document.getElementById('fi').offsetParent === document.getElementById('fix')) + ',' +"
         " (document.getElementById('fix').offsetParent === document.body)",
         "true,true"},
        {"document.getElementById('ci').offsetParent.id", "t2"},
        {"var cap = document.getElementById('cap'); cap.offsetWidth - cap.clientWidth", "4"},
        // The view, less the room of the scroll bar the tall page needs.
        {"document.body.clientWidth + ',' + (document.body.clientHeight > 0)", "240,true"},
        {"var b = document.body; (b.offsetWidth - b.clientWidth) + ',' + (b.offsetHeight > 2000)", "0,true"},
    };
    ExpectScripts(rows);
    Run("window.scrollTo(0, 50)");
    RunWindow();
    EXPECT_EQ(Run("document.body.scrollTop + ',' + document.body.scrollLeft + ',' + abs.scrollTop"), "50,0,0");
}

// What lies in a positioned scroll box, marquee or table counts from it; a
// positioned picture or field is not measured from the cell around it, and
// a fixed one counts from the page.
TEST_F(DOMGeometryTest, PositionedScrollBoxesMarqueesTablesAndPicturesAreOffsetParents)
{
    Open("http://a.example/o.html",
         "<div id=rs style='position:relative;left:5px;overflow:auto;width:100px;height:50px'><b id=rsb>x</b></div>"
         "<marquee id=am style='position:absolute;left:60px;top:300px;width:100px;height:20px'><b id=amb>m</b>"
         "</marquee>"
         "<marquee id=rm style='position:relative;width:100px;height:20px'><b id=rmb>m</b></marquee>"
         "<table id=ft style='position:fixed;left:11px;top:13px'><tr><td id=ftd>f</td></tr></table>"
         "<table id=at style='position:absolute;left:20px;top:400px'><tr><td id=atd>a</td></tr></table>"
         "<div id=rd style='position:relative'><table><tr><td id=cell>"
         "<img id=ai src=i.gif width=9 height=9 style='position:absolute;left:1px;top:2px'>"
         "<input id=pin style='position:absolute;left:3px;top:4px'><img id=plain src=i.gif width=9 height=9>"
         "<embed id=pem src=x.swf width=9 height=9 style='position:absolute'>"
         "<iframe id=pif src='about:blank' width=9 height=9 style='position:absolute'></iframe>"
         "<img id=rim src=i.gif width=9 height=9 style='position:relative'>"
         "<img id=rbi src=i.gif width=9 height=9 style='display:block;position:relative'>"
         "<input id=rin style='position:relative'><input id=rbin style='display:block;position:relative'>"
         "<iframe id=rif src='about:blank' width=9 height=9 style='position:relative'></iframe>"
         "<embed id=rbe src=x.swf width=9 height=9 style='display:block;position:relative'>"
         "<iframe id=rbf src='about:blank' width=9 height=9 style='display:block;position:relative'></iframe>"
         "</td></tr></table><img id=bi src=i.gif width=9 height=9 style='display:block;position:relative'></div>"
         "<div id=rd2 style='position:relative'><img id=fi src=i.gif width=9 height=9 style='position:fixed;"
         "left:7px;top:9px'><input id=fin style='position:fixed;left:7px;top:30px'>"
         "<marquee id=fm style='position:fixed;left:7px;top:50px;width:50px'>m</marquee>"
         "<table id=ft2 style='position:fixed;left:7px;top:70px'><tr><td>t</td></tr></table></div>");
    const ScriptRow rows[] = {
        {"function parentOf(id) { var p = document.getElementById(id).offsetParent; return p ? p.id || p.tagName : 'null' }"
         "var ids = ['rsb', 'amb', 'rmb', 'ftd', 'atd', 'ai', 'pin', 'pem', 'pif', 'rim', 'rbi', 'rin', 'rbin', 'rif', 'rbe', 'rbf',"
         " 'plain', 'bi', 'fi', 'fin', 'fm', 'ft2', 'ft'],"
         " out = [];"
         "for (var k = 0; k < ids.length; ++k) out.push(ids[k] + '>' + parentOf(ids[k])); out.join()",
         "rsb>rs,amb>am,rmb>rm,ftd>ft,atd>at,ai>rd,pin>rd,pem>rd,pif>rd,rim>rd,rbi>rd,rin>rd,rbin>rd,rif>rd,rbe>rd,rbf>rd,plain>cell,bi>rd,fi>BODY,fin>BODY,fm>BODY,ft2>BODY,ft>BODY"},
        // Offsets count from the scroll box's shown block.
        {"var rsb = document.getElementById('rsb'); rsb.offsetLeft + ',' + rsb.offsetTop", "0,0"},
        {"var ai = document.getElementById('ai'); ai.offsetLeft + ',' + ai.offsetTop", "1,2"},
    };
    ExpectScripts(rows);
}

// A page shown magnified answers in its own pixels.
TEST_F(DOMGeometryTest, AMagnifiedPageAnswersInItsOwnPixels)
{
    fRoot->fPage.fMagFlags = 1;
    fRoot->fPage.fMagFactor[0] = 512;
    Open("http://a.example/m.html", kPage);
    EXPECT_EQ(Run("var a = document.getElementById('a'); a.offsetWidth + ',' + a.offsetHeight"), "100,50");
    EXPECT_EQ(Run("document.getElementById('p').clientWidth + ',' + document.getElementById('i').height"), "200,30");
    EXPECT_EQ(Run("document.width"), "246");
    // A box object measures as the attributes do; only its screen place is the screen's.
    EXPECT_EQ(Run("var box = document.getBoxObjectFor(a); [box.width, box.height, box.x === a.offsetLeft,"
                  " box.y === a.offsetTop, box.screenX === 2 * box.x].join()"),
              "100,50,true,true,true");
    fRoot->fPage.fMagFlags = 0;
    fRoot->fPage.fMagFactor[0] = 0;
}

// A page's own script that measures before the page is laid out waits for
// the layout and then reads it.
TEST_F(DOMGeometryTest, AReadBeforeTheLayoutWaitsForIt)
{
    Open("http://a.example/w.html",
         "<div id=a style='width:100px;height:50px'>a</div>"
         "<script>var measured = document.getElementById('a').offsetWidth;</script>");
    EXPECT_EQ(Run("measured"), "100");
}

// On a laid-out page that nothing changes, reads in a loop measure what is
// laid out: ten thousand of them run in one slice, none waits for a format.
TEST_F(DOMGeometryTest, ReadsOfAnUnchangedPageNeverWaitForTheLayout)
{
    Open("http://a.example/l.html", "<div id=a style='height:50px'>a</div><div id=b>b</div>");
    TovaTestClock::Set(0);  // the slice ends only when the loop does
    EXPECT_EQ(DOMPageRun(fScripts,
                         "var b = document.getElementById('b'), sum = 0;"
                         "for (var i = 0; i < 10000; ++i) sum += b.offsetTop - b.offsetTop + b.offsetHeight; sum",
                         1, 60000),
              Run("10000 * b.offsetHeight"));
}

// A script that shows a hidden element measures it once the page has laid
// it out again, and one that hides an element measures nothing.
TEST_F(DOMGeometryTest, AStyleChangeThatShowsAnElementWaitsForItsLayout)
{
    Open("http://a.example/s.html",
         "<style>#n { display: none }</style>"
         "<div id=a style='width:100px;height:50px'>a</div><div id=n style='height:30px'>n</div>"
         "<span id=h>h</span><div id=hp style='display:none'><span id=c>c</span></div>");
    const auto run = [&](const char* source) { return DOMPageRun(fScripts, source, 20, 100, [&] { RunWindow(); }); };
    EXPECT_EQ(run("var n = document.getElementById('n'); n.style.display = 'block'; n.offsetHeight"), "30");
    EXPECT_EQ(run("n.style.display = 'none'; n.offsetHeight + ',' + n.offsetWidth"), "0,0");
    EXPECT_EQ(run("var h = document.getElementById('h'); h.style.display = 'none'; h.offsetWidth"), "0");
    EXPECT_EQ(run("h.style.display = 'inline'; h.offsetWidth > 0"), "true");
    // What a hidden element holds measures nothing, before and after the
    // element around it was shown and hidden again.
    EXPECT_EQ(run("var c = document.getElementById('c'); c.offsetWidth + ',' + c.offsetHeight"), "0,0");
    EXPECT_EQ(run("var hp = document.getElementById('hp'); hp.style.display = 'block'; c.offsetWidth > 0"), "true");
    EXPECT_EQ(run("hp.style.display = 'none'; c.offsetWidth + ',' + hp.offsetWidth"), "0,0");
    // An element a script moves beside the page's root element is never laid
    // out again: it measures nothing at once, and the script goes on. (The
    // document's own appendChild refuses a second element; a neighbour of the
    // root element does not.)
    EXPECT_EQ(run("var out = document.getElementById('a');"
                  " document.documentElement.insertAdjacentElement('afterEnd', out);"
                  "[out.offsetWidth, out.offsetTop, out.clientHeight, out.offsetParent].join() + ',' + 'on'"),
              "0,0,0,,on");
}

// A scroll box is measured by the box the page shows, its extent by what its
// content reaches; an inline spread over lines by the boxes of all its lines.
TEST_F(DOMGeometryTest, ScrollExtentsAndInlinesOverLines)
{
    Open("http://a.example/x.html",
         "<div id=first>t</div>"
         "<div id=sc style='overflow:auto;width:50px;height:20px'><div style='width:200px;height:100px'>x</div></div>"
         "<div style='width:60px'><span id=w>aaa bbb ccc ddd eee fff</span></div>"
         "<marquee id=mq style='width:80px;height:15px'>moving</marquee>");
    const ScriptRow rows[] = {
        {"var sc = document.getElementById('sc');"
         "[sc.offsetWidth, sc.offsetHeight, sc.scrollWidth, sc.scrollHeight, sc.clientWidth].join()",
         "50,20,200,100,50"},
        {"var first = document.getElementById('first'); (sc.offsetLeft === first.offsetLeft) + ',' +"
         " (sc.offsetTop - first.offsetTop === first.offsetHeight)",
         "true,true"},
        {"var mq = document.getElementById('mq');"
         "[mq.offsetWidth, mq.offsetHeight, mq.offsetLeft === first.offsetLeft, mq.scrollHeight].join()",
         "80,15,true,15"},
        // Three lines, each as wide as the words that fill it.
        {"var w = document.getElementById('w'); [w.offsetWidth, w.offsetHeight, w.offsetTop === w.parentNode.offsetTop].join()",
         "49,36,true"},
    };
    ExpectScripts(rows);
}

// Floats met in a paragraph deep in padded blocks stand at the line that
// meets them, side by side, however deep the paragraph (offsets count from
// inside the positioned block's padding): the first and the
// last paragraph of the nest, with floats and without.
TEST_F(DOMGeometryTest, FloatsDeepInANestStandAtTheirParagraphsLine)
{
    Open("http://a.example/f.html",
         "<div id=o style='position:relative;padding-top:10px;width:200px'>"
         "<div style='padding-top:7px'><div style='padding-top:5px'>x"
         "<span id=f style='float:left;width:20px;height:20px'></span>"
         "<span id=g style='float:left;width:30px;height:20px'></span>y"
         "<div style='padding-top:3px'><div id=e>z</div>w"
         "<span id=h style='float:right;width:10px;height:10px'></span></div></div></div></div>");
    const ScriptRow rows[] = {
        {"var f = document.getElementById('f'), g = document.getElementById('g'), h = document.getElementById('h');"
         "[f.offsetTop, f.offsetLeft, g.offsetTop, g.offsetLeft].join()",
         "12,0,12,20"},
        {"var e = document.getElementById('e'); [h.offsetTop - e.offsetTop - e.offsetHeight, h.offsetLeft].join()",
         "0,190"},
    };
    ExpectScripts(rows);
}

// A script that measures while the page arrives waits for the layout
// without asking the host to step the browser again at once. In a window
// that shows pages whole only the page maker's next format, due within a
// second, lays the element out: the browser rests until it is due, and the
// script then reads what the finished page measures. Where the page shows
// as it comes, the layout's own next step lays it out, with no rest.
TEST_F(DOMGeometryTest, AReadWhileThePageArrivesRestsUntilItsLayoutIsDue)
{
    struct Row {
        const char* fName;
        bool fWhole;
        const char* fMeasure;
    } const rows[] = {
        {"the page's script, shown whole", true, "<script>t = b.offsetTop;</script>"},
        {"a timer, shown whole", true, "<script>setTimeout(function () { t = b.offsetTop; }, 0);</script>"},
        {"the page's script, shown as it comes", false, "<script>t = b.offsetTop;</script>"},
    };
    std::string start = "<html><body><script>var t = 'unread', b;</script>";
    for (int i = 0; i < 20; ++i)
        start += "<div id=d" + std::to_string(i) + ">row " + std::to_string(i) + "</div>";
    start += "<script>b = document.getElementById('d19');</script>";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TBrowser_WindowSetProgressiveDisplayMode(&fBrowser, fWindow, row.fWhole ? 0 : 1);
        TovaTestClock::Set(0);
        TContent* arriving =
            LoadArriving("http://a.example/w.html", TOVA_MIMEID_TEXT_HTML, start.c_str(), TOVA_CHARSET_UTF_8);
        ASSERT_NE(arriving, nullptr);
        RunRounds(5);  // made up to its end so far, and formatted once
        fScripts = fRoot->fScriptContext;
        ASSERT_NE(fScripts, nullptr);
        const std::string more = std::string(row.fMeasure) + "<p>more";
        ASSERT_TRUE(TContent_WriteData(arriving, more.data(), int32_t(more.size())));
        // Rounds, a millisecond apart, until the script has read or the browser rests.
        int32_t wait = 0;
        for (int32_t round = 0; round < 20 && wait == 0 && Run("t") == "unread"; ++round) {
            TovaTestClock::Advance(1);
            wait = TBrowser_AllProgress(&fBrowser);
            (void)Loads();
        }
        if (row.fWhole) {
            EXPECT_EQ(Run("t"), "unread");
            EXPECT_GT(wait, 0) << "the waiting read asks to be run again at once";
            EXPECT_LE(wait, 1000) << "it rests past the format it waits for";
            // A millisecond short of the rest the format is not due yet.
            TovaTestClock::Advance(uint32_t(wait - 1));
            EXPECT_GT(TBrowser_AllProgress(&fBrowser), 0);
            EXPECT_EQ(Run("t"), "unread");
            TovaTestClock::Advance(1);
            (void)TBrowser_AllProgress(&fBrowser);
            (void)TBrowser_AllProgress(&fBrowser);
        }
        const std::string read = Run("t");
        const char end[] = "</body></html>";
        ASSERT_TRUE(TContent_WriteData(arriving, end, int32_t(sizeof(end) - 1)));
        TContent_EndWrite(arriving);
        RunRounds(150);
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(read, Run("b.offsetTop"));
        EXPECT_GT(std::atoi(read.c_str()), 200) << read;
    }
    TBrowser_WindowSetProgressiveDisplayMode(&fBrowser, fWindow, 1);
}

}  // namespace
