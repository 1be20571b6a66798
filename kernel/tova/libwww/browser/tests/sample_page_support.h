// Browser tests: the sample pages of tests/pages, read as the tests that load them need them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The bytes of a page of the test pages folder (tests/pages), "" when it cannot be read.
inline std::string ReadTestPage(const std::string& name)
{
    std::ifstream in(std::string(NX_SOURCE_DIR) + "/tests/pages/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
