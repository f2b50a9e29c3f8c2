// The handheld's per-pixel routines, one at a time, for counting the
// instructions they execute under emulation (see count_instructions.sh).
//
//   instruction_count_driver list          one line per routine:
//                                          NAME PIXELS TABLE_BYTES TARGET
//   instruction_count_driver prepare       writes the album's photos, once, uncounted
//   instruction_count_driver run NAME      sets up, then runs NAME once
//   instruction_count_driver run none      sets up the same and runs nothing
//   instruction_count_driver check         each routine against its plain version
//
// Every run does the same set-up, so the difference between a routine's run
// and the empty one is the routine's own count. TARGET is the most
// instructions per pixel the routine may take (0: a baseline with no target).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "album_decode.h"
#include "album_files.h"
#include "board_pixels.h"
#include "effects.h"
#include "plain_board.h"
#include "plain_effects.h"

namespace {

constexpr int kScreenPixels = 320 * 240;

alignas(4) std::uint8_t frame[kScreenPixels * 3];
alignas(4) std::uint32_t screen[kScreenPixels];

// A board from the middle of a game: every tile away from home, the mark beside the hole.
constexpr std::array<int, kCellCount> kBoard = {5, 10, 0, 3, 11, 1, 9, 7, 2, 6, 8, 4};
constexpr int kMarked = 3;

// Cheap pseudo-random bytes, a word at a time, so that the set-up stays small
// beside the routines.
void FillFrame()
{
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < sizeof frame; i += 4) {
        state = state * 1664525u + 1013904223u;
        std::memcpy(frame + i, &state, 4);
    }
}

struct Routine {
    const char* name;
    int pixels;
    std::size_t tableBytes;
    double target;
    void (*run)();
};

template <int Effect>
void Optimised()
{
    ConvertFrame(frame, screen, Effect);
}
template <int Effect>
void Plain()
{
    plain::ConvertFrame(frame, screen, Effect);
}
void Board()
{
    DrawBoardPixels(frame, screen, 320 * 4, kBoard, kMarked);
}
void PlainBoard()
{
    plain::DrawBoardPixels(frame, screen, 320 * 4, kBoard, kMarked);
}

// The album's page of four camera pictures: each a 320x240 24-bit BMP (the
// frame's bytes as its pixels) read from a file into its thumbnail.
constexpr const char* kPicturePath = "/tmp/orvel-count-picture.bmp";
constexpr int kPageSlots = 4;

void WritePicture()
{
    std::uint8_t header[54] = {'B', 'M'};
    const auto put = [&](int at, std::uint32_t value) { std::memcpy(header + at, &value, 4); };
    put(2, sizeof header + sizeof frame);
    put(10, sizeof header);
    put(14, 40);
    put(18, 320);
    put(22, 240);
    put(26, 1 | 24 << 16);  // one plane, 24 bits
    const int fd = open(kPicturePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd == -1 || write(fd, header, sizeof header) != sizeof header || write(fd, frame, sizeof frame) != sizeof frame) {
        std::perror(kPicturePath);
        std::exit(1);
    }
    close(fd);
}

// Both begin as the page does, on a black screen.
void AlbumPage()
{
    std::memset(screen, 0, sizeof screen);
    for (int slot = 0; slot < kPageSlots; ++slot) {
        const int fd = open(kPicturePath, O_RDONLY);
        const PictureTarget target{screen, 320, {(slot & 1) * 160 + 1, (slot >> 1) * 120 + 1, 158, 118}, AlbumView::Page};
        if (DrawBmp(fd, sizeof frame + 54, target).outcome != PictureOutcome::Shown)
            std::exit(1);
        close(fd);
    }
}

