// A line of text split into words at spaces and tabs.
#pragma once

#include <string>
#include <vector>

class cParams
{
  public:
    cParams() = default;
    cParams(const cParams&) = delete;
    cParams& operator=(const cParams&) = delete;

    // Replaces the words with those of text (null or empty text gives no words).
    void Parse(const char* text);
    // The word at index, or "" when there is no such word.
    const char* Item(int index) const;
    int Count() const { return static_cast<int>(words.size()); }

    std::vector<std::string> words;
};
