// The main program's string table: the numbers of its texts, in English and Japanese.
#pragma once

#include <cstdint>
#include <string>

namespace sk3 {

// Adds the main program's texts to the string resources (once; later calls do nothing).
void RegisterStringTable();

// The text of a string resource in the interface language (ANSI); empty when missing.
[[nodiscard]] std::string LoadResString(uint32_t id);
// The text in the language asked for.
[[nodiscard]] std::string LoadResStringIn(uint32_t id, bool japanese);

namespace ids {
// Names a file, not a message: the English entry is nexasim_En.chm, the Japanese one nexasim.chm.
// Numbers must be unique over this whole list and also over the entries of kStrings that are
// written as bare numbers: 32939, 32940, 50200 to 50237, 61452, 61453 and 61519 to 61533.
inline constexpr uint32_t kHelpFile = 50002;
// The English text is the same as that of kTemplatesFull, but the Japanese texts differ, one
// speaking of bookmarks and the other of templates, so the two numbers cannot be merged.
inline constexpr uint32_t kBookmarksFull = 50014;
inline constexpr uint32_t kSimulateModeTitle = 50018;
inline constexpr uint32_t kCannotAccessDll = 50019;
inline constexpr uint32_t kCannotStartBrowser = 50020;
inline constexpr uint32_t kCookieQuestion = 50021;
inline constexpr uint32_t kNoInstallation = 50022;
inline constexpr uint32_t kSkinBroken = 50023;
// When the terminal list ends up with no usable handset, this text replaces all the messages
// gathered during the build instead of being added to them.
inline constexpr uint32_t kNoSkins = 50024;
inline constexpr uint32_t kSkinBadVersion = 50025;
inline constexpr uint32_t kNoSource = 50026;
inline constexpr uint32_t kSkinFileUnreadable = 50027;
inline constexpr uint32_t kSourceFileFailed = 50033;
// The simulator's own: a saved source no program here opens.
inline constexpr uint32_t kSourceNotOpened = 50063;
// The simulator's own: the settings store could not be read.
inline constexpr uint32_t kSettingsUnreadable = 50064;
// The simulator's own: user folders whose names the code page cannot write.
inline constexpr uint32_t kUserFoldersUnnamed = 50065;
// The simulator's own: the settings store cannot be written.
inline constexpr uint32_t kSettingsNotWritable = 50066;
// The numbers do not follow the order of the lines: this one belongs between kSkinFileUnreadable
// (50027) and kSourceFileFailed (50033). Look through the whole list before taking a number that
// seems free.
inline constexpr uint32_t kControlUnknown = 50031;
// Drawn into a small picture by the terminal list, which measures the text first. A longer
// translation therefore widens the label and moves its left edge further from the right side of
// the skin.
inline constexpr uint32_t kScrollLabel = 50032;
inline constexpr uint32_t kNoBitmapResource = 50054;
inline constexpr uint32_t kNoDibFile = 50055;
// The opening line of the terminal list's error text. The single failures follow it, each after an
// empty line, so the wording has to work as a heading for several messages.
inline constexpr uint32_t kInstallSkinsAgain = 50056;
inline constexpr uint32_t kTemplatesFull = 50057;
inline constexpr uint32_t kTemplateSaveFailed = 50058;
inline constexpr uint32_t kTemplateReadFailed = 50059;
inline constexpr uint32_t kNoSkinFile = 50060;
inline constexpr uint32_t kTemplateNameTooLong = 50061;
inline constexpr uint32_t kDisplayTooWide = 50062;
// Ends in "II", while kMessageBoxTitle is the same product title without it. The two are not
// interchangeable where a window is looked up or compared by its title.
inline constexpr uint32_t kApplicationTitle = 50100;
inline constexpr uint32_t kBrowserWindowTitle = 50101;
inline constexpr uint32_t kMessageBoxTitle = 50102;
// The ampersand marks the menu's access key, here the "v" of "Act&iveX" being preceded by the
// marked "i". There is no Japanese text in the table entry.
inline constexpr uint32_t kSystemMenuControlInfo = 50802;
// This and the next two numbers carry a %s at the start, to be filled in by whoever shows the
// text. A changed wording must keep exactly one %s, as the argument list is not checked against
// the table.
inline constexpr uint32_t kDownloadDone = 50701;
inline constexpr uint32_t kDownloadFailed = 50702;
inline constexpr uint32_t kDownloadCancelled = 50703;
// The tab in the text separates the caption from the shortcut "Alt+F4". The Japanese caption
// carries its access key in brackets, "(&C)", so that both languages answer to the same key.
inline constexpr uint32_t kSystemMenuClose = 50803;
inline constexpr uint32_t kIllegalScheme = 50602;
inline constexpr uint32_t kOpenTitle = 50038;
// Two parts divided by "|": the extensions shown to the user and the patterns that select the
// files. An extension added to one part has to be added to the other as well, or the dialog would
// show something other than what it filters.
inline constexpr uint32_t kOpenFilter = 50040;
inline constexpr uint32_t kMultipleFiles = 61449;
// A path whose leading &Install& stands for a folder and has to be expanded before the file is
// opened, as the terminal list does with "&Install&\Terminals". The two languages name different
// files.
inline constexpr uint32_t kSimulationModeFile = 61505;
// Built like kSimulationModeFile: an &Install& path with one file for each language. Translating
// the file name in the table would make the program look for another file.
inline constexpr uint32_t kFlashModeFile = 61506;
inline constexpr uint32_t kInputValueError = 61503;
inline constexpr uint32_t kSizeMenu = 61517;
// The next number, 61519, is already taken by the bare entry "50%" in kStrings, and the run goes
// on up to 61533. A constant added here cannot simply count on from 61518.
inline constexpr uint32_t kCloseBrowserDialog = 61518;
// The server certificate's confirmation.
inline constexpr uint32_t kCertConfirmCaption = 50900;
// The line breaks are part of the text, since the dialog does not wrap it. A new wording has to be
// broken by hand to about the same line length in both languages.
inline constexpr uint32_t kCertConfirmQuestion = 50901;
inline constexpr uint32_t kCertConfirmChain = 50902;
inline constexpr uint32_t kCertConfirmAccept = 50903;
inline constexpr uint32_t kCertConfirmRefuse = 50904;
// The SSL certificates screen.
inline constexpr uint32_t kCertScreenCaption = 50905;
inline constexpr uint32_t kCertScreenNone = 50906;
inline constexpr uint32_t kCertScreenFields = 50907;
inline constexpr uint32_t kCertScreenClose = 50908;
// The Options sheet and its pages.
inline constexpr uint32_t kOptionsCaption = 50910;
inline constexpr uint32_t kPageBrowser = 50911;
inline constexpr uint32_t kPageNetwork = 50912;
// The colon is part of this text and of the other field labels of the sheet, so code that places a
// label must not add one.
inline constexpr uint32_t kHomePage = 50913;
// "Default Settings" is a different text from kSetDefault, "Set default", in spite of the similar
// names.
inline constexpr uint32_t kDefaultSettings = 50914;
inline constexpr uint32_t kUserAgent = 50915;
inline constexpr uint32_t kDisplayImages = 50916;
inline constexpr uint32_t kUseProxy = 50917;
inline constexpr uint32_t kProxyServer = 50918;
inline constexpr uint32_t kHTTPPort = 50919;
inline constexpr uint32_t kHTTPSPort = 50920;
inline constexpr uint32_t kNoProxyFor = 50921;
inline constexpr uint32_t kHTTP11OverProxy = 50922;
inline constexpr uint32_t kPrimaryDNS = 50923;
inline constexpr uint32_t kSecondaryDNS = 50924;
// This text and kSystemDNS both say "at start": the wording promises that the desktop's values are
// taken when the program starts, not that later changes are followed.
inline constexpr uint32_t kSystemProxy = 50925;
inline constexpr uint32_t kSystemDNS = 50926;
inline constexpr uint32_t kSetDefault = 50927;
// States the accepted range, 1 to 65535, in words. The check that shows it has to agree: 0 and
// 65536 are refused, 1 and 65535 pass.
inline constexpr uint32_t kBadPort = 50928;
// Separate from kDialogOK, as kSheetCancel is from kDialogCancel, so the sheet's buttons can be
// worded without touching the information dialogs.
inline constexpr uint32_t kSheetOK = 50929;
inline constexpr uint32_t kSheetCancel = 50930;
inline constexpr uint32_t kSheetApply = 50931;
// The information dialogs.
inline constexpr uint32_t kDialogOK = 50940;
inline constexpr uint32_t kDialogCancel = 50941;
inline constexpr uint32_t kSelectWindowCaption = 50942;
inline constexpr uint32_t kSelectWindowPrompt = 50943;
inline constexpr uint32_t kPDFPasswordCaption = 50944;
inline constexpr uint32_t kPDFPasswordPrompt = 50945;
// The Search PDF dialog.
inline constexpr uint32_t kSearchPDFCaption = 51095;
inline constexpr uint32_t kSearchPDFPrompt = 51096;
inline constexpr uint32_t kSearchPDFNext = 51097;
inline constexpr uint32_t kSearchPDFClose = 51098;
// The dialogs a page or a player asks for.
inline constexpr uint32_t kScriptAlertCaption = 51099;
inline constexpr uint32_t kScriptConfirmCaption = 51100;
inline constexpr uint32_t kScriptPromptCaption = 51101;
inline constexpr uint32_t kTextInputCaption = 51102;
inline constexpr uint32_t kAuthCaption = 51103;
inline constexpr uint32_t kAuthUser = 51104;
inline constexpr uint32_t kAuthPassword = 51105;
// The numbers go on from the information dialogs above (50945), with the search and page dialogs
// in between numbered from 51095. The grouping here is by subject, not by value.
inline constexpr uint32_t kVersionCaption = 50946;
inline constexpr uint32_t kVersionLine = 50947;
inline constexpr uint32_t kMailInfoCaption = 50948;
inline constexpr uint32_t kGpsCaption = 50949;
inline constexpr uint32_t kGpsPrompt = 50950;
inline constexpr uint32_t kProfileCaption = 50951;
inline constexpr uint32_t kProfilePrompt = 50952;
inline constexpr uint32_t kTerminalCaption = 50953;
inline constexpr uint32_t kTerminalUse = 50954;
inline constexpr uint32_t kTerminalBattery = 50955;
inline constexpr uint32_t kTerminalSignal = 50956;
inline constexpr uint32_t kTerminalVolume = 50957;
inline constexpr uint32_t kTerminalLevel = 50958;
inline constexpr uint32_t kTerminalOf = 50959;
inline constexpr uint32_t kTerminalPowerBattery = 50960;
inline constexpr uint32_t kTerminalJapanese = 50961;
inline constexpr uint32_t kTerminalClockOwn = 50962;
inline constexpr uint32_t kTerminalBadLevel = 50963;
// The Options sheet's vector-animation, PDF and theme pages.
inline constexpr uint32_t kPageFlash = 50970;
inline constexpr uint32_t kPagePDF = 50971;
inline constexpr uint32_t kPageTheme = 50972;
inline constexpr uint32_t kFlashFontMin = 50973;
inline constexpr uint32_t kFlashFontMax = 50974;
inline constexpr uint32_t kWorkMemory = 50975;
inline constexpr uint32_t kPDFScrollbar = 50976;
inline constexpr uint32_t kBadNumber = 50977;
inline constexpr uint32_t kFontMinAboveMax = 50978;
inline constexpr uint32_t kThemeLabel = 50979;
inline constexpr uint32_t kThemeName = 50980;
// The Options sheet's size page.
inline constexpr uint32_t kPageSize = 50985;
inline constexpr uint32_t kSizeTemplates = 50986;
inline constexpr uint32_t kSizeDefault = 50987;
inline constexpr uint32_t kSizeName = 50988;
inline constexpr uint32_t kSizeByChar = 50989;
inline constexpr uint32_t kSizeWidth = 50990;
inline constexpr uint32_t kSizeHeight = 50991;
inline constexpr uint32_t kSizeFont = 50992;
inline constexpr uint32_t kSizeFontSmall = 50993;
inline constexpr uint32_t kSizeFontMedium = 50994;
inline constexpr uint32_t kSizeFontLarge = 50995;
inline constexpr uint32_t kSizeFontExtraLarge = 50996;
inline constexpr uint32_t kSizeAdd = 50997;
inline constexpr uint32_t kSizeChange = 50998;
inline constexpr uint32_t kSizeRemove = 50999;
inline constexpr uint32_t kSizeBad = 51000;
inline constexpr uint32_t kSizeNoName = 51001;
// The Screen Capture dialog.
inline constexpr uint32_t kCaptureFailed = 50037;
inline constexpr uint32_t kCaptureCaption = 51010;
inline constexpr uint32_t kCaptureSettings = 51011;
inline constexpr uint32_t kCapturePrint = 51012;
inline constexpr uint32_t kCaptureCopyWhole = 51013;
inline constexpr uint32_t kCaptureCopyScreen = 51014;
inline constexpr uint32_t kCaptureClose = 51015;
// The Image Copy Settings dialog and the capture's progress box.
inline constexpr uint32_t kImageCopyCaption = 51020;
inline constexpr uint32_t kImageWidth = 51021;
inline constexpr uint32_t kImageHeight = 51022;
inline constexpr uint32_t kImageKeepRatio = 51023;
inline constexpr uint32_t kImageBorder = 51024;
inline constexpr uint32_t kImageGrey = 51025;
inline constexpr uint32_t kImageBits = 51026;
inline constexpr uint32_t kCaptureProgress = 51027;
// The Print Image dialog.
inline constexpr uint32_t kPrintCaption = 51090;
inline constexpr uint32_t kPrintPrinter = 51091;
inline constexpr uint32_t kPrintFile = 51092;
inline constexpr uint32_t kPrintPictureSize = 51093;
inline constexpr uint32_t kPrintBadFile = 51094;
// The View Log window's save.
inline constexpr uint32_t kLogSaveTitle = 51110;
inline constexpr uint32_t kLogSaveFilter = 51111;
inline constexpr uint32_t kLogSaveFailed = 51112;
// A display taller than the browser lays out.
inline constexpr uint32_t kDisplayTooTall = 51113;
// The navigation dialogs.
inline constexpr uint32_t kInputURLCaption = 51114;
inline constexpr uint32_t kBookmarksCaption = 51115;
inline constexpr uint32_t kHistoryCaption = 51116;
// The snippet card's information.
inline constexpr uint32_t kClipaCaption = 51030;
inline constexpr uint32_t kClipaURL = 51031;
inline constexpr uint32_t kClipaVersion = 51032;
inline constexpr uint32_t kClipaData1 = 51033;
inline constexpr uint32_t kClipaData2 = 51034;
inline constexpr uint32_t kClipaData3 = 51035;
inline constexpr uint32_t kClipaIpId = 51036;
inline constexpr uint32_t kClipaKanaId = 51037;
inline constexpr uint32_t kClipaColorId = 51038;
inline constexpr uint32_t kClipaExpiration = 51039;
inline constexpr uint32_t kClipaDistinction = 51040;
inline constexpr uint32_t kClipaLastModified = 51041;
// The PDF property sheet.
inline constexpr uint32_t kPDFSheetCaption = 51044;
inline constexpr uint32_t kPDFPageProperties = 51045;
inline constexpr uint32_t kPDFPageTasks = 51046;
inline constexpr uint32_t kPDFFile = 51047;
inline constexpr uint32_t kPDFTitle = 51048;
inline constexpr uint32_t kPDFType = 51049;
inline constexpr uint32_t kPDFNoDocument = 51050;
inline constexpr uint32_t kPDFPage = 51051;
inline constexpr uint32_t kPDFOf = 51052;
inline constexpr uint32_t kPDFFirst = 51053;
inline constexpr uint32_t kPDFPrev = 51054;
inline constexpr uint32_t kPDFNext = 51055;
inline constexpr uint32_t kPDFLast = 51056;
inline constexpr uint32_t kPDFZoom = 51057;
inline constexpr uint32_t kPDFZoomSet = 51058;
// The vector-animation page's shared objects and the theme page's preview.
inline constexpr uint32_t kFlashClearShared = 51060;
inline constexpr uint32_t kFlashSharedCleared = 51061;
inline constexpr uint32_t kFlashSharedNotCleared = 51062;
inline constexpr uint32_t kThemePreview = 51063;
// The download, About and communication speed boxes.
inline constexpr uint32_t kDownloadCaption = 51070;
inline constexpr uint32_t kAboutCaption = 51071;
inline constexpr uint32_t kSpeedCaption = 51072;
inline constexpr uint32_t kSpeedAddress = 51073;
inline constexpr uint32_t kSpeedBitRate = 51074;
inline constexpr uint32_t kSpeedMeasure = 51075;
inline constexpr uint32_t kSpeedSimulate = 51076;
inline constexpr uint32_t kSpeedAbort = 51077;
inline constexpr uint32_t kSpeedClose = 51078;
inline constexpr uint32_t kSpeedGiveValues = 51079;
inline constexpr uint32_t kSpeedMeasuring = 51080;
inline constexpr uint32_t kSpeedNotStarted = 51081;
inline constexpr uint32_t kSpeedMeasured = 51082;
inline constexpr uint32_t kSpeedNoResult = 51083;
// Continues from kHistoryCaption (51116), not from its neighbour kSpeedNoResult (51083). It is the
// highest number of the 51000 range in this list.
inline constexpr uint32_t kSpeedTooSlow = 51117;
}  // namespace ids

}  // namespace sk3
