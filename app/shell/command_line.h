// The main program's command line: the page to open, the handset, and the start switches.
//
// Every argument that begins with "/" or "-" is an option "name:value"
// (the name compared without regard to case, the value possibly holding
// colons of its own); the first plain argument is the URL. Each option is
// compared with every name in turn, so nothing stops at the first match.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/document.h"

namespace sk3 {

class CSK3StdCommandLineInfo : public plat::ui::CommandLineInfo {
public:
    void ParseParam(std::string_view param, bool isFlag, bool isLast) override;
    // One option with its value; each layer adds its own names.
    virtual void ParseOption(std::string_view name, const std::string& value);

    std::string url;
    std::string skin;
    int32_t noSplash = 0;
    int32_t noInstall = 0;
    int32_t button = 0;
    int32_t abort = 1;
    int32_t diserr = 1;
    int32_t info = 0;

protected:
    // Splits a flag argument into its name and value.
    static void SplitOption(std::string_view param, std::string& name, std::string& value);
};

class CSK3CNTCommandLineInfo : public CSK3StdCommandLineInfo {
public:
    void ParseOption(std::string_view name, const std::string& value) override;
    // Whether a flag argument (without its "/" or "-") names one of the
    // options of either layer; any other is ignored by the parse.
    static bool IsKnownOption(std::string_view param);

    int32_t preview = 0;
    int32_t simulationMode = 0;
    int32_t flashMode = -1;
    int32_t width = 0;
    int32_t height = 0;
    std::string font;

private:
    void ParseSize(const std::string& value);
};

}  // namespace sk3
