// The Image Copy Settings dialog and the picture routines behind the capture's copy and save.
#include "app/dialogs/picture_dialogs.h"

#include "app/dialogs/dialog_controls.h"
#include "app/shell/containers.h"
#include "app/shell/message_boxes.h"
#include "app/shell/strings.h"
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

// ---- Image Copy Settings ----

namespace {

constexpr int32_t kWidth = 340;
constexpr int32_t kEditLeft = 230;

std::vector<ui::DialogControl> ImageCopyControls()
{
    return {dlg::Label(ids::kImageWidth, 10, 10, kEditLeft - 4),
            dlg::Edit(IDC_IMAGE_WIDTH, kEditLeft, 10, kWidth - 10),
            dlg::Label(ids::kImageHeight, 10, 40, kEditLeft - 4),
            dlg::Edit(IDC_IMAGE_HEIGHT, kEditLeft, 40, kWidth - 10),
            dlg::Check(ids::kImageKeepRatio, IDC_IMAGE_KEEP_RATIO, 10, 70, kWidth - 10),
            dlg::Check(ids::kImageGrey, IDC_IMAGE_GREY, 10, 96, kWidth - 10),
            dlg::Label(ids::kImageBits, 10, 124, kEditLeft - 4),
            dlg::Edit(IDC_IMAGE_BITS, kEditLeft, 124, kWidth - 10),
            dlg::Check(ids::kImageBorder, IDC_IMAGE_BORDER, 10, 156, kWidth - 10),
            dlg::OkButton(kWidth / 2, 190),
            dlg::CancelButton(kWidth / 2, 190)};
}

}  // namespace

CDlgImageCopy::CDlgImageCopy(const PictureSettings& settings, int printOption, ui::Window* parent)
    : Dialog({270, LoadResString(ids::kImageCopyCaption), kWidth, 226, ImageCopyControls()}, parent),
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
            return;
        }
    }
    edited[kPicKeepRatio] = IsButtonChecked(IDC_IMAGE_KEEP_RATIO) ? 1 : 0;
    edited[kPicGrey] = IsButtonChecked(IDC_IMAGE_GREY) ? 1 : 0;
    edited[kPicBorder] = IsButtonChecked(IDC_IMAGE_BORDER) ? 1 : 0;
    m_settings = edited;
    Dialog::OnOK();
}

}  // namespace sk3
