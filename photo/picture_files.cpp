#include "picture_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kCounterFile = "./photoorvel.dat";

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// The BMP as SDL writes it for the surface, in memory.
bool EncodeBmp(SDL_Surface* surface, std::vector<std::uint8_t>& bmp)
{
    // 24 bits per pixel after a 54-byte header, rows padded to 4 bytes; room to spare.
    bmp.resize(64 + static_cast<std::size_t>(surface->h) * ((surface->w * 4 + 3) & ~3));
    SDL_RWops* memory = SDL_RWFromMem(bmp.data(), static_cast<int>(bmp.size()));
    if (memory == nullptr)
        return false;
    SDL_ClearError();  // SDL reports a failed save through its error text
    const bool saved = SDL_SaveBMP_RW(surface, memory, 0) == 0;
    bmp.resize(static_cast<std::size_t>(SDL_RWtell(memory)));
    SDL_RWclose(memory);
    return saved;
}

}  // namespace

std::uint16_t ReadPictureCounter()
{
    std::uint8_t bytes[2];
    const int fd = open(kCounterFile, O_RDONLY);
    if (fd == -1)
        return 1;
    const ssize_t got = read(fd, bytes, sizeof bytes);
    close(fd);
    if (got != static_cast<ssize_t>(sizeof bytes))
        return 1;
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

void WritePictureCounter(std::uint16_t counter)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(counter), static_cast<std::uint8_t>(counter >> 8)};
    const int fd = open(kCounterFile, O_WRONLY | O_CREAT, 0644);
    if (fd == -1)
        return;
    WriteAll(fd, bytes, sizeof bytes);
    close(fd);
}

std::string PictureFileName(std::uint16_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "./capture/orvel-%06d.bmp", number);
    return name;
}

bool SavePictureFile(SDL_Surface* surface, const std::string& name, std::string& error)
{
    std::vector<std::uint8_t> bmp;
    if (!EncodeBmp(surface, bmp)) {
        error = SDL_GetError();
        return false;
    }
    const std::string partial = name + ".part";
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd == -1) {
        error = std::strerror(errno);
        return false;
    }
    // A card reports a full disk or a write error as late as the flush.
    bool written = WriteAll(fd, bmp.data(), bmp.size()) && fsync(fd) == 0;
    int failure = errno;
    if (close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written && rename(partial.c_str(), name.c_str()) == 0)
        return true;
    if (written)
        failure = errno;
    unlink(partial.c_str());
    error = std::strerror(failure);
    return false;
}
