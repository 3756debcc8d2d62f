// A text file read whole and split into lines at carriage returns, blanks trimmed.
#pragma once

#include <cstdint>
#include <vector>

class cTextBuf
{
  public:
    cTextBuf() = default;
    ~cTextBuf() { Clear(); }
    cTextBuf(const cTextBuf&) = delete;
    cTextBuf& operator=(const cTextBuf&) = delete;

    // Replaces the content with folder\name, looked up as cFile::Open does.
    bool Load(const char* folder, const char* name);
    // Copies line index into dest (at most capacity - 1 bytes and a NUL); false past the end.
    bool GetLine(uint32_t index, char* dest, uint32_t capacity) const;
    void Clear();

  private:
    char* text = nullptr;
    std::vector<char*> lines;
};
