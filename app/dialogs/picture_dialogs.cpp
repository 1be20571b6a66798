// The Image Copy Settings dialog and the picture routines behind the capture's copy and save.
#include "app/dialogs/picture_dialogs.h"

#include <algorithm>
#include <filesystem>

#include "app/dialogs/dialog_controls.h"
#include "app/shell/containers.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "platform/sys/path.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr int32_t kMaxBits = 8;

// A channel cut to its top `bits` bits, spread back over the whole range.
uint32_t Quantize(uint32_t channel, int32_t bits)
{
    if (bits >= kMaxBits)
        return channel;
    const uint32_t levels = (1u << bits) - 1u;
    return (channel >> (kMaxBits - bits)) * 255u / levels;
}

bool InRange(const PictureSettings& s)
{
    const auto scale = [](int32_t v) { return v >= kPicScaleLow && v <= kPicScaleHigh; };
    return scale(s[kPicWidth]) && scale(s[kPicHeight]) && s[kPicBits] >= 1 && s[kPicBits] <= kMaxBits;
}

}  // namespace

bool PreparePicture(const plat::gfx::Surface& picture, const PictureSettings& settings, CSK3DibSection& out)
{
    if (!InRange(settings) || picture.width() <= 0 || picture.height() <= 0)
        return false;
    const int32_t heightScale = settings[kPicKeepRatio] ? settings[kPicWidth] : settings[kPicHeight];
    const int64_t width = int64_t{picture.width()} * settings[kPicWidth] / 100;
    const int64_t height = int64_t{picture.height()} * heightScale / 100;
    if (width < 1 || height < 1 || width > kPicLargestSide || height > kPicLargestSide)
        return false;
    if (!out.CreateDib(static_cast<int32_t>(width), static_cast<int32_t>(height)))
        return false;
    const int32_t bits = settings[kPicBits];
    for (int32_t y = 0; y < height; ++y) {
        const auto sy = static_cast<int32_t>(int64_t{y} * picture.height() / height);
        for (int32_t x = 0; x < width; ++x) {
            const plat::gfx::Rgb c = picture.pixel(static_cast<int32_t>(int64_t{x} * picture.width() / width), sy);
            uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (settings[kPicGrey]) {
                // The eye's weights, so that a grey picture keeps the page's contrast.
                r = g = b = (r * 299 + g * 587 + b * 114) / 1000;
            }
            out.SetPixel(x, y, Quantize(r, bits) << 16 | Quantize(g, bits) << 8 | Quantize(b, bits));
        }
    }
    return true;
}

bool PictureToClipboard(const plat::gfx::Surface& picture, const PictureSettings& settings)
{
    CSK3DibSection dib;
    if (!PreparePicture(picture, settings, dib))
        return false;
    std::vector<uint8_t> bytes = dib.CopyToGlobal();
    if (bytes.empty())
        return false;
    ui::ClipboardSetPicture(std::move(bytes));
    return true;
}

bool SavePictureFile(std::string_view path, const plat::gfx::Surface& picture, const PictureSettings& settings)
{
    CSK3DibSection dib;
    return PreparePicture(picture, settings, dib) && dib.SaveBMP(path);
}

