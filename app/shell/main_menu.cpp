// The main window's menu: the program's commands by topic, opened as a popup.
#include "app/shell/main_menu.h"

#include <span>
#include <string>

#include "app/shell/main_frame.h"
#include "app/views/view.h"
#include "platform/sys/codepage.h"
#include "platform/ui/resources.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// One item: a command (id), a separator (id 0, no text), texts in UTF-8.
struct Item {
    // Zero has two uses: a row with an empty popup becomes a separator, while a row with a popup
    // becomes a submenu that carries no command of its own. Any other value is the command the
    // menu item sends.
    uint32_t id;
    // An ampersand comes before the letter that picks the item from the keyboard. Text after a
    // tab, as in "&Back\tBackspace", only displays the shortcut; the table does not bind the key.
    const char* english;
    // May be null, and then the English text serves both interface languages.
    const char* japanese;
    // A view of another table, not a copy, so the table it refers to must live as long as this
    // row. The tables here are constants of static lifetime.
    std::span<const Item> popup = {};  // not empty: a popup of these items (id 0)
};
// A top-level entry. Unlike Item it has no id, because it can only open its list.
struct Popup {
    const char* english;
    const char* japanese;
    std::span<const Item> items;
};

constexpr Item kFile[] = {
    {ID_OPEN_FILE, "&Open File...", "ファイルを開く(&O)..."},
    {ID_JUMP_URL, "&Jump to URL...", "URLを指定して移動(&J)..."},
    {0, nullptr, nullptr},
    {ui::ID_APP_EXIT, "E&xit", "終了(&X)"},
};
// Has to stand before kBrowser, whose "New Tab" row refers to it. The span takes its length from
// the array, so a row added here needs no count changed elsewhere.
constexpr Item kNewTab[] = {
    {ID_NEW_TAB_URL, "Input &URL...", "URLを入力(&U)..."},
    {ID_NEW_TAB_LINK, "Open &Link", "リンクを開く(&L)"},
    {ID_NEW_TAB_BOOKMARK, "Select Book&mark...", "ブックマークを選択(&M)..."},
};
constexpr Item kBrowser[] = {
    {ID_HISTORY_BACK, "&Back\tBackspace", "戻る(&B)\tBackspace"},
    {ID_HISTORY_FORWARD, "&Forward", "進む(&F)"},
    {ID_RELOAD, "&Reload", "再読み込み(&R)"},
    {ID_STOP, "&Stop", "中止(&S)"},
    {ID_HOME, "&Home", "ホーム(&H)"},
    {0, nullptr, nullptr},
    {ID_HISTORY, "H&istory...", "履歴(&I)..."},
    {ID_BOOKMARKS, "Boo&kmarks...", "ブックマーク(&K)..."},
    {ID_ADD_BOOKMARK, "&Add Bookmark", "ブックマークに追加(&A)"},
    {0, "&New Tab", "新しいタブ(&N)", kNewTab},
    {0, nullptr, nullptr},
    {ID_RETRY, "Re&Try", "リトライ(&T)"},
    {ID_CACHE_CLEAR, "&Cache Clear", "キャッシュクリア(&C)"},
    {ID_COOKIE_CLEAR, "Coo&Kie Clear", "クッキークリア(&K)"},
};
// The ids are offsets from ID_ENCODING_FIRST, so a row that is moved must take its id along. The
// charset names have no Japanese text and read the same in both languages; only the automatic
// choice is translated.
constexpr Item kEncoding[] = {
    {ID_ENCODING_FIRST, "&Automatic", "自動判別(&A)"},
    {ID_ENCODING_FIRST + 1, "&UTF-8", nullptr},
    {ID_ENCODING_FIRST + 2, "&Shift_JIS", nullptr},
    {ID_ENCODING_FIRST + 3, "ISO-2022-&JP", nullptr},
    {ID_ENCODING_FIRST + 4, "&EUC-JP", nullptr},
    {ID_ENCODING_FIRST + 5, "ISO-8859-&1", nullptr},
    {ID_ENCODING_FIRST + 6, "&GB2312", nullptr},
    {ID_ENCODING_LAST, "&Big5", nullptr},
};
constexpr Item kTools[] = {
    {ID_COMM_SPEED, "Set &Communication Speed...", "通信速度の設定(&C)..."},
    {ID_OVERLOAD, "Communication &Overload", "通信過負荷(&O)"},
    {ID_LOG_SCREEN, "&Log Window", "ログ画面(&L)"},
    {ID_SSL_CERTIFICATES, "&SSL Certificates Screen...", "SSL証明書画面(&S)..."},
    {ID_WINDOW_SIZE, "Compact &Size", "コンパクトサイズ(&S)"},
    {ID_OPTIONS, "&Options...", "オプション(&O)..."},
    {ID_TERMINAL_INFO, "Termi&nal Information Settings...", "端末情報の設定(&N)..."},
    {ID_GPS_LOCATION, "&GPS Location Information Settings...", "GPS位置情報の設定(&G)..."},
    {ID_MY_PROFILE, "&My Profile Settings...", "マイプロフィールの設定(&M)..."},
    {ID_CLIPA_INFO, "View Clipa &Information...", "Clipa情報の表示(&I)..."},
    {ID_VIRTUAL_POINTER, "&Virtual pointer", "仮想ポインタ(&V)"},
    {0, nullptr, nullptr},
    {ID_SCREEN_CAPTURE, "Screen C&apture...", "画面キャプチャ(&A)..."},
    {ID_IMAGE_COPY_SETTINGS, "Imag&e Copy Settings...", "画像コピーの設定(&E)..."},
    {ID_SCREEN_SHOT_CLIPBOARD, "Screen Shot to Cli&pboard", "画面をクリップボードへ(&P)"},
    {0, nullptr, nullptr},
    {ID_VIEW_SOURCE, "&View Source", "ソースの表示(&V)"},
    {0, nullptr, nullptr},
    {ID_TOGGLE_TOOLBAR, "&Tool Bar", "ツールバー(&T)"},
    {ID_TOGGLE_URLBAR, "&URL Bar", "URLバー(&U)"},
    {ID_TOGGLE_STATUSBAR, "Status &Bar", "ステータスバー(&B)"},
};
// The two zoom steps leave the Japanese text null, so "+10%(&I)" and "-10%(&O)" appear unchanged
// in either language.
constexpr Item kPDF[] = {
    {ID_PDF_PROPERTIES, "Pr&operties", "プロパティ(&O)"},
    {ID_PDF_ZOOM_TO, "Zoom &To", "ズーム(&T)"},
    {0, nullptr, nullptr},
    {ID_PDF_ZOOM_IN, "+10%(&I)", nullptr},
    {ID_PDF_ZOOM_OUT, "-10%(&O)", nullptr},
    {ID_PDF_FIT_PAGE, "&Fit Page", "ページに合わせる(&F)"},
    {0, nullptr, nullptr},
    {ID_PDF_ROTATE_RIGHT, "&Clockwise by 90 degree", "右に90度回転(&C)"},
    {ID_PDF_ROTATE_LEFT, "Co&unterclockwise by 90 degree", "左に90度回転(&U)"},
    {0, nullptr, nullptr},
    {ID_PDF_PREV_PAGE, "Go to &Previous Page", "前のページへ(&P)"},
    {ID_PDF_NEXT_PAGE, "Go to &Next Page", "次のページへ(&N)"},
    {ID_PDF_FIRST_PAGE, "Go to &First Page", "最初のページへ(&F)"},
    {ID_PDF_LAST_PAGE, "Go to &Last Page", "最後のページへ(&L)"},
    {0, nullptr, nullptr},
    {ID_PDF_LAYOUT_SINGLE, "&Single Page", "単一ページ(&S)"},
    {ID_PDF_LAYOUT_FACING, "Continuous - &Facing", "連続見開き(&F)"},
    {0, nullptr, nullptr},
    {ID_PDF_SEARCH, "&Search", "検索(&S)"},
    {ID_PDF_LINK_MODE, "Link &Mode", "リンクモード(&M)"},
};
constexpr Item kHelp[] = {
    {ID_HELP_TOPICS, "&Help Topics", "ヘルプ(&H)"},
    {0, nullptr, nullptr},
    {ID_APP_ABOUT, "&About...", "バージョン情報(&A)..."},
};
// The order here is the order of the finished menu, with PDF between Encoding and Tools. A new
// topic needs its own item table above and one row here.
constexpr Popup kMenu[] = {
    {"&File", "ファイル(&F)", kFile},
    {"&Browser", "ブラウザ(&B)", kBrowser},
    {"&Encoding", "文字コード(&E)", kEncoding},
    {"&PDF", "PDF(&P)", kPDF},
    {"&Tools", "ツール(&T)", kTools},
    {"&Help", "ヘルプ(&H)", kHelp},
};

