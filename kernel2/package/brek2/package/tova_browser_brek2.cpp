// The operator package's set-up and teardown over the browser core.
#include "package/brek2/package/tova_browser_brek2.h"

#include "package/brek2/package/tova_brek2_content.h"
#include "package/brek2/package/tova_brek2_dialect.h"
#include "package/brek2/package/tova_brek2_neighbours.h"
#include "package/brek2/package/tova_browser_brek2_http.h"
#include "package/brek2/package/tova_tokenizer_ptext_brek2.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_main.h"
#include "tova/libwww/browser/tova_browser_pref.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/helper/tova_helper_app.h"
#include "tova/libinet/content/tova_mime.h"

#include "kernel/generation.h"

namespace tova2 {

// 16 x 16, an orange-red question mark on a C6C3C6 grey ground.
const uint8_t kBrek2QuestionGIF[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x10, 0x00, 0x10, 0x00, 0x81, 0x00, 0x00, 0xc6, 0xc3, 0xc6, 0xff,
    0x45, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x10, 0x00,
    0x00, 0x02, 0x1d, 0x84, 0x8f, 0xa9, 0xcb, 0x10, 0x0f, 0xdb, 0x43, 0x73, 0x55, 0x73, 0x1b, 0x0e, 0xfa,
    0x64, 0xc9, 0x75, 0x4e, 0x28, 0x7e, 0xa0, 0x88, 0x26, 0x26, 0xb3, 0xa6, 0xee, 0x51, 0x00, 0x00, 0x3b};
const int32_t kBrek2QuestionGIFLength = int32_t(sizeof kBrek2QuestionGIF);

const char kBrek2DefaultStyleSheet[] =
    "form,pre,plaintext,blockquote,div,dir,hr,ol,ul,h1,h2,h3,h4,h5,h6,menu,dl { margin-top:0px; margin-bottom:0px }\n"
    "p { margin-top: 1em; margin-bottom: 1em }\n"
    "body { color:#000000; }\n"
    "a:link    { color:#0000FF; text-decoration:underline;}\n"
    "a:visited { color:#FF0000; text-decoration:underline;}\n"
    "hr { height:0px;}\n"
    "blockquote {margin-left:1em; margin-right:1em}\n"
    "dl,dt { margin-left:0;}\n"
    "dd { margin-left:1em;}\n"
    "ol { margin-left:1.5em }\n"
    "ul,dir,menu { margin-left:1em; list-style-type:disc; }\n"
    "li { list-style-position:outside;}\n"
    "span,div,marquee { -wap-marquee-loop:16 }\n"
    "table { border-spacing:1px; }\n"
    "th, td { padding:1px; }\n";

namespace {

// The core's preference indexes the package sets, with its values.
constexpr struct {
    int32_t fIndex;
    int32_t fValue;
} kPreferences[] = {
    {91, 1},                                // HTTP streams of the pool (the core takes 1 to 4)
    {23, 1},                                // DNS retries
    {37, 100},                              // fEditorMaxStayTimeFG
    {36, 100},                              // fEditorMaxStayTimeBG
    {133, 1},                               // HTTP/1.1 over a proxy
    {144, 0},                               // word wrapping
    {118, 3},                               // secure-connection protocols: the two lower ones
    {50, -1},                               // connect time-out: none
    {55, TOVA_BREK2_READ_TIMEOUT},          // the stream settings' second time-out
    {54, TOVA_BREK2_WRITE_TIMEOUT},         // and its third
    {89, TOVA_BREK2_MAX_REQUEST_HEADER},    // request header limit
    {90, TOVA_BREK2_MAX_POST_DATA},         // request body limit
};

constexpr struct {
    int32_t fType;
    int32_t fBytes;
} kSizeLimits[] = {
    {0, TOVA_BREK2_LIMIT_SMALL},     {7, TOVA_BREK2_LIMIT_SMALL},     {11, TOVA_BREK2_LIMIT_SMALL},
    {1, TOVA_BREK2_LIMIT_SMALL},     {10013, TOVA_BREK2_LIMIT_SMALL}, {2, TOVA_BREK2_LIMIT_SMALL},
    {10003, TOVA_BREK2_LIMIT_SMALL}, {16, TOVA_BREK2_LIMIT_SMALL},    {10010, TOVA_BREK2_LIMIT_SMALL},
    {10007, TOVA_BREK2_LIMIT_SMALL}, {33, TOVA_BREK2_LIMIT_SMALL},    {10018, TOVA_BREK2_LIMIT_SMALL},
    {10019, TOVA_BREK2_LIMIT_SMALL}, {10015, TOVA_BREK2_LIMIT_SMALL}, {10009, TOVA_BREK2_LIMIT_MOVIE},
    {10011, TOVA_BREK2_LIMIT_MOVIE}, {10008, TOVA_BREK2_LIMIT_SOUND},
};

constexpr uint32_t kBrowserFlagPackage = 0x4;  // bit 2 of the browser flags

void ApplyPreferences(TBrowser* browser)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, tova_false);
    for (const auto& pref : kPreferences)
        TBrowserPrefSet_SetInteger(&set, pref.fIndex, pref.fValue);
    TBrowser_SetPref(browser, &set);
    TBrowserPrefSet_Finalize(&set);
}