bool PrintPicture(plat::gfx::PrintTarget& printer, int32_t screenDotsPerInch, const plat::gfx::Surface& picture,
                  const PictureSettings& settings)
{
    CSK3DibSection dib;
    if (screenDotsPerInch <= 0 || !PreparePicture(picture, settings, dib))
        return false;
    auto page = plat::gfx::Surface::Create(dib.Width(), dib.Height(), 32);
    if (!page)
        return false;
    for (int32_t y = 0; y < dib.Height(); ++y)
        for (int32_t x = 0; x < dib.Width(); ++x)
            page->setPixel(x, y, dib.GetPixel(x, y));
    const plat::Rect area = printer.printableArea();
    int64_t width = int64_t{dib.Width()} * printer.dotsPerInch() / screenDotsPerInch;
    int64_t height = int64_t{dib.Height()} * printer.dotsPerInch() / screenDotsPerInch;
    // Cut off at the paper's edge the picture would be lost in part: it is made smaller instead.
    if (width > area.width() || height > area.height()) {
        const double fit = std::min(double(area.width()) / double(width), double(area.height()) / double(height));
        width = std::max<int64_t>(1, static_cast<int64_t>(double(width) * fit));
        height = std::max<int64_t>(1, static_cast<int64_t>(double(height) * fit));
    }
    const plat::Rect place{area.left, area.top, area.left + static_cast<int32_t>(std::max<int64_t>(1, width)),
                           area.top + static_cast<int32_t>(std::max<int64_t>(1, height))};
    if (!printer.StartDoc())
        return false;
    if (!printer.StartPage() || !printer.DrawPicture(*page, place) || !printer.EndPage()) {
        printer.AbortDoc();
        return false;
    }
    return printer.EndDoc();
}

// ---- Image Copy Settings ----

namespace {

constexpr int32_t kWidth = 340;
constexpr int32_t kEditLeft = 230;
constexpr int32_t kPrintWidth = 460;

// The settings' boxes from `top` down, at most `right` wide.
std::vector<ui::DialogControl> ImageCopyControls(int32_t top, int32_t right)
{
    return {dlg::Label(ids::kImageWidth, 10, top, kEditLeft - 4),
            dlg::Edit(IDC_IMAGE_WIDTH, kEditLeft, top, right),
            dlg::Label(ids::kImageHeight, 10, top + 30, kEditLeft - 4),
            dlg::Edit(IDC_IMAGE_HEIGHT, kEditLeft, top + 30, right),
            dlg::Check(ids::kImageKeepRatio, IDC_IMAGE_KEEP_RATIO, 10, top + 60, right),
            dlg::Check(ids::kImageGrey, IDC_IMAGE_GREY, 10, top + 86, right),
            dlg::Label(ids::kImageBits, 10, top + 114, kEditLeft - 4),
            dlg::Edit(IDC_IMAGE_BITS, kEditLeft, top + 114, right),
            dlg::Check(ids::kImageBorder, IDC_IMAGE_BORDER, 10, top + 146, right)};
}

ui::DialogTemplate ImageCopyTemplate()
{
    std::vector<ui::DialogControl> controls = ImageCopyControls(10, kWidth - 10);
    controls.push_back(dlg::OkButton(kWidth / 2, 190));
    controls.push_back(dlg::CancelButton(kWidth / 2, 190));
    return {270, LoadResString(ids::kImageCopyCaption), kWidth, 226, std::move(controls)};
}

ui::DialogTemplate PrintImageTemplate(const plat::gfx::Surface& picture)
{
    std::vector<ui::DialogControl> controls = {
        dlg::Label(ids::kPrintPrinter, 10, 10, kPrintWidth - 10),
        dlg::Label(ids::kPrintFile, 10, 40, 80),
        dlg::Edit(IDC_PRINT_FILE, 80, 40, kPrintWidth - 10),
    };
    ui::DialogControl size = dlg::Label(ids::kPrintPictureSize, 10, 70, kPrintWidth - 10);
    size.text += " " + std::to_string(picture.width()) + " x " + std::to_string(picture.height());
    controls.push_back(std::move(size));
    for (ui::DialogControl& c : ImageCopyControls(104, kEditLeft + 110))
        controls.push_back(std::move(c));
    controls.push_back(dlg::OkButton(kPrintWidth / 2, 284));
    controls.push_back(dlg::CancelButton(kPrintWidth / 2, 284));
    return {271, LoadResString(ids::kPrintCaption), kPrintWidth, 320, std::move(controls)};
}

PictureSettings FromPrintBlock(const PrintBlock& block)
{
    PictureSettings settings{};
    std::copy(block.begin(), block.end(), settings.begin());
    return settings;
}

}  // namespace

CDlgImageCopy::CDlgImageCopy(const PictureSettings& settings, int printOption, ui::Window* parent)
    : CDlgImageCopy(ImageCopyTemplate(), settings, printOption, parent)
{
}

