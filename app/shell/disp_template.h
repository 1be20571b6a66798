// Display templates: named screen sizes (in characters or dots) with a font size, kept in "Template.dat".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/archive.h"

namespace sk3 {

class CSK3StdDispTemplate {
public:
    // The record: the name as an archive text, then four 32-bit integers.
    void Serialize(plat::ui::Archive& ar);

    std::string name;
    int32_t byCharacter = 1;
    int32_t width = 10;
    int32_t height = 20;
    int32_t fontSize = 20;
};

class CSK3StdDispTemplateList {
public:
    // Reads the file.
    CSK3StdDispTemplateList();
    virtual ~CSK3StdDispTemplateList() = default;

    void ReadTemplateFile();
    void WriteTemplateFile();
    [[nodiscard]] int32_t GetTemplateCount() const { return static_cast<int32_t>(m_Templates.size()); }
    bool GetTemplate(int32_t index, CSK3StdDispTemplate& out) const;
    bool SetTemplate(int32_t index, const CSK3StdDispTemplate& value);
    void RemoveTemplate(int32_t index);
    [[nodiscard]] int32_t FindTemplate(std::string_view name) const;
    [[nodiscard]] bool IsNotFull() const { return GetTemplateCount() < kMaxTemplates; }
    bool AddTemplate(const CSK3StdDispTemplate& value);
    // The file's path: the user data folder and the template file name.
    [[nodiscard]] static std::string GetTemplateFilePath();

    static constexpr int32_t kMaxTemplates = 100;

private:
    std::vector<CSK3StdDispTemplate> m_Templates;
    // The file was there but could not be read: the next write keeps it aside.
    bool m_bFileDamaged = false;
};

}  // namespace sk3
