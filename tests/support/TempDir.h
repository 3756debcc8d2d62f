// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class cTempDir
{
  public:
    cTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-test-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) root = buf.data();
    }
    ~cTempDir()
    {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    cTempDir(const cTempDir&) = delete;
    cTempDir& operator=(const cTempDir&) = delete;

    // The folder's path with a trailing '/'.
    std::string Path() const { return root + "/"; }
    std::string operator/(const std::string& rel) const { return root + "/" + rel; }

    // Writes a file below the folder (creating its parent folders) and returns its path.
    std::string Write(const std::string& rel, const std::string& bytes) const
    {
        std::filesystem::path p = std::filesystem::path(root) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }

    // Reads a file below the folder; empty when missing.
    std::string Read(const std::string& rel) const
    {
        std::ifstream in(std::filesystem::path(root) / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& rel) const
    {
        return std::filesystem::exists(std::filesystem::path(root) / rel);
    }

  private:
    std::string root;
};
