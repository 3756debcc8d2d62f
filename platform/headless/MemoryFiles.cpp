/*
 * Keeps a whole file tree in one process-wide record: a sorted map from full path to shared bytes,
 * and a set of folders made explicitly. Each path passes through Normal before it is looked up or
 * stored, so different spellings reach the same entry. A folder also exists simply because some
 * key begins with its name and a slash, which HasFolder finds by searching the sorted keys. Open
 * hands out shared ownership of the bytes, so writing, removing or clearing leaves an earlier
 * reader's content intact.
 */
#include "platform/headless/MemoryFiles.h"

#include <cstring>
#include <map>
#include <set>

namespace mPlatform
{

namespace
{

struct sMemoryFs
{
    // Only a switch for callers to ask about; the functions here work the same whether it is set
    // or not.
    bool on = false;
    // Readers hold the bytes they opened; a write never changes bytes someone holds.
    std::map<std::string, std::shared_ptr<std::string>> files;
    std::set<std::string> folders; // made with MakeDirectory, without the trailing '/'
};
sMemoryFs gFs;

// One spelling per path: repeated '/' become one, a trailing '/' goes.
std::string Normal(const char* path)
{
    if (!path) path = "";
    const size_t length = std::strlen(path);
    // Most paths are spelt the one way already.
    if (!std::strstr(path, "//") && (length <= 1 || path[length - 1] != '/'))
        return std::string(path, length);
    std::string out;
    out.reserve(length);
    // Drops a slash that follows one already copied, so "//a//b/" becomes "/a/b/" here and "/a/b"
    // after the trim below, which spares a lone "/".
    for (const char* p = path; *p; ++p)
        if (*p != '/' || out.empty() || out.back() != '/') out += *p;
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

bool HasFolder(const std::string& folder)
{
    if (folder == "/" || gFs.folders.count(folder)) return true;
    // The added slash keeps "/ab" from counting as something below "/a".
    const std::string prefix = folder + '/';
    // The keys are sorted, so if any begins with the prefix, the first key not less than it does;
    // one comparison settles it.
    auto it = gFs.files.lower_bound(prefix);
    if (it != gFs.files.end() && it->first.compare(0, prefix.size(), prefix) == 0) return true;
    auto dir = gFs.folders.lower_bound(prefix);
    return dir != gFs.folders.end() && dir->compare(0, prefix.size(), prefix) == 0;
}

// A file may only be made where its folder exists, as on a disk.
bool ParentExists(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A path without a slash has no folder to look for and is refused; "/a" lies in the root,
    // which always exists.
    if (slash == std::string::npos) return false;
    return slash == 0 || HasFolder(path.substr(0, slash));
}

} // namespace

void UseMemoryFiles(bool on)
{
    gFs.on = on;
}

bool MemoryFilesOn()
{
    return gFs.on;
}

void ClearMemoryFiles()
{
    gFs.files.clear();
    gFs.folders.clear();
}

void PutMemoryFile(const std::string& path, std::string bytes)
{
    // No parent check here, unlike Write: the folders above the file come into being through its
    // path.
    gFs.files[Normal(path.c_str())] = std::make_shared<std::string>(std::move(bytes));
}

bool GetMemoryFile(const std::string& path, std::string& bytes)
{
    auto it = gFs.files.find(Normal(path.c_str()));
    if (it == gFs.files.end()) return false;
    bytes = *it->second;
    return true;
}

namespace mMemoryFs
{

std::shared_ptr<const std::string> Open(const char* path)
{
    auto it = gFs.files.find(Normal(path));
    return it == gFs.files.end() ? nullptr : it->second;
}

bool List(const char* path, std::vector<sDirEntry>& out)
{
    out.clear();
    const std::string folder = Normal(path);
    if (!HasFolder(folder)) return false;
    const std::string prefix = folder == "/" ? folder : folder + '/';
    std::set<std::string> seen;
    auto add = [&](const std::string& below)
    {
        if (below.compare(0, prefix.size(), prefix) != 0 || below.size() == prefix.size()) return false;
        const size_t slash = below.find('/', prefix.size());
        // Without a further slash the length is huge and substr stops at the end. Listing "/a",
        // the key "/a/b/c" yields the folder "b" and "/a/d" the file "d".
        const std::string name = below.substr(prefix.size(), slash - prefix.size());
        if (seen.insert(name).second) out.push_back({name, slash != std::string::npos});
        return true;
    };
    for (auto it = gFs.files.lower_bound(prefix); it != gFs.files.end() && add(it->first); ++it)
    {
    }
    // Adds made folders, empty ones included; seen drops those a file has already revealed.
    for (auto it = gFs.folders.lower_bound(prefix); it != gFs.folders.end(); ++it)
    {
        if (it->compare(0, prefix.size(), prefix) != 0) break;
        const size_t slash = it->find('/', prefix.size());
        const std::string name = it->substr(prefix.size(), slash - prefix.size());
        if (seen.insert(name).second) out.push_back({name, true});
    }
    return true;
}

bool IsDirectory(const char* path)
{
    return HasFolder(Normal(path));
}

bool IsFile(const char* path)
{
    return gFs.files.count(Normal(path)) != 0;
}

bool MakeDirectory(const char* path)
{
    const std::string folder = Normal(path);
    if (folder.empty() || gFs.files.count(folder)) return false;
    gFs.folders.insert(folder);
    return true;
}

bool Write(const char* path, const void* data, size_t length)
{
    const std::string name = Normal(path);
    if (name.empty() || !ParentExists(name) || HasFolder(name)) return false;
    // A fresh string replaces the old one, so whoever opened the file earlier keeps reading the
    // former bytes.
    gFs.files[name] = std::make_shared<std::string>(static_cast<const char*>(data), length);
    return true;
}

bool Append(const char* path, const void* data, size_t length)
{
    const std::string name = Normal(path);
    auto it = gFs.files.find(name);
    if (it == gFs.files.end()) return Write(path, data, length);
    // Grown in place unless an open file still reads these bytes.
    if (it->second.use_count() > 1) it->second = std::make_shared<std::string>(*it->second);
    it->second->append(static_cast<const char*>(data), length);
    return true;
}

bool Remove(const char* path)
{
    return gFs.files.erase(Normal(path)) != 0;
}

bool Rename(const char* from, const char* to)
{
    auto it = gFs.files.find(Normal(from));
    const std::string target = Normal(to);
    // Checked while the source is still in place, since it may be the only file that makes the
    // target's folder exist.
    if (it == gFs.files.end() || !ParentExists(target) || HasFolder(target)) return false;
    auto bytes = it->second;
    // Erased before the target is stored, so renaming a file to its own name keeps it.
    gFs.files.erase(it);
    gFs.files[target] = std::move(bytes);
    return true;
}

} // namespace mMemoryFs

} // namespace mPlatform
