// Pages and helpers of the history tests: tall pages to scroll, and the paths
// a page server was asked for since the test last looked.
#pragma once

#include <string>
#include <vector>

#include "tova/libtova/testing/tova_test_page_server.h"

// A page of `lines` numbered lines, each a link, so that it scrolls and has
// targets to focus.
inline std::string TallPage(const std::string& name, int lines)
{
    std::string html = "<html><head><title>" + name + "</title></head><body>";
    for (int i = 0; i < lines; ++i)
        html += "<p><a href=\"/" + name + "?" + std::to_string(i) + "\">" + name + " line " + std::to_string(i) +
                "</a></p>";
    return html + "</body></html>";
}

// The request paths the server read after the first `seen` of them, which
// becomes the number read.
inline std::vector<std::string> NewPaths(TovaTestPageServer& server, size_t* seen)
{
    const std::vector<std::string> requests = server.Requests();
    std::vector<std::string> paths;
    for (size_t i = *seen; i < requests.size(); ++i) {
        const size_t space = requests[i].find(' ');
        paths.push_back(requests[i].substr(space + 1, requests[i].find(' ', space + 1) - space - 1));
    }
    *seen = requests.size();
    return paths;
}
