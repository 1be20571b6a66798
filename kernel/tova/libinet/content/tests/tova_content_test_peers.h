// Test peers of the content layer: plain POSIX files, and temporary files
// for the tests that read them.
#pragma once

#include <string>

// Opens through the file peers count against this.
int TestPeers_OpenFiles();

// A file with the bytes, removed when the object goes.
class TestTempFile {
public:
    explicit TestTempFile(const std::string& bytes, const char* suffix = ".bin");
    ~TestTempFile();
    TestTempFile(const TestTempFile&) = delete;
    TestTempFile& operator=(const TestTempFile&) = delete;
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};
