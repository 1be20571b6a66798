// Display templates and their file.
#include "app/shell/disp_template.h"

#include <algorithm>
#include <cstring>

#include "app/dialogs/folders.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "common/mbtext.h"
#include "platform/sys/files.h"

namespace sk3 {

namespace {
// Keeps a list of display templates in memory and moves it to and from one file below the user
// data folder. The list is read when the object is made; edits change memory alone until
// WriteTemplateFile is called. Serialize defines one record for both directions, and the records
// follow a header of eight magic bytes and a count. A failed read sets a flag that makes the next
// write put the old file aside first.
constexpr char kMagic[8] = {'T', 'e', 'm', 'p', 'l', 'a', 't', 'e'};
}

// Both branches must handle the same fields in the same order, since the record carries no field
// tags; a change here changes the file format.
void CSK3StdDispTemplate::Serialize(plat::ui::Archive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(name);
        ar << byCharacter << width << height << fontSize;
    } else {
        name = ar.ReadString();
        ar >> byCharacter >> width >> height >> fontSize;
    }
}

CSK3StdDispTemplateList::CSK3StdDispTemplateList() { ReadTemplateFile(); }

// An empty path means there are no settings; reading and writing both test for it.
std::string CSK3StdDispTemplateList::GetTemplateFilePath()
{
    CSK3CNTSettings* settings = GetSettings();
    if (!settings)
        return {};
    return PathBelow(settings->GetUserDataFolder(), settings->GetTemplateFileName());
}

void CSK3StdDispTemplateList::ReadTemplateFile()
{
    m_Templates.clear();
    m_bFileDamaged = false;
    const std::string path = GetTemplateFilePath();
    plat::File file;
    // A file that does not open is no error here: the list stays empty, no box appears, and the
    // saved selection goes back to 0.
    if (path.empty() || !file.open(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read)) {
        if (CSK3CNTSettings* settings = GetSettings())
            settings->SetSelectDispTemplateIndex(0);
        return;
    }
    try {
        plat::ui::Archive ar(file, plat::ui::Archive::Mode::Load);
        char magic[8];
        ar.Read(magic, sizeof magic);
        int32_t count = 0;
        ar >> count;
        if (std::memcmp(magic, kMagic, sizeof magic) != 0 || count < 0)
            throw plat::ui::ArchiveException(plat::ui::ArchiveException::Cause::BadFormat, "templates: bad header");
        // A larger count is cut: of 250 records the first 100 are read.
        count = std::min(count, kMaxTemplates);
        for (int32_t i = 0; i < count; ++i) {
            CSK3StdDispTemplate t;
            t.Serialize(ar);
            m_Templates.push_back(std::move(t));
        }
    } catch (const plat::ui::ArchiveException&) {
        file.close();
        // Records read before the fault go too, so the list is either complete or empty.
        m_Templates.clear();
        m_bFileDamaged = true;
        SK3CaptionBox(nullptr, LoadResString(ids::kTemplateReadFailed) + "\n\"" + path + "\"", SK3MessageBoxTitle(),
                      0x30);
    }
}

void CSK3StdDispTemplateList::WriteTemplateFile()
{
    const std::string path = GetTemplateFilePath();
    if (CSK3CNTSettings* settings = GetSettings())
        CreateFolderTree(settings->GetUserDataFolder());
    // The list holds none of what the unread file had: the user finds it beside the new one.
    if (m_bFileDamaged && !path.empty() && plat::FileExists(path)) {
        if (!KeepDamagedFile(path)) {
            SK3CaptionBox(nullptr, LoadResString(ids::kTemplateSaveFailed) + "\n\"" + path + "\"", SK3MessageBoxTitle(),
                          0x30);
            return;
        }
        m_bFileDamaged = false;
    }
    // The lambda fills whatever path ReplaceFile hands it and returns false at a failed step, so a
    // half-written list is not reported as stored.
    const bool written = !path.empty() && ReplaceFile(path, [this](const std::string& to) {
        plat::File file;
        if (!file.open(to, plat::FileAccess::Write, plat::FileCreation::CreateAlways))
            return false;
        try {
            plat::ui::Archive ar(file, plat::ui::Archive::Mode::Store);
            ar.Write(kMagic, sizeof kMagic);
            ar << GetTemplateCount();
            for (CSK3StdDispTemplate& t : m_Templates)
                t.Serialize(ar);
            // Closed inside the try, so that an archive error raised here also ends in false.
            ar.Close();
        } catch (const plat::ui::ArchiveException&) {
            return false;
        }
        // The handle is taken out of the File object so that the result of closing it counts too.
        return plat::FileClose(file.release());
    });
    // An empty list that could not be written is passed over in silence.
    if (!written && !m_Templates.empty())
        SK3CaptionBox(nullptr, LoadResString(ids::kTemplateSaveFailed) + "\n\"" + path + "\"", SK3MessageBoxTitle(),
                      0x30);
}

bool CSK3StdDispTemplateList::GetTemplate(int32_t index, CSK3StdDispTemplate& out) const
{
    if (index < 0 || index > GetTemplateCount() - 1)
        return false;
    out = m_Templates[static_cast<size_t>(index)];
    return true;
}

bool CSK3StdDispTemplateList::SetTemplate(int32_t index, const CSK3StdDispTemplate& value)
{
    if (index < 0 || index > GetTemplateCount() - 1)
        return false;
    m_Templates[static_cast<size_t>(index)] = value;
    return true;
}

// Later templates move down by one: after removing 2, the old 3 is 2, so an index kept elsewhere
// may need adjusting. An index out of range changes nothing.
void CSK3StdDispTemplateList::RemoveTemplate(int32_t index)
{
    if (index >= 0 && index < GetTemplateCount())
        m_Templates.erase(m_Templates.begin() + index);
}

// Returns the first exact match, upper and lower case being different, or -1.
int32_t CSK3StdDispTemplateList::FindTemplate(std::string_view name) const
{
    for (size_t i = 0; i < m_Templates.size(); ++i)
        if (m_Templates[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

bool CSK3StdDispTemplateList::AddTemplate(const CSK3StdDispTemplate& value)
{
    if (!IsNotFull()) {
        SK3CaptionBox(nullptr, LoadResString(ids::kTemplatesFull), SK3MessageBoxTitle(), 0x40);
        return false;
    }
    // A known name is overwritten in place, so it keeps its index and the list does not grow.
    if (const int32_t at = FindTemplate(value.name); at >= 0)
        return SetTemplate(at, value);
    m_Templates.push_back(value);
    return true;
}

}  // namespace sk3
