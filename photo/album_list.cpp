/*
 * Lists a folder's entries as malloc'd full paths in a malloc'd array, skipping "." and ".." and
 * names IsPartialPictureName flags. It reads the folder twice, once to count and then after
 * rewinding to fill, so the array is sized before any path is stored; FreeFileList releases both
 * levels.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>

#include "album.h"
#include "picture_files.h"

namespace {

bool IsDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// What the album lists: neither the folder's own entries nor what an unfinished save left.
bool IsListed(const char* name)
{
    return !IsDotEntry(name) && !IsPartialPictureName(name);
}

}  // namespace

char** ListDirectory(const char* path, int* count)
{
    *count = 0;
    DIR* folder = opendir(path);
    if (folder == nullptr)
        return nullptr;

    int entries = 0;
    while (const dirent* entry = readdir(folder))
        entries += IsListed(entry->d_name) ? 1 : 0;
    // An empty folder gives nullptr with *count 0, which FreeFileList(nullptr, 0) still accepts.
    if (entries == 0) {
        closedir(folder);
        return nullptr;
    }

    auto** list = static_cast<char**>(std::malloc(sizeof(char*) * static_cast<std::size_t>(entries)));
    if (list == nullptr) {
        closedir(folder);
        return nullptr;
    }
    rewinddir(folder);
    const std::size_t pathLength = std::strlen(path);
    int stored = 0;
    while (const dirent* entry = readdir(folder)) {
        // The name is appended directly to path, so path carries its own trailing separator; the +
        // 1 is the terminator, which the second memcpy copies along with the name.
        const std::size_t size = pathLength + std::strlen(entry->d_name) + 1;
        std::printf("%s %d\n", entry->d_name, static_cast<int>(size));
        // The folder may have gained entries since they were counted.
        if (!IsListed(entry->d_name) || stored >= entries)
            continue;
        char* full = static_cast<char*>(std::malloc(size));
        // A path that cannot be allocated is left out, and *count reports only what was stored.
        if (full == nullptr)
            continue;
        std::memcpy(full, path, pathLength);
        std::memcpy(full + pathLength, entry->d_name, size - pathLength);
        list[stored++] = full;
    }
    closedir(folder);
    *count = stored;
    return list;
}

void FreeFileList(char** list, int count)
{
    for (int i = 0; i < count; ++i)
        std::free(list[i]);
    std::free(list);
}
