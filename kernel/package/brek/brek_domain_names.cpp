// Operator extensions: the public domain names the operator's handsets know.
#include "package/brek/brek_domain_names.h"

#include <cstring>

#include "tova/libinet/http/tova_publicdomain.h"
#include "tova/libwww/browser/tova_browser_hooks.h"

namespace {

// Fills a browser's table of public domain names from a list fixed at compile time. Each entry
// pairs a name with the kind of rule it stands for, and the one entry point walks the list in
// order, handing the pairs to the browser until an addition fails. No state is kept here between
// calls: the table belongs to the browser passed in, so every browser that should know the names
// needs its own call.
struct TDomainName {
    // Lower case, without a dot at either end, and ended by a null because the length is measured
    // with strlen. The names are literals, so the pointers stay valid for the whole run.
    const char* fName;
    int32_t fKind;
};

// The exact kind covers the listed name alone: co.jp is public, while a name registered under it,
// such as example.co.jp, is not.
constexpr int32_t kExact = TOVA_PUBLICDOMAIN_EXACT;
// Covers the direct sub-names too: with osaka.jp listed, sakai.osaka.jp is public without an entry
// of its own.
constexpr int32_t kRegional = TOVA_PUBLICDOMAIN_WILDCARD;
constexpr int32_t kException = TOVA_PUBLICDOMAIN_EXCEPTION;
constexpr int32_t kTopLevel = TOVA_PUBLICDOMAIN_TOPLEVEL;

// The organisational second-level names under "jp"; the regional names of
// the registry's geographic type (the prefectures, and the large cities
// whose names are not a prefecture's), every direct sub-name of which is a
// municipality's public name too; the local governments' own names under
// them, which are not public; and the top-level domains the handsets know.
constexpr TDomainName kNames[] = {
    {"ac.jp", kExact}, {"ad.jp", kExact}, {"co.jp", kExact}, {"ed.jp", kExact}, {"go.jp", kExact},
    {"gr.jp", kExact}, {"lg.jp", kExact}, {"ne.jp", kExact}, {"or.jp", kExact},

    {"aichi.jp", kRegional}, {"akita.jp", kRegional}, {"aomori.jp", kRegional}, {"chiba.jp", kRegional},
    {"ehime.jp", kRegional}, {"fukui.jp", kRegional}, {"fukuoka.jp", kRegional}, {"fukushima.jp", kRegional},
    {"gifu.jp", kRegional}, {"gunma.jp", kRegional}, {"hiroshima.jp", kRegional}, {"hokkaido.jp", kRegional},
    {"hyogo.jp", kRegional}, {"ibaraki.jp", kRegional}, {"ishikawa.jp", kRegional}, {"iwate.jp", kRegional},
    {"kagawa.jp", kRegional}, {"kagoshima.jp", kRegional}, {"kanagawa.jp", kRegional}, {"kochi.jp", kRegional},
    {"kumamoto.jp", kRegional}, {"kyoto.jp", kRegional}, {"mie.jp", kRegional}, {"miyagi.jp", kRegional},
    {"miyazaki.jp", kRegional}, {"nagano.jp", kRegional}, {"nagasaki.jp", kRegional}, {"nara.jp", kRegional},
    {"niigata.jp", kRegional}, {"oita.jp", kRegional}, {"okayama.jp", kRegional}, {"okinawa.jp", kRegional},
    {"osaka.jp", kRegional}, {"saga.jp", kRegional}, {"saitama.jp", kRegional}, {"shiga.jp", kRegional},
    {"shimane.jp", kRegional}, {"shizuoka.jp", kRegional}, {"tochigi.jp", kRegional}, {"tokushima.jp", kRegional},
    {"tokyo.jp", kRegional}, {"tottori.jp", kRegional}, {"toyama.jp", kRegional}, {"wakayama.jp", kRegional},
    {"yamagata.jp", kRegional}, {"yamaguchi.jp", kRegional}, {"yamanashi.jp", kRegional},
    {"kawasaki.jp", kRegional}, {"kitakyushu.jp", kRegional}, {"kobe.jp", kRegional}, {"nagoya.jp", kRegional},
    {"sapporo.jp", kRegional}, {"sendai.jp", kRegional}, {"yokohama.jp", kRegional},

    {"pref.aichi.jp", kException}, {"pref.akita.jp", kException}, {"pref.aomori.jp", kException},
    {"pref.chiba.jp", kException}, {"pref.ehime.jp", kException}, {"pref.fukui.jp", kException},
    {"pref.fukuoka.jp", kException}, {"pref.fukushima.jp", kException}, {"pref.gifu.jp", kException},
    {"pref.gunma.jp", kException}, {"pref.hiroshima.jp", kException}, {"pref.hokkaido.jp", kException},
    {"pref.hyogo.jp", kException}, {"pref.ibaraki.jp", kException}, {"pref.ishikawa.jp", kException},
    {"pref.iwate.jp", kException}, {"pref.kagawa.jp", kException}, {"pref.kagoshima.jp", kException},
    {"pref.kanagawa.jp", kException}, {"pref.kochi.jp", kException}, {"pref.kumamoto.jp", kException},
    {"pref.kyoto.jp", kException}, {"pref.mie.jp", kException}, {"pref.miyagi.jp", kException},
    {"pref.miyazaki.jp", kException}, {"pref.nagano.jp", kException}, {"pref.nagasaki.jp", kException},
    {"pref.nara.jp", kException}, {"pref.niigata.jp", kException}, {"pref.oita.jp", kException},
    {"pref.okayama.jp", kException}, {"pref.okinawa.jp", kException}, {"pref.osaka.jp", kException},
    {"pref.saga.jp", kException}, {"pref.saitama.jp", kException}, {"pref.shiga.jp", kException},
    {"pref.shimane.jp", kException}, {"pref.shizuoka.jp", kException}, {"pref.tochigi.jp", kException},
    {"pref.tokushima.jp", kException}, {"metro.tokyo.jp", kException}, {"pref.tottori.jp", kException},
    {"pref.toyama.jp", kException}, {"pref.wakayama.jp", kException}, {"pref.yamagata.jp", kException},
    {"pref.yamaguchi.jp", kException}, {"pref.yamanashi.jp", kException},
    {"city.kawasaki.jp", kException}, {"city.kitakyushu.jp", kException}, {"city.kobe.jp", kException},
    {"city.nagoya.jp", kException}, {"city.sapporo.jp", kException}, {"city.sendai.jp", kException},
    {"city.yokohama.jp", kException}, {"city.chiba.jp", kException}, {"city.fukuoka.jp", kException},
    {"city.hiroshima.jp", kException}, {"city.kyoto.jp", kException}, {"city.niigata.jp", kException},
    {"city.osaka.jp", kException}, {"city.saitama.jp", kException}, {"city.shizuoka.jp", kException},

    {"jp", kTopLevel}, {"biz", kTopLevel}, {"com", kTopLevel}, {"coop", kTopLevel}, {"info", kTopLevel},
    {"mobi", kTopLevel}, {"name", kTopLevel}, {"net", kTopLevel}, {"org", kTopLevel},
};
// The sum is 9 exact, 54 regional, 62 exception and 9 top-level names. Whoever adds or removes an
// entry must change the number too; a misspelt name or a wrong kind passes unnoticed.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 134, "the operator's list holds 134 names");

}  // namespace

// Needs a browser that exists already, as the pointer is handed on without a check.
int32_t BrekOperator_AddPublicDomainNames(TBrowser* browser)
{
    for (const TDomainName& name : kNames) {
        // The length leaves out the closing null: "ac.jp" is passed as 5.
        const int32_t result =
            TBrowser_AddDomainName(browser, name.fName, static_cast<int32_t>(std::strlen(name.fName)), name.fKind);
        // The names added before the failure are not taken back, so a non-zero result means a
        // table filled in part. The top-level names come last in the list and are the first to be
        // lacking then.
        if (result != 0)
            return result;
    }
    return 0;
}
