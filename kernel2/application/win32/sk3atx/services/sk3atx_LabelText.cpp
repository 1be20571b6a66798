// The label table. Its texts are the system's own and read as the first
// line's user-interface texts read (the same words under other numbers), so
// a row names the first line's text; the two rows the first line has no
// text for carry their own.
#include "application/win32/sk3atx/services/sk3atx_LabelText.h"

#include "kernel/application/win32/sk3atx/texts/sk3atx_UITextTable.h"

namespace tova2 {

namespace {

struct TLabelRow {
    int32_t fFirstLineText;  // -1: the row's own texts below
    const char* fJapanese;
    const char* fEnglish;
};

constexpr TLabelRow kLabelRows[] = {
    {0, nullptr, nullptr},  // :
    {1, nullptr, nullptr},  // To:
    {2, nullptr, nullptr},  // Sub:
    {3, nullptr, nullptr},  // Body:
    {4, nullptr, nullptr},  // Phone number:
    {5, nullptr, nullptr},  // Simulate mode :
    {6, nullptr, nullptr},  // Communication log output mode:
    {7, nullptr, nullptr},  // URL
    {8, nullptr, nullptr},  // POST parameter:
    {9, nullptr, nullptr},  // Simple mode
    {10, nullptr, nullptr},  // Full mode
    {11, nullptr, nullptr},  // HTML error.
    {12, nullptr, nullptr},  // XML(SAX) error.
    {13, nullptr, nullptr},  // Content load error.
    {14, nullptr, nullptr},  // ==<Start checking HTML>==
    {15, nullptr, nullptr},  // ==<HTML check completed>==
    {16, nullptr, nullptr},  // Ignored the <%s> tag because it is not available.
    {17, nullptr, nullptr},  // Ignored the "%s" attribute because it is not available in th
    {18, nullptr, nullptr},  // Ignored incorrect value "%s" specified for "%s" set in <%s>.
    {19, nullptr, nullptr},  // No error.
    {20, nullptr, nullptr},  // Loaded size:
    {21, nullptr, nullptr},  // Completed loading.
    {22, nullptr, nullptr},  // Are you sure you want to send the mobile phone information?
    {44, nullptr, nullptr},  // id:
    {35, nullptr, nullptr},  // data:
    {25, nullptr, nullptr},  // Parameters:
    {44, nullptr, nullptr},  // id:
    {27, nullptr, nullptr},  // body:
    {28, nullptr, nullptr},  // url:
    {29, nullptr, nullptr},  // Nexamovie Content Download
    {30, nullptr, nullptr},  // Faceline data download
    {32, nullptr, nullptr},  // Melody download
    {44, nullptr, nullptr},  // id:
    {35, nullptr, nullptr},  // data:
    {36, nullptr, nullptr},  // Streaming
    {37, nullptr, nullptr},  // Number of times to play:
    {38, nullptr, nullptr},  // times
    {39, nullptr, nullptr},  // Expiration:
    {40, nullptr, nullptr},  // till 
    {41, nullptr, nullptr},  // Period of play limit:
    {42, nullptr, nullptr},  // from
    {43, nullptr, nullptr},  // days
    {44, nullptr, nullptr},  // id:
    {45, nullptr, nullptr},  // This Faceline movie can be redistributed
    {46, nullptr, nullptr},  // Submit
    {47, nullptr, nullptr},  // Reset
    {56, nullptr, nullptr},  // No content is available.(204).
    {57, nullptr, nullptr},  // Input error(205)
    {58, nullptr, nullptr},  // URL address changed.
    {59, nullptr, nullptr},  // URL address is not valid. (301)
    {60, nullptr, nullptr},  // URL address is not valid. (302)
    {61, nullptr, nullptr},  // Invalid data.\r\nConnection cannot be established.(400)
    {62, nullptr, nullptr},  // Password is not correct.(401)
    {63, nullptr, nullptr},  // Authentication type is not supported.(401)
    {64, nullptr, nullptr},  // Connection failed.(403)
    {65, nullptr, nullptr},  // Page is not found.(404)
    {66, nullptr, nullptr},  // No response(408)
    {67, nullptr, nullptr},  // Address is not valid.(451)
    {68, nullptr, nullptr},  // Unable to download. Data exceeds maximum size(452)
    {69, nullptr, nullptr},  // Unable to retrieve the requested URL(504)
    {70, nullptr, nullptr},  // Transmission failed.(552)
    {71, nullptr, nullptr},  // Registration is in progress.(554)
    {72, nullptr, nullptr},  // Syntax error
    {73, nullptr, nullptr},  // Size of this page is not supported.
    {74, nullptr, nullptr},  // Memory shrtage\r\nReturn to start.
    {158, nullptr, nullptr},  // Too much data was entered.
    {76, nullptr, nullptr},  // Your terminal ID and BREK card ID is requested.\r\nSend?
    {77, nullptr, nullptr},  // Card error
    {78, nullptr, nullptr},  // Time out
    {98, nullptr, nullptr},  // Connection interrupted.
    {80, nullptr, nullptr},  // Service is not registered.
    {81, nullptr, nullptr},  // Connection failed.
    {82, nullptr, nullptr},  // Out of service area
    {83, nullptr, nullptr},  // Please wait.
    {84, nullptr, nullptr},  // Quit?
    {85, nullptr, nullptr},  // Establishing SSL session.\r\n(Authenticating)
    {86, nullptr, nullptr},  // Your certificate is requested.\r\nSend your certificate?
    {87, nullptr, nullptr},  // Authenticating
    {88, nullptr, nullptr},  // Displaying SSL Page.
    {89, nullptr, nullptr},  // SSL session is released.
    {90, nullptr, nullptr},  // This certificate has expired.\r\nDo you connect?
    {91, nullptr, nullptr},  // Root certificate has expired.\r\nDo you connect?
    {92, nullptr, nullptr},  // This site is not certified.\r\nDo you connect?
    {93, nullptr, nullptr},  // This certificate is not valid for this URL.\r\nDo you connec
    {94, nullptr, nullptr},  // Root certificate is not valid.
    {95, nullptr, nullptr},  // Certificate is rejected.(tampered)
    {96, nullptr, nullptr},  // SSL session failed.
    {97, nullptr, nullptr},  // SSL session cannot be established.
    {98, nullptr, nullptr},  // Connection interrupted.
    {99, nullptr, nullptr},  // SSL session was terminated.
    {100, nullptr, nullptr},  // file open error.
    {101, nullptr, nullptr},  // file read error.
    {102, nullptr, nullptr},  // Do you want to load %s?
    {-1, "\x90\xB3\x82\xB5\x82\xAD\x95\\\x8E\xA6\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\x83_\x83" "E\x83\x93\x83\x8D\x81[\x83h\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H", "The data may not be displayed correctly.Download?"},
    {104, nullptr, nullptr},  // Download?
    {105, nullptr, nullptr},  // Content length exceeds 500KB.\nDownload?
    {106, nullptr, nullptr},  // Unable to download.\nData exceeds maximun size.
    {107, nullptr, nullptr},  // OnlY first page can be displayed.
    {108, nullptr, nullptr},  // The data is not supported.\nUnable to display.
    {109, nullptr, nullptr},  // PDF file loaded completely.\nSearching whole PDF file.
    {110, nullptr, nullptr},  // PDF file is not loaded completely.\nSearching current page o
    {111, nullptr, nullptr},  // Server does not support PDF file.
    {112, nullptr, nullptr},  // The path is too long.
    {113, nullptr, nullptr},  // The stroke path is too long.
    {114, nullptr, nullptr},  // The image is too large.
    {115, nullptr, nullptr},  // The object is too complex.
    {116, nullptr, nullptr},  // Unsupported bezier curve feature is used.
    {117, nullptr, nullptr},  // Image filter is missing.
    {118, nullptr, nullptr},  // Soft mask for images is not supported.
    {119, nullptr, nullptr},  // Unsupported image feature is used.
    {120, nullptr, nullptr},  // Unsupported font format is used.
    {121, nullptr, nullptr},  // Font is missing.
    {122, nullptr, nullptr},  // Unsupported text feature is used.
    {123, nullptr, nullptr},  // ICC color space is not supported.
    {124, nullptr, nullptr},  // Complex DeviceN color space is not supported.
    {125, nullptr, nullptr},  // Indexed color space is not supported for fills and strokes.
    {126, nullptr, nullptr},  // Patterned color space is not supported.
    {127, nullptr, nullptr},  // Smoothed shading is not supported.
    {128, nullptr, nullptr},  // Unsupported color feature is used.
    {129, nullptr, nullptr},  // Unsupported transparent color feature is used.
    {130, nullptr, nullptr},  // Unsupported feature is used.
    {131, nullptr, nullptr},  // Failed to select link.
    {132, nullptr, nullptr},  // Connect to site to download data?
    {133, nullptr, nullptr},  // Details
    {134, nullptr, nullptr},  // Unable to download Clipa.
    {135, nullptr, nullptr},  // Data error. Unable to download.
    {136, nullptr, nullptr},  // Unable to download data.
    {137, nullptr, nullptr},  // Set the font size to medium in option settings.
    {-1, "\x89\xE6\x96\xCA\x82\xCC\x95\x9D\x82\xF0" "240\x83h\x83" "b\x83g\x81" "A\x8D\x82\x82\xB3\x82\xF0" "240\x83h\x83" "b\x83g\x88\xC8\x8F\xE3\x82\xC9\x90\xDD\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B", "Set screen width to 240 dots and set screen height to 240 dots or more."},
    {139, nullptr, nullptr},  // Error in Clipa data. Unable to download..
    {140, nullptr, nullptr},  // This Clipa can not be saved.
    {142, nullptr, nullptr},  // Exceeds the maximum size.
    {143, nullptr, nullptr},  // Could not load the Gildnote template.
    {144, nullptr, nullptr},  // Exceeds the maximum content size.
    {145, nullptr, nullptr},  // Loaded the Gildnote template.
    {146, nullptr, nullptr},  // [title:%s]
    {169, nullptr, nullptr},  // Version
    {170, nullptr, nullptr},  // Serial Number
    {171, nullptr, nullptr},  // Public Key Algorithm
    {172, nullptr, nullptr},  // Issuer
    {173, nullptr, nullptr},  // Subject
    {174, nullptr, nullptr},  // Validity Start
    {175, nullptr, nullptr},  // Validity End
    {176, nullptr, nullptr},  // %04d.%02d.%02d %02d:%02d:%02d (UTC)
    {177, nullptr, nullptr},  // RSA Publid Key Length
    {180, nullptr, nullptr},  // Showing Clipa can not change the magnification.\nPlease view
};
static_assert(sizeof(kLabelRows) / sizeof(kLabelRows[0]) == kLabelText_Rows, "one entry per row");

constexpr bool RowsNameTexts()
{
    for (const TLabelRow& row : kLabelRows)
        if (row.fFirstLineText >= 0 && (row.fFirstLineText >= int32_t(sizeof(kUITexts) / sizeof(kUITexts[0])) ||
                                        kUITexts[row.fFirstLineText].fNumber != row.fFirstLineText))
            return false;
    return true;
}
static_assert(RowsNameTexts(), "each row names a text of the first line's table");

int32_t gLabelLanguage = 1;

}  // namespace

void SetLabelLanguage(int32_t osLocale) { gLabelLanguage = osLocale; }

int32_t LabelLanguage() { return gLabelLanguage; }

const char* GetLabelText(int32_t row) { return GetLabelTextIn(row, gLabelLanguage); }

const char* GetLabelTextIn(int32_t row, int32_t language)
{
    if (row < 0 || row >= kLabelText_Rows)
        return "";
    const TLabelRow& entry = kLabelRows[row];
    if (entry.fFirstLineText < 0)
        return language == 0 ? entry.fJapanese : entry.fEnglish;
    const TUITextEntry& text = kUITexts[entry.fFirstLineText];
    return language == 0 ? text.fJapanese : text.fEnglish;
}

}  // namespace tova2
