// The main program's command line.
#include "app/shell/command_line.h"

#include <strings.h>

#include "common/mbtext.h"

namespace sk3 {

namespace {

// The lengths are compared first because strncasecmp looks at name.size() characters only: without
// that test "ur" would match "url". The view needs no terminating zero.
bool Is(std::string_view name, const char* option)
{
    return name.size() == std::char_traits<char>::length(option) &&
           strncasecmp(name.data(), option, name.size()) == 0;
}

}  // namespace

// Leading colons are dropped both before the name and before the value, while later ones stay in
// the value: "size:240:320" gives "size" and "240:320".
void CSK3StdCommandLineInfo::SplitOption(std::string_view param, std::string& name, std::string& value)
{
    value = std::string(param);
    mbtext::StrTrimLeft(value, ":");
    name = mbtext::StrNextToken(value, ":");
    mbtext::StrTrimLeft(value, ":");
}

// The first non-empty url or skin wins, so a repeat changes nothing. The bare switches ignore
// their value ("nosplash:0" still sets 1), whereas abort and diserr start at 1 and are cleared by
// a value of zero.
void CSK3StdCommandLineInfo::ParseOption(std::string_view name, const std::string& value)
{
    if (Is(name, "url") && url.empty())
        url = value;
    if (Is(name, "skin") && skin.empty())
        skin = value;
    if (Is(name, "nosplash"))
        noSplash = 1;
    if (Is(name, "noinstall"))
        noInstall = 1;
    if (Is(name, "button"))
        button = 1;
    if (Is(name, "abort"))
        abort = mbtext::LeadingDecimal(value) != 0 ? 1 : 0;
    if (Is(name, "diserr"))
        diserr = mbtext::LeadingDecimal(value) != 0 ? 1 : 0;
    if (Is(name, "info"))
        info = 1;
}

void CSK3StdCommandLineInfo::ParseParam(std::string_view param, bool isFlag, bool)
{
    // A plain argument shares `url` with the "url" option, so whichever comes first on the line is
    // kept.
    if (!isFlag) {
        if (url.empty())
            url = std::string(param);
        return;
    }
    std::string name, value;
    SplitOption(param, name, value);
    // This call is virtual: in a CSK3CNTCommandLineInfo it reaches the override, which runs this
    // layer's names first.
    ParseOption(name, value);
}

void CSK3CNTCommandLineInfo::ParseOption(std::string_view name, const std::string& value)
{
    CSK3StdCommandLineInfo::ParseOption(name, value);
    if (Is(name, "preview"))
        preview = 1;
    if (Is(name, "mode")) {
        const int32_t mode = mbtext::LeadingDecimal(value);
        // A mode outside 0 to 8 becomes 0 and replaces one given earlier: "mode:9" leaves 0.
        simulationMode = mode >= 0 && mode <= 8 ? mode : 0;
    }
    if (Is(name, "flmode"))
        flashMode = mbtext::LeadingDecimal(value);
    if (Is(name, "size"))
        ParseSize(value);
    if (Is(name, "font") && !value.empty()) {
        // Clearing bit 0x20 makes an ASCII letter upper case, so "medium" passes as 'M'. Only the
        // first letter is checked, and the value is stored as typed.
        const char first = static_cast<char>(value[0] & ~0x20);
        if (first == 'S' || first == 'M' || first == 'L' || first == 'X')
            font = value;
    }
}

bool CSK3CNTCommandLineInfo::IsKnownOption(std::string_view param)
{
    // This list must stay in step with the names in both ParseOption methods; a name added only
    // there would be reported as unknown although it is obeyed.
    static constexpr const char* kNames[] = {"url",  "skin",    "nosplash", "noinstall", "button", "abort", "diserr",
                                             "info", "preview", "mode",     "flmode",    "size",   "font"};
    std::string name, value;
    SplitOption(param, name, value);
    for (const char* known : kNames)
        if (Is(name, known))
            return true;
    return false;
}

// "240:320" sets both sizes, "240:" sets the width and a height of 0, and "240" alone sets the
// height and leaves the width as it was. A part that does not parse zeroes both.
void CSK3CNTCommandLineInfo::ParseSize(const std::string& value)
{
    const size_t colon = value.find(':');
    uint32_t number = 0;
    if (colon != std::string::npos && colon > 0) {
        if (!mbtext::ParseUnsigned(std::string_view(value).substr(0, colon), number)) {
            width = height = 0;
            return;
        }
        width = static_cast<int32_t>(number);
    }
    if (colon == std::string::npos || colon + 1 < value.size()) {
        const std::string_view rest = colon == std::string::npos ? std::string_view(value)
                                                                  : std::string_view(value).substr(colon + 1);
        if (!mbtext::ParseUnsigned(rest, number)) {
            width = height = 0;
            return;
        }
        height = static_cast<int32_t>(number);
    } else {
        height = 0;
    }
}

}  // namespace sk3
