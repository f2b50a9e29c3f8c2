// The album's page: four camera pictures (320x240 24-bit BMP) and four phone
// photos (4000x3000 JPEG, with and without their EXIF thumbnails) drawn from
// their files into their thumbnails, beside
// the way camera pictures were shown before (the whole file read, decoded by SDL,
// converted, then every second pixel) and a plain copy of the screen as the ceiling.
// The files are read from the page cache, as on a card that was just listed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "album.h"
#include "album_files.h"
#include "screen_bench.h"

namespace {

constexpr int kSlots = 4;

ScreenArea ThumbnailArea(int slot)
{
    return {(slot & 1) * 160 + 1, (slot >> 1) * 120 + 1, 158, 118};
}

// A camera picture of random pixels, as the camera writes it.
void WriteCameraPicture(const std::string& path, int seed)
{
    std::vector<std::uint8_t> file(54 + 320 * 240 * 3);
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    file[0] = 'B', file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()));
    put(10, 54), put(14, 40), put(18, 320), put(22, 240), put(26, 1 | 24 << 16);
    std::mt19937 random(static_cast<unsigned>(seed));
    for (std::size_t i = 54; i < file.size(); ++i)
        file[i] = static_cast<std::uint8_t>(random());
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

// A 4000x3000 photo-like picture: smooth shading with fine noise, baseline 4:2:0,
// as a phone or camera writes it with the 160x120 thumbnail of its EXIF data or
// without one.

void WritePhoto(const std::string& path, int seed, bool thumbnail)
{
    constexpr int kWidth = 4000, kHeight = 3000;
    album_test::PhotoJpeg photo{kWidth, kHeight, album_test::PhotoColours(kWidth, kHeight, seed)};
    if (thumbnail)
        photo.thumbnail = album_test::MakeJpeg({160, 120, album_test::PhotoColours(160, 120, seed)});
    const std::vector<std::uint8_t> bytes = album_test::MakeJpeg(photo);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// The page's files, made once for the whole run.
struct Card {
    std::filesystem::path folder;
    std::vector<std::string> camera, photos, thumbnailed;

    Card()
    {
        folder = std::filesystem::temp_directory_path() / ("orvel-album-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        for (int slot = 0; slot < kSlots; ++slot) {
            camera.push_back(folder / ("orvel-00000" + std::to_string(slot) + ".bmp"));
            photos.push_back(folder / ("photo-" + std::to_string(slot) + ".jpg"));
            thumbnailed.push_back(folder / ("thumbnailed-" + std::to_string(slot) + ".jpg"));
            WriteCameraPicture(camera.back(), slot);
            WritePhoto(photos.back(), slot, false);
            WritePhoto(thumbnailed.back(), slot, true);
        }
    }
    ~Card() { std::filesystem::remove_all(folder); }
};

const Card& TheCard()
{
    static const Card card;
    return card;
}

void DrawPage(benchmark::State& state, const std::vector<std::string>& files)
{
    std::vector<std::uint32_t> screen(320 * 240);
    for (auto _ : state) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const PictureResult result = DrawAlbumPicture(files[static_cast<std::size_t>(slot)].c_str(), screen.data(), 320,
                                                          ThumbnailArea(slot), AlbumView::Page);
            if (result.outcome != PictureOutcome::Shown)
                state.SkipWithError(result.reason.c_str());
        }
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSlots);
}

void AlbumCameraPage(benchmark::State& state)
{
    DrawPage(state, TheCard().camera);
}
BENCHMARK(AlbumCameraPage)->Unit(benchmark::kMillisecond);

void AlbumPhotoPage(benchmark::State& state)
{
    DrawPage(state, TheCard().photos);
}
BENCHMARK(AlbumPhotoPage)->Unit(benchmark::kMillisecond);

// The same photos with their thumbnails, which the page shows instead.
void AlbumPhotoPageWithThumbnails(benchmark::State& state)
{
    DrawPage(state, TheCard().thumbnailed);
}
BENCHMARK(AlbumPhotoPageWithThumbnails)->Unit(benchmark::kMillisecond);

// The full view of one photo.
void AlbumPhotoFullView(benchmark::State& state)
{
    std::vector<std::uint32_t> screen(320 * 240);
    for (auto _ : state) {
        const PictureResult result =
            DrawAlbumPicture(TheCard().photos[0].c_str(), screen.data(), 320, {0, 0, 320, 240}, AlbumView::Full);
        if (result.outcome != PictureOutcome::Shown)
            state.SkipWithError(result.reason.c_str());
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(AlbumPhotoFullView)->Unit(benchmark::kMillisecond);

// Camera pictures as the album showed them before: the whole file read into
// memory, decoded by SDL, converted to the screen's format, every second pixel.
void AlbumCameraPageBefore(benchmark::State& state)
{
    std::vector<std::uint32_t> screen(320 * 240);
    SDL_Surface* format = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    std::vector<std::uint8_t> bytes(54 + 320 * 240 * 3);
    for (auto _ : state) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const int fd = open(TheCard().camera[static_cast<std::size_t>(slot)].c_str(), O_RDONLY);
            if (read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                state.SkipWithError("short read");
            close(fd);
            SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            SDL_Surface* picture = SDL_ConvertSurface(loaded, format->format, SDL_SWSURFACE);
            SDL_FreeSurface(loaded);
            const ScreenArea area = ThumbnailArea(slot);
            for (int y = 0; y < area.height; ++y) {
                const auto* source = reinterpret_cast<const std::uint32_t*>(static_cast<std::uint8_t*>(picture->pixels) +
                                                                            (2 * y + 2) * picture->pitch);
                std::uint32_t* target = screen.data() + (area.y + y) * 320 + area.x;
                for (int x = 0; x < area.width; ++x)
                    target[x] = source[2 * x + 2];
            }
            SDL_FreeSurface(picture);
        }
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(format);
    state.SetItemsProcessed(state.iterations() * kSlots);
}
BENCHMARK(AlbumCameraPageBefore)->Unit(benchmark::kMillisecond);

BENCHMARK(ScreenCopyBench);

}  // namespace

BENCHMARK_MAIN();
