// A text file read whole and split into lines at carriage returns, blanks trimmed.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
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
    // Line index itself, without copying; null past the end. Valid until Load or Clear.
    const char* Line(uint32_t index) const { return index < lines.size() ? lines[index] : nullptr; }
    uint32_t LineCount() const { return static_cast<uint32_t>(lines.size()); }
    void Clear();

    // Indexes every line that begins with marker by the text after the marker, cut to at
    // most keyBytes bytes (as a line fetched into a buffer of keyBytes + 2 is cut); the
    // first line of each key is kept. Cleared with the text.
    void IndexMarkedLines(char marker, uint32_t keyBytes);
    // The first line indexed under key, or -1.
    int32_t FindMarkedLine(std::string_view key) const;

  private:
    char* text = nullptr;
    std::vector<char*> lines;
    std::unordered_map<std::string_view, int32_t> marked;
};
