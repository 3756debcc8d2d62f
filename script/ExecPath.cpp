#include "script/ExecPath.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "res/Bytes.h"

#include <cstring>

namespace
{
std::string gProgramFolder;
} // namespace

std::string ProgramFolder()
{
    if (!gProgramFolder.empty()) return gProgramFolder;
    std::string program;
    if (!mPlatform::GetProgramPath(program)) return ".";
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

void SetProgramFolder(const char* folder)
{
    gProgramFolder = folder ? folder : "";
}

bool BuildExecPath(const char* programFolder, const char* name, std::string& out)
{
    out.clear();
    if (!programFolder || !name || !name[0]) return false;

    // Convert first: a Shift-JIS trail byte can be 0x5C, which is no separator.
    std::string native;
    if (!mPlatform::SjisToUtf8(name, native) || native.empty()) return false;
    for (char& c : native)
        if (c == '\\') c = '/';

    if (native[0] == '/') return false;
    if (native.size() >= 2 && native[1] == ':') return false;
    // Every part must stay inside the folder: no "..", wherever it stands.
    size_t start = 0;
    while (start <= native.size())
    {
        size_t end = native.find('/', start);
        if (end == std::string::npos) end = native.size();
        if (native.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }

    out = programFolder;
    if (out.empty() || out.back() != '/') out += '/';
    out += native;
    return true;
}

namespace
{
bool StartsWithNoCase(const char* text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return std::strlen(text) >= n && EqualsNoCase(text, prefix, n);
}

// Documents the desktop shows rather than runs, by the extension of the last part.
bool IsPlainDocumentName(const std::string& native)
{
    static const char* const kDocuments[] = {"txt", "text", "htm", "html", "pdf", "png",
                                             "jpg", "jpeg", "gif", "bmp",  "webp"};
    const size_t slash = native.rfind('/');
    const std::string last = slash == std::string::npos ? native : native.substr(slash + 1);
    const size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string extension = last.substr(dot + 1);
    for (const char* document : kDocuments)
        if (EqualsNoCase(extension.c_str(), document)) return true;
    return false;
}
} // namespace

eExecRefusal JudgeExecTarget(const char* gameFolder, const char* name, sExecTarget& out)
{
    out = sExecTarget{};
    if (!gameFolder || !name || !name[0]) return eExecRefusal::Empty;
    const char* scheme = StartsWithNoCase(name, "http://")    ? "http://"
                         : StartsWithNoCase(name, "https://") ? "https://"
                                                              : nullptr;
    if (scheme)
    {
        // Printable ASCII only: the address reaches the opener as one argument, and a browser
        // shows no hidden byte of it.
        const char* host = name + std::strlen(scheme);
        if (!*host || *host == '/') return eExecRefusal::BadAddress;
        for (const char* p = name; *p; ++p)
            if (static_cast<unsigned char>(*p) <= 0x20 || static_cast<unsigned char>(*p) >= 0x7F)
                return eExecRefusal::BadAddress;
        out.address = true;
        out.target = name;
        return eExecRefusal::None;
    }
    std::string native;
    if (!mPlatform::SjisToUtf8(name, native) || native.empty()) return eExecRefusal::NotConvertible;
    // Any other scheme ("file:", "smb:") or a drive letter names a place of its own.
    if (native.find(':') != std::string::npos) return eExecRefusal::Outside;
    std::string path;
    if (!BuildExecPath(gameFolder, name, path)) return eExecRefusal::Outside;
    if (!IsPlainDocumentName(path)) return eExecRefusal::NotDocument;
    out.target = path;
    return eExecRefusal::None;
}

const char* ExecRefusalText(eExecRefusal refusal)
{
    switch (refusal)
    {
    case eExecRefusal::None:
        return "";
    case eExecRefusal::Empty:
        return "no name";
    case eExecRefusal::NotConvertible:
        return "the name is not Shift-JIS";
    case eExecRefusal::Outside:
        return "it lies outside the game's folder or names another scheme";
    case eExecRefusal::BadAddress:
        return "the address holds spaces, control bytes or non-ASCII bytes, or has no host";
    case eExecRefusal::NotDocument:
        return "only http(s) addresses and plain documents (text, HTML, PDF, pictures) are opened";
    }
    return "";
}