// As the album did before: the whole picture read and converted, then every
// second pixel of every second row.
void PlainAlbumPage()
{
    static std::uint8_t file[54 + sizeof frame];
    static std::uint32_t picture[kScreenPixels];
    std::memset(screen, 0, sizeof screen);
    for (int slot = 0; slot < kPageSlots; ++slot) {
        const int fd = open(kPicturePath, O_RDONLY);
        if (read(fd, file, sizeof file) != static_cast<ssize_t>(sizeof file))
            std::exit(1);
        close(fd);
        for (int y = 0; y < 240; ++y) {
            const std::uint8_t* row = file + 54 + (239 - y) * 960;
            for (int x = 0; x < 320; ++x, row += 3)
                picture[y * 320 + x] = static_cast<std::uint32_t>(row[2]) << 16 | row[1] << 8 | row[0];
        }
        const int qx = (slot & 1) * 160, qy = (slot >> 1) * 120;
        for (int y = 1; y < 119; ++y) {
            for (int x = 1; x < 159; ++x)
                screen[(qy + y) * 320 + qx + x] = picture[2 * y * 320 + 2 * x];
        }
    }
}

// The album's page of four camera photos (JPEG), as phones and cameras write
// them: 12 megapixels with the 160x120 thumbnail of their EXIF data, which the
// page shows; and without one, decoded at libjpeg's smallest scale, on photos
// of 1600x1200 (the work grows with the photo's pixels: the row gives it per
// pixel). Written by "prepare", as the encoding would dwarf the counts.
constexpr const char* kThumbnailPhotoPath = "/tmp/orvel-count-photo-thumbnail.jpg";
constexpr const char* kPhotoPath = "/tmp/orvel-count-photo.jpg";
constexpr int kCameraWidth = 4000, kCameraHeight = 3000;
constexpr int kPhotoWidth = 1600, kPhotoHeight = 1200;


void WriteFile(const char* path, const std::vector<std::uint8_t>& bytes)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd == -1 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::perror(path);
        std::exit(1);
    }
    close(fd);
}

void WritePhotos()
{
    album_test::PhotoJpeg camera{kCameraWidth, kCameraHeight, album_test::PhotoColours(kCameraWidth, kCameraHeight)};
    camera.thumbnail = album_test::MakeJpeg({160, 120, album_test::PhotoColours(160, 120)});
    WriteFile(kThumbnailPhotoPath, album_test::MakeJpeg(camera));
    WriteFile(kPhotoPath, album_test::MakeJpeg({kPhotoWidth, kPhotoHeight, album_test::PhotoColours(kPhotoWidth, kPhotoHeight)}));
}

void DrawJpegPage(const char* path)
{
    std::memset(screen, 0, sizeof screen);
    for (int slot = 0; slot < kPageSlots; ++slot) {
        const int fd = open(path, O_RDONLY);
        const PictureTarget target{screen, 320, {(slot & 1) * 160 + 1, (slot >> 1) * 120 + 1, 158, 118}, AlbumView::Page};
        if (DrawJpeg(fd, target).outcome != PictureOutcome::Shown)
            std::exit(1);
        close(fd);
    }
}
void JpegThumbnailPage()
{
    DrawJpegPage(kThumbnailPhotoPath);
}
void JpegPage()
{
    DrawJpegPage(kPhotoPath);
}

