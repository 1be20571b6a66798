// The main program's string table.
#include "app/shell/strings.h"

#include "platform/ui/resources.h"

namespace sk3 {

namespace {

// Texts in UTF-8; the resources hand them out as ANSI.
constexpr plat::ui::StringResource kStrings[] = {
    {ids::kHelpFile, "nexasim_En.chm", "nexasim.chm"},
    {ids::kBookmarksFull, "It can't register any further\nRemove an unnecessary thing",
     "これ以上ブックマークを追加できません。\n不要なブックマークを削除してください。"},
    {ids::kCannotAccessDll, "It can't access DLL", "DLLを起動できません。"},
    {ids::kCannotStartBrowser, "It can't start browser", "ブラウザの起動に失敗しました。"},
    {ids::kCookieQuestion, "Do you want to recieve Cookie?", "クッキーを受け付けますか？"},
    {ids::kNoInstallation, "There is no installation information.", "インストール情報が見つかりません。"},
    {ids::kSkinBroken, "The Skin breaks. let's install it.", "異常な端末情報が有りました。"},
    {ids::kNoSkins, "There is no skin information.",
     "使用できる端末が有りませんでしたので標準値で表示します。\n端末情報を再インストールしてください。"},
    {ids::kSkinBadVersion, "The Skin is illegal version.", "バージョンの異なる端末情報が有りました。"},
    {ids::kSkinFileUnreadable, "The skin file can't be read.", "端末情報ファイルが読めません。"},
    {ids::kControlUnknown, "ActiveX can't be recognized.", "ActiveX を認識できません。"},
    {ids::kScrollLabel, "Scroll", "ｽｸﾛｰﾙ"},
    {ids::kNoBitmapResource, "A bitmap resource doesn't exist.", "ビットマップリソースが存在しません。"},
    {ids::kNoDibFile, "A DIB file doesn't exist.", "DIBファイルが存在しません。"},
    {ids::kInstallSkinsAgain, "Install skins again.", "端末情報を再インストールしてください。"},
    {ids::kTemplatesFull, "It can't register any further\nRemove an unnecessary thing",
     "これ以上テンプレートを追加できません。"},
    {ids::kTemplateSaveFailed, "It failed in the preservation of the template", "テンプレートの保存に失敗しました。"},
    {ids::kTemplateReadFailed, "It failed in reading of the template", "テンプレートの読み込みに失敗しました。"},
    {ids::kNoSkinFile, "A skin file doesn't exist.", "端末情報ファイルが存在しません。"},
    {ids::kTemplateNameTooLong, "The template name is too long.", "テンプレート名が長すぎます。"},
    {ids::kApplicationTitle, "Nexa HTML Simulator II", "Nexa HTML シミュレータ II"},
    {ids::kBrowserWindowTitle, "Nexa HTML Browser", "Nexa HTML ブラウザ"},
    {ids::kMessageBoxTitle, "Nexa HTML Simulator", "Nexa HTML シミュレータ"},
    {ids::kSystemMenuControlInfo, "Act&iveX...", nullptr},
    {ids::kDownloadDone, "%s Downloading was completed.", nullptr},
    {ids::kDownloadFailed, "%s Downloading was failed.", nullptr},
    {ids::kDownloadCancelled, "%s Downloading was Cancellation.", nullptr},
    {ids::kSystemMenuClose, "&Close\tAlt+F4", "閉じる(&C)\tAlt+F4"},
    {ids::kOpenTitle, "Open", "ファイルを開く"},
    {ids::kOpenFilter, "htm,html,txt,gif,jpeg,jpg,swf,pdf,ddf,trc|*.htm;*.html;*.txt;*.gif;*.jpeg;*.jpg;*.swf;*.pdf;*.ddf;*.trc;|", nullptr},
    {ids::kIllegalScheme, "Scheme is illegal.", "対応していないスキームです。"},
    {ids::kMultipleFiles, "Multiple files cannot be opened.", "複数のファイルを開くことはできません。"},
    {ids::kSimulationModeFile, "&Install&SimulatMode_En.dat", "&Install&SimulatMode.dat"},
    {61519, "50%", nullptr},
    {61520, "75%", nullptr},
    {61521, "90%", nullptr},
    {61522, "100%", nullptr},
    {61523, "125%", nullptr},
    {61524, "150%", nullptr},
    {61525, "200%", nullptr},
    {61526, "Zoom 50%", "ズーム 50%"},
    {61527, "Zoom 75%", "ズーム 75%"},
    {61528, "Zoom 90%", "ズーム 90%"},
    {61529, "Zoom 100%", "ズーム 100%"},
    {61530, "Zoom 125%", "ズーム 125%"},
    {61531, "Zoom 150%", "ズーム 150%"},
    {61532, "Zoom 200%", "ズーム 200%"},
    {50200, "Sending Mail Information", "メール送信情報"},
    {50201, "Outgoing Voice Call Information", "音声通話発信情報"},
    {50202, "Outgoing TV Call Information", "TV電話発信情報"},
    {50203, "Outgoing Voice Call Information", "音声通話発信情報"},
    {50204, "Tolapp Download Information", "Tolappダウンロード情報"},
    {50205, "Tolapp Start Information", "Tolapp起動情報"},
    {50206, "Immediate-start Tolapp Download Information", "即起動Tolappダウンロード情報"},
    {50207, "Infrared Communication Information", "赤外線通信情報"},
    {50208, "Nexamovie Download Information", "Nexamovieダウンロード情報"},
    {50209, "Nexamovie Download Information", "Nexamovieダウンロード情報"},
    {50210, "Faceline Data Download Information", "Facelineデータダウンロード情報"},
    {50211, "Faceline Data Download Information", "Facelineデータダウンロード情報"},
    {50212, "Melody Download Information", "メロディダウンロード情報"},
    {50214, "Full Music Download Information", "フル楽曲ダウンロード情報"},
    {50215, "Full Music Download Information", "フル楽曲ダウンロード情報"},
    {50216, "Vesmo Tool Content Download Information", "ridovuvコンテンツダウンロード情報"},
    {50217, "Wispel Content Download Information", "Wispelコンテンツダウンロード情報"},
    {50218, "Certificate Download Information", "証明書ダウンロード情報"},
    {50213, "Location Information", "位置情報"},
    {50219, "Gildnote-Anime Template Download Information", "Gildnote-animeテンプレートダウンロード情報"},
    {50234, "Schedule Data Download Information", "スケジューラデータダウンロード情報"},
    {50236, "WindowsMedia File Download Information", "WindowsMediaファイル　ダウンロード情報"},
    {50237, "Fullbrowser URL", "フルブラウザ URL 情報"},
    {50220, "Insufficient Flash work memory.", "Flashのワークメモリが足りません。"},
    {50221, "Exceeds the upper limit of Flash stack.", "Flashのスタックの上限を超えました。"},
    {50222, "Cannot play this Flash data.", "再生できないFlashデータです。"},
    {50223, "Flash data script does not return.", "Flashデータのスクリプトが復帰しません。"},
    {50224, "Flash data contains invalid script.", "Flashデータに無効なスクリプトがあります。"},
    {50225, "Flash data script contains infinite loop.", "Flashデータのスクリプトに無限ループがあります。"},
    {50226, "Flash frame buffer size is invalid.", "Flashのフレームバッファのサイズが不正です。"},
    {50227, "Flash display frame size is invalid.", "Flashの表示枠のサイズが不正です。"},
    {50228, "Flash data contains JPEG or PNG error.", "FlashデータのJPEGまたはPNGエラーです。"},
    {50229, "Flash data contains sound error.", "Flashデータのサウンドエラーです。"},
    {50230, "Root movie of Flash is unloaded.", "Flashのルートムービーがアンロードされました。"},
    {50231, "Key code sent to Flash is invalid.", "Flashに送られたキーコードが無効です。"},
    {50232, "Ran out of memory while connecting to the network from Flash.", "Flashからのネットワーク接続中にメモリが不足しました。"},
    {50233, "Ran out of memory while loading image data in Flash.", "Flash内の画像データの読み込み中にメモリが不足しました。"},
    {50235, "Reproduction of the sound is not made be sound data including 3Dtrack", "3Dtrackを含むサウンドデータなので音の再生はできません"},
    {32939, "Close", "閉じる"},
    {32940, "Close other", "他を閉じる"},
    {61452, "Do you want to download a PDF file from\n%s?", "PDFファイルを\n%s\nからダウンロードしますか？"},
    {61453, "Load PDF", "PDFの読み込み"},
    {61533, "Exceeds the upper limit of windows.\nDo you want to close window?", "これ以上ウィンドウを開けません。\n開いているウィンドウを閉じますか？"},
    {ids::kFlashModeFile, "&Install&FlashDispMode_En.dat", "&Install&FlashDispMode.dat"},
    {ids::kCertConfirmCaption, "Server Certification Confirm", "サーバ証明書の確認"},
    // The dialog's static text does not wrap: the lines are broken here.
    {ids::kCertConfirmQuestion,
     "The server's certificate could not be verified:\nthe page may not come from the server it names.\n"
     "Accept the certificate for this session only if\nyou trust this server.",
     "サーバ証明書を検証できませんでした。\nページが表示どおりのサーバから送られていない\n可能性があります。\n"
     "このサーバを信頼できる場合だけ、この実行中に\n限り証明書を受け入れてください。"},
    {ids::kCertConfirmChain, "Certificate path:", "証明書のパス:"},
    {ids::kCertConfirmAccept, "Accept", "受け入れる"},
    {ids::kCertConfirmRefuse, "Refuse", "拒否する"},
    {ids::kOptionsCaption, "Options", "オプション"},
    {ids::kPageBrowser, "Browser", "ブラウザ"},
    {ids::kPageNetwork, "Network", "ネットワーク"},
    {ids::kHomePage, "Home page:", "ホームページ:"},
    {ids::kDefaultSettings, "Default Settings", "標準設定"},
    {ids::kUserAgent, "User agent:", "ユーザエージェント:"},
    {ids::kDisplayImages, "Display images", "画像を表示する"},
    {ids::kUseProxy, "Use a proxy server", "プロキシサーバを使う"},
    {ids::kProxyServer, "Proxy server:", "プロキシサーバ:"},
    {ids::kHTTPPort, "HTTP port:", "HTTPポート:"},
    {ids::kHTTPSPort, "HTTPS port:", "HTTPSポート:"},
    {ids::kNoProxyFor, "No proxy for:", "プロキシ除外:"},
    {ids::kHTTP11OverProxy, "Use HTTP/1.1 through the proxy", "プロキシ経由でHTTP/1.1を使う"},
    {ids::kPrimaryDNS, "Primary DNS:", "優先DNS:"},
    {ids::kSecondaryDNS, "Secondary DNS:", "代替DNS:"},
    {ids::kSystemProxy, "Take the desktop's proxy at start", "起動時にPCのプロキシを使う"},
    {ids::kSystemDNS, "Take the desktop's DNS at start", "起動時にPCのDNSを使う"},
    {ids::kSetDefault, "Set default", "標準に戻す"},
    {ids::kBadPort, "The port must be a number from 1 to 65535.\nCorrect the port and press OK again.", "ポートには1から65535までの数を入力してください。"},
    {ids::kSheetOK, "OK", "OK"},
    {ids::kSheetCancel, "Cancel", "キャンセル"},
    {ids::kSheetApply, "Apply", "適用"},
};

}  // namespace

// The work is done by the initialiser of a function-local static, so the table goes to the string
// resources on the first call and later calls find the static already set. Other code can
// therefore call this at any point and as often as it likes. What is handed over is kStrings
// itself, a constant array with static storage, so its entries and the literals they point to stay
// valid for as long as the program runs, whether or not the resources keep their own copy.
void RegisterStringTable()
{
    // The comma expression calls StringResourcesAdd, drops whatever it returns and stores true;
    // the flag exists just to have something to initialise. The language makes this once-only even
    // when two threads arrive together: the second waits until the first has finished. If the call
    // threw, the static would count as not yet initialised and the next caller would try again. A
    // plain static bool tested and set by hand would give neither guarantee.
    static const bool registered = (plat::ui::StringResourcesAdd(kStrings), true);
    (void)registered;
}

// A lookup by number that needs no set-up by the caller, because it registers the table itself.
// The terminal list relies on this: its constructor loads the scroll label, perhaps before
// anything else has asked for a text. Just the number goes in, so placeholders come back as they
// stand in the table: kDownloadDone still holds its %s, and kSimulationModeFile still begins with
// &Install&. Filling in or expanding them is the caller's part.
std::string LoadResString(uint32_t id)
{
    // This has to come before the lookup, or the first text asked for in a run would not be in the
    // resources yet. After the first call it costs little more than a check of the static's guard.
    // The function takes part in no start-up order, which also means that a new caller needs no
    // registration of its own.
    RegisterStringTable();
    // No language is passed, so the choice between the two columns of an entry is the platform's.
    // The result is in the ANSI code page although kStrings is written in UTF-8: its byte length
    // differs from that of the literal for Japanese text, and it must be converted before it is
    // joined to UTF-8 text. Callers that need to notice a number without a text can test for the
    // empty string.
    return plat::ui::LoadString(id);
}

}  // namespace sk3