// Picks the text for the interface language and converts it from UTF-8 to the ANSI code page.
std::string Text(const char* english, const char* japanese)
{
    // The null test belongs to the condition: under a Japanese interface "&Big5" has no
    // translation, so the English text is chosen instead of a null pointer.
    const char* utf8 = ui::UiLanguageIsJapanese() && japanese ? japanese : english;
    // Japanese text may have no form in the current code page. The English text is then returned
    // as it stands, which works because the English texts in these tables are plain ASCII.
    return plat::Utf8ToAnsi(utf8).value_or(english);
}

// Calls itself for a row with a popup: for kBrowser, the "New Tab" row first builds a complete
// menu from kNewTab, which is then appended as a submenu. The recursion ends because the tables
// never refer back to themselves.
std::unique_ptr<ui::Menu> BuildItems(std::span<const Item> items)
{
    auto menu = std::make_unique<ui::Menu>();
    for (const Item& item : items) {
        // Must be tested before the id. A popup row also has id 0, so with the tests swapped "New
        // Tab" would turn into a separator and its items would be lost.
        if (!item.popup.empty())
            menu->AppendPopup(Text(item.english, item.japanese), BuildItems(item.popup));
        else if (item.id == 0)
            menu->AppendSeparator();
        else
            menu->Append(ui::mf::String, item.id, Text(item.english, item.japanese));
    }
    return menu;
}

}  // namespace

// Builds a fresh menu at each call and hands it to the caller to own. The language is asked for
// while the texts are made, so a menu built earlier keeps its old language until it is built
// again.
std::unique_ptr<ui::Menu> BuildMainMenu()
{
    auto menu = std::make_unique<ui::Menu>();
    for (const Popup& popup : kMenu) {
        menu->AppendPopup(Text(popup.english, popup.japanese), BuildItems(popup.items));
    }
    return menu;
}

}  // namespace sk3