void InitializeRecognisers(TBrowserBrek2* package)
{
    WebAddressRecogniser_Initialize(&package->fWebRecogniser);
    PhoneNumberRecogniser_Initialize(&package->fPhoneRecogniser);
    TBrek2MailTokenizer_Initialize(&package->fMailRecogniser);
    package->fMailRecogniser.fFlags |= TOVA_MAIL_F_ANY_PARAMETER;
    if (package->fOlderRules) package->fMailRecogniser.fFlags |= TOVA_BREK2_MAIL_DOTTED_WORDS;
}

}  // namespace

namespace {

// The package's record of the browser, made on first use; nil without memory.
TBrowserBrek2* PackageOf(TBrowser* browser)
{
    if (!browser)
        return nullptr;
    if (!browser->fBrek2) {
        auto* package = static_cast<TBrowserBrek2*>(tova_std_memory_alloc(int32_t(sizeof(TBrowserBrek2))));
        if (!package)
            return nullptr;
        tova_mem_fill(package, 0, int32_t(sizeof *package));
        TXXMLSchema_Init(&package->fSchemaRegistry);
        package->fTextLinkLimit = TOVA_BREK2_TEXT_LINK_UNLIMITED;
        browser->fBrek2 = package;
    }
    return browser->fBrek2;
}

}  // namespace