CDlgImageCopy::CDlgImageCopy(ui::DialogTemplate dialogTemplate, const PictureSettings& settings, int printOption,
                             ui::Window* parent)
    : Dialog(std::move(dialogTemplate), parent),
      m_settings(settings),
      m_nPrintOption(printOption)
{
}

bool CDlgImageCopy::OnInitDialog()
{
    SetItemText(IDC_IMAGE_WIDTH, std::to_string(m_settings[kPicWidth]));
    SetItemText(IDC_IMAGE_HEIGHT, std::to_string(m_settings[kPicHeight]));
    SetItemText(IDC_IMAGE_BITS, std::to_string(m_settings[kPicBits]));
    CheckButton(IDC_IMAGE_KEEP_RATIO, m_settings[kPicKeepRatio] != 0);
    CheckButton(IDC_IMAGE_GREY, m_settings[kPicGrey] != 0);
    CheckButton(IDC_IMAGE_BORDER, m_settings[kPicBorder] != 0);
    ui::WindowEnable(GetItem(IDC_IMAGE_BORDER), m_nPrintOption != 0);
    return true;
}

void CDlgImageCopy::OnOK()
{
    PictureSettings edited = m_settings;
    if (!ReadSettings(edited))
        return;
    m_settings = edited;
    Dialog::OnOK();
}

bool CDlgImageCopy::ReadSettings(PictureSettings& edited)
{
    struct Field {
        uint32_t id;
        size_t index;
        int32_t low;
        int32_t high;
    };
    for (const Field& f : {Field{IDC_IMAGE_WIDTH, kPicWidth, kPicScaleLow, kPicScaleHigh},
                           Field{IDC_IMAGE_HEIGHT, kPicHeight, kPicScaleLow, kPicScaleHigh},
                           Field{IDC_IMAGE_BITS, kPicBits, 1, kMaxBits}}) {
        if (!dlg::ParseNumber(GetItemText(f.id), f.low, f.high, edited[f.index])) {
            (void)SK3WarningBox(this, ids::kBadNumber);
            ui::FocusSet(GetItem(f.id));
            return false;
        }
    }
    edited[kPicKeepRatio] = IsButtonChecked(IDC_IMAGE_KEEP_RATIO) ? 1 : 0;
    edited[kPicGrey] = IsButtonChecked(IDC_IMAGE_GREY) ? 1 : 0;
    edited[kPicBorder] = IsButtonChecked(IDC_IMAGE_BORDER) ? 1 : 0;
    return true;
}

// ---- Print Image ----

CDlgPrintImage::CDlgPrintImage(const plat::gfx::Surface& picture, const PrintBlock& block, int printOption,
                               ui::Window* parent)
    : CDlgImageCopy(PrintImageTemplate(picture), FromPrintBlock(block), printOption, parent)
{
}

bool CDlgPrintImage::OnInitDialog()
{
    CDlgImageCopy::OnInitDialog();
    // Next to the saved captures, where the user looks for pictures.
    CSK3CNTSettings* settings = sk3::GetSettings();
    std::string folder = settings ? settings->GetImageFilePath() : std::string();
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    SetItemText(IDC_PRINT_FILE, folder + "Print.pdf");
    return true;
}

void CDlgPrintImage::OnOK()
{
    PictureSettings edited = m_settings;
    if (!ReadSettings(edited))
        return;
    const std::optional<std::string> file = plat::NativePath(GetItemText(IDC_PRINT_FILE));
    std::error_code error;
    if (!file || std::filesystem::path(*file).filename().empty() ||
        !std::filesystem::is_directory(std::filesystem::path(*file).parent_path(), error)) {
        (void)SK3WarningBox(this, ids::kPrintBadFile);
        ui::FocusSet(GetItem(IDC_PRINT_FILE));
        return;
    }
    m_settings = edited;
    m_pPrinter = std::make_unique<plat::gfx::PrintTarget>(*file);
    Dialog::OnOK();
}

}  // namespace sk3