// Each routine, followed by its plain version where it has one.
const Routine kRoutines[] = {
    {"ConvertFrame_NORMAL", kScreenPixels, EffectTableBytes(EFFECT_NORMAL), 5, Optimised<EFFECT_NORMAL>},
    {"ConvertFrame_NORMAL_plain", kScreenPixels, 0, 0, Plain<EFFECT_NORMAL>},
    {"ConvertFrame_GREY", kScreenPixels, EffectTableBytes(EFFECT_GREY), 6.5, Optimised<EFFECT_GREY>},
    {"ConvertFrame_GREY_plain", kScreenPixels, 0, 0, Plain<EFFECT_GREY>},
    {"ConvertFrame_SCANLINES", kScreenPixels, EffectTableBytes(EFFECT_SCANLINES), 3.5, Optimised<EFFECT_SCANLINES>},
    {"ConvertFrame_SCANLINES_plain", kScreenPixels, 0, 0, Plain<EFFECT_SCANLINES>},
    {"ConvertFrame_RED", kScreenPixels, EffectTableBytes(EFFECT_RED), 3.5, Optimised<EFFECT_RED>},
    {"ConvertFrame_RED_plain", kScreenPixels, 0, 0, Plain<EFFECT_RED>},
    {"ConvertFrame_GREEN", kScreenPixels, EffectTableBytes(EFFECT_GREEN), 3.5, Optimised<EFFECT_GREEN>},
    {"ConvertFrame_GREEN_plain", kScreenPixels, 0, 0, Plain<EFFECT_GREEN>},
    {"ConvertFrame_BLUE", kScreenPixels, EffectTableBytes(EFFECT_BLUE), 3.5, Optimised<EFFECT_BLUE>},
    {"ConvertFrame_BLUE_plain", kScreenPixels, 0, 0, Plain<EFFECT_BLUE>},
    {"ConvertFrame_SEPIA", kScreenPixels, EffectTableBytes(EFFECT_SEPIA), 18, Optimised<EFFECT_SEPIA>},
    {"ConvertFrame_SEPIA_plain", kScreenPixels, 0, 0, Plain<EFFECT_SEPIA>},
    // Per screen pixel: the tiles, their black rings, the hole and the white ring.
    {"puzzle_DrawBoard", kScreenPixels, kBoardTableBytes, 5, Board},
    {"puzzle_DrawBoard_plain", kScreenPixels, 0, 0, PlainBoard},
    // Per pixel of the four pictures read.
    {"album_BmpPage", kPageSlots * kScreenPixels, 0, 9, AlbumPage},
    {"album_BmpPage_plain", kPageSlots * kScreenPixels, 0, 0, PlainAlbumPage},
    // Per pixel of the four photos: 10 million instructions a page of 12-megapixel photos.
    {"album_JpegThumbnailPage", kPageSlots * kCameraWidth * kCameraHeight, 0, 10e6 / (kPageSlots * 12e6),
     JpegThumbnailPage},
    // No target was set for a page without thumbnails: this one holds it near its count.
    {"album_JpegPage", kPageSlots * kPhotoWidth * kPhotoHeight, 0, 18, JpegPage},
};

// Runs every routine and its plain version (the row after it) on the same
// frame and names those whose screens differ.
int CheckAgainstPlain()
{
    static std::uint32_t plainScreen[kScreenPixels];
    FillFrame();
    WritePicture();
    int differing = 0;
    for (std::size_t i = 0; i + 1 < std::size(kRoutines); ++i) {
        if (std::string_view(kRoutines[i + 1].name) != std::string(kRoutines[i].name) + "_plain")
            continue;
        std::memset(screen, 0xA5, sizeof screen);
        kRoutines[i + 1].run();
        std::memcpy(plainScreen, screen, sizeof screen);
        std::memset(screen, 0x5A, sizeof screen);
        kRoutines[i].run();
        if (std::memcmp(plainScreen, screen, sizeof screen) != 0) {
            std::printf("%s differs from %s\n", kRoutines[i].name, kRoutines[i + 1].name);
            ++differing;
        }
    }
    return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "list" && argc == 2) {
        for (const Routine& r : kRoutines)
            std::printf("%s %d %zu %g\n", r.name, r.pixels, r.tableBytes, r.target);
        return 0;
    }
    if (command == "check" && argc == 2)
        return CheckAgainstPlain();
    if (command == "prepare" && argc == 2) {
        WritePhotos();
        return 0;
    }
    if (command != "run" || argc != 3) {
        std::fprintf(stderr, "usage: %s list | check | run NAME|none\n", argv[0]);
        return 2;
    }
    // Every name is compared in every run, "none" included, so that the
    // search costs the same whichever routine is asked for.
    const std::string_view name = argv[2];
    const Routine* chosen = nullptr;
    for (const Routine& r : kRoutines) {
        if (name == r.name)
            chosen = &r;
    }
    if (chosen == nullptr && name != "none") {
        std::fprintf(stderr, "no routine %s\n", argv[2]);
        return 2;
    }
    FillFrame();
    WritePicture();
    if (chosen != nullptr)
        chosen->run();
    // Keeps the result alive, so that the compiler cannot drop the routine.
    volatile std::uint32_t kept = screen[kScreenPixels / 2];
    static_cast<void>(kept);
    return 0;
}