tova_bool TBrowser_BREK2_Initialize(TBrowser* browser, const TBrek2PageMakerOptions* options)
{
    TBrowserBrek2* package = PackageOf(browser);
    if (!package)
        return tova_false;

    // 1. Content types (required).
    if (!TBrowser_BREK2_RegisterContentTypes(&browser->fMIMEInfo, browser->fHandlerTable))
        return tova_false;
    // 2. Helper applications, each as available; a type the host cannot
    // take is left to the browser.
    for (const int32_t type : kBrek2HelperTypes)
        (void)TBrowser_HelperAppRegisterCommandTypeAvail(browser, type, tova_vhandle_nil);
    // 3. GIF decoding, and the operator image through it (required).
    browser->fGIF.fDefaultDelay = TOVA_BREK2_GIF_DEFAULT_DELAY;
    if (!TPageDepotClass_FindDecoder(&browser->fDepotClass, TOVA_BREK2_MIME_IMAGE) &&
        !TPageDepotClass_AddDecoder(&browser->fDepotClass, TOVA_BREK2_MIME_IMAGE, &browser->fGIF))
        return tova_false;
    // 5. The caller's page-maker options.
    if (options)
        tova_mem_copy(TBrowser_HTMLPageMakerClass()->fLayoutValues, options->fLayoutValues,
                      int32_t(sizeof options->fLayoutValues));
    // 6. Dialects.
    TXXMLSchemaEntry* registered = nullptr;
    if (!TXXMLSchema_Find(&package->fSchemaRegistry, TOVA_XXMLSCHEMA_FIND_LANGUAGE,
                          TBrowser_BREK2_DialectLanguage(0), 0, &registered) &&
        !TBrowser_BREK2_RegisterDialects(&package->fSchemaRegistry))
        return tova_false;
    // 13. Recognisers; 14. the phone scheme of video calls and the link limit.
    InitializeRecognisers(package);
    (void)TPhoneNumberRecogniser_AddScheme(&package->fPhoneRecogniser, "tel-av:");
    TBrowser_BREK2_SetTextLinkLimit(browser, TOVA_BREK2_TEXT_LINK_LIMIT);
    // 15. No proxy date yet.
    package->fProxyDate = {};
    // 17. The operator's stream settings.
    TBrowser_BREK2_AttachBrowserStreams(browser);
    // 19. Preferences; 20. content size limits.
    ApplyPreferences(browser);
    for (const auto& limit : kSizeLimits)
        TBrowser_SetContentSizeLimit(browser, limit.fType, limit.fBytes);
    // 21. The window progress with the page-size limit; the oldest handsets
    // check the size in the browser's own step.
    if (!Kernel_Generation().fPageSizeOldest)
        browser->fWindowClass.fProgressTick = TBrowser_BREK2_WindowProgress;
    // 22. The question mark as built-in image 2; without it the core's own stays.
    (void)TBrowser_SetImage(browser, TOVA_BREK2_QUESTION_IMAGE, TOVA_MIME_IMAGE_GIF, kBrek2QuestionGIF,
                            kBrek2QuestionGIFLength);
    // 29.
    browser->fFlags |= kBrowserFlagPackage;
    // 30. The page-saving words.
    package->fPageSaveWords[0] = package->fPageSaveWords[1] = 0;
    return tova_true;
}

tova_bool TBrowser_BREK2_Setup(TBrowser* browser, const TBrek2PageMakerOptions* options)
{
    if (!TBrowser_BREK2_Initialize(browser, options))
        return tova_false;
    if (browser->fSSLReady) {
        TBrowser_BREK2_SetupSSL(&browser->fSSL, nullptr);
        SSL_SetDefaultTimeProc(&browser->fSSL, TBrowser_BREK2_CertificateTime, browser);
    }
    return tova_true;
}

void TBrowser_BREK2_Finalize(TBrowser* browser)
{
    if (!browser || !browser->fBrek2)
        return;
    // The recognisers' finaliser has nothing to give back.
    tova_std_memory_free(browser->fBrek2);
    browser->fBrek2 = nullptr;
}

void TBrowser_BREK2_SetLinkCheckMode(TBrowser* browser, tova_bool allow_video)
{
    if (browser && browser->fBrek2)
        browser->fBrek2->fAllowVideoLinks = allow_video ? tova_true : tova_false;
}

tova_bool TBrowser_BREK2_SetOlderRules(TBrowser* browser, tova_bool older)
{
    TBrowserBrek2* package = PackageOf(browser);
    if (package) {
        package->fOlderRules = older ? tova_true : tova_false;
        if (older)
            package->fMailRecogniser.fFlags |= TOVA_BREK2_MAIL_DOTTED_WORDS;
        else
            package->fMailRecogniser.fFlags &= ~TOVA_BREK2_MAIL_DOTTED_WORDS;
    }
    return package ? tova_true : tova_false;
}

void TBrowser_BREK2_SetTextLinkLimit(TBrowser* browser, int32_t limit)
{
    if (browser && browser->fBrek2 && limit >= 0)
        browser->fBrek2->fTextLinkLimit = limit;
}

void TBrowser_BREK2_FinalizeMain(TBrowserMain* main) { TBrowserMain_Finalize(main); }

}  // namespace tova2
