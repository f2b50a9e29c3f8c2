// The album on the program's screen: pages, highlight, full view, listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "album.h"
#include "album_files.h"
#include "capture.h"
#include "modes.h"
#include "overlay.h"
#include "screen.h"
#include "sdl_buttons.h"
#include "sdl_screen.h"
#include "state.h"

namespace {

using photo_test::Pixel;
using photo_test::SpriteAt;

struct Batch {
    Uint32 atMs;
    std::vector<int> buttons;  // queued together, so one pass of the album takes them all
    // When set, the screen's middle pixel as it stands then (the album's main
    // loop is waiting or polling, not drawing).
    std::uint32_t* middle = nullptr;
};

Uint32 PushBatch(Uint32, void* parameter)
{
    const auto* batch = static_cast<const Batch*>(parameter);
    if (batch->middle != nullptr)
        *batch->middle = Pixel(160, 120);
    testsupport::QueueButtons(batch->buttons);
    return 0;  // once
}

std::uint32_t PictureColour(int n)
{
    return static_cast<std::uint32_t>(20 + 25 * n) << 16 | 0x3060u;  // n up to 9
}

class AlbumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir_ / "capture");
        SDL_Event drain;
        while (SDL_PollEvent(&drain)) {
        }
    }

    void SavePicture(const std::string& name, int width, int height, std::uint32_t colour)
    {
        SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(picture, nullptr, colour);
        ASSERT_EQ(SDL_SaveBMP(picture, (dir_ / ("capture/" + name)).c_str()), 0);
        SDL_FreeSurface(picture);
    }

    // Pictures numbered 0..count-1, each a solid colour; returns the listing order.
    void MakePictures(int count)
    {
        for (int n = 0; n < count; ++n)
            SavePicture("orvel-" + std::to_string(100000 + n) + ".bmp", 320, 240, PictureColour(n));
        Listing();
    }

    // The album's own order of the entries (the folder's, unsorted).
    void Listing()
    {
        int count = 0;
        char** list = nullptr;
        testsupport::CaptureStdout([&] { list = ListDirectory("./capture/", &count); });
        order_.clear();
        for (int i = 0; i < count; ++i)
            order_.push_back(std::filesystem::path(list[i]).filename());
        FreeFileList(list, count);
    }

    // The colour of the picture at position `index` of the listing.
    std::uint32_t ColourAt(std::size_t index) const
    {
        return PictureColour(std::stoi(order_[index].substr(6, 6)) - 100000);
    }

    // Runs the album with the batches of buttons at their times; the last
    // batch should leave it. Returns what it printed.
    std::string Run(std::vector<Batch> batches, int* result = nullptr)
    {
        std::vector<SDL_TimerID> timers;
        for (Batch& batch : batches)
            timers.push_back(SDL_AddTimer(batch.atMs, PushBatch, &batch));
        int returned = -1;
        const std::string printed = testsupport::CaptureStdout([&] { returned = RunAlbumMode(); });
        for (SDL_TimerID timer : timers)
            SDL_RemoveTimer(timer);
        if (result != nullptr)
            *result = returned;
        return printed;
    }

    static bool SlotShows(int slot, std::uint32_t colour)
    {
        const int qx = (slot & 1) * 160, qy = (slot >> 1) * 120;
        for (const auto& [x, y] : {std::pair{1, 1}, {158, 1}, {1, 118}, {158, 118}, {80, 60}}) {
            if (Pixel(qx + x, qy + y) != colour)
                return false;
        }
        return true;
    }

    static int FramedSlot()
    {
        int framed = -1;
        for (int slot = 0; slot < 4; ++slot) {
            const int qx = (slot & 1) * 160, qy = (slot >> 1) * 120;
            const bool white = Pixel(qx, qy) == kWhite && Pixel(qx + 159, qy + 119) == kWhite &&
                               Pixel(qx + 80, qy) == kWhite && Pixel(qx, qy + 60) == kWhite;
            if (white)
                framed = framed == -1 ? slot : 99;
        }
        return framed;
    }

    testsupport::ScratchDir dir_;
    testsupport::ChangeDirectory into_{dir_.path()};
    std::vector<std::string> order_;
};

TEST_F(AlbumTest, ListingPrintsEveryEntryAndKeepsThePictures)
{
    MakePictures(2);
    int count = 0;
    char** list = nullptr;
    const std::string printed = testsupport::CaptureStdout([&] { list = ListDirectory("./capture/", &count); });
    ASSERT_EQ(count, 2);
    EXPECT_NE(printed.find(". 12\n"), std::string::npos);
    EXPECT_NE(printed.find(".. 13\n"), std::string::npos);
    EXPECT_NE(printed.find("orvel-100000.bmp 27\n"), std::string::npos);
    EXPECT_EQ(testsupport::CountOccurrences(printed, "\n"), 4);
    EXPECT_EQ(std::string(list[0]).rfind("./capture/orvel-10000", 0), 0u);
    FreeFileList(list, count);

    EXPECT_EQ(ListDirectory("./missing/", &count), nullptr);
    EXPECT_EQ(count, 0);
    FreeFileList(nullptr, 0);
}

TEST_F(AlbumTest, EmptyAlbumShowsItsMessageAndReturnsToCapture)
{
    int result = -1;
    const Uint32 start = SDL_GetTicks();
    const std::string printed = Run({}, &result);
    EXPECT_EQ(result, 0);
    EXPECT_GE(SDL_GetTicks() - start, 1800u);
    EXPECT_EQ(printed, "PHOTOORVEL: Album is empty, returning to capture mode\n");
    EXPECT_TRUE(SpriteAt(kEmptyAlbumSprite, 123, 115, kBlack));
}

TEST_F(AlbumTest, OnePictureFillsTheTopLeftAndEmptySlotsCanBeFramedButNotViewed)
{
    MakePictures(1);
    int result = -1;
    const std::string printed = Run({{150, {10}}, {300, {11}}, {450, {5}}, {600, {18}}, {900, {8}}}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(testsupport::CountOccurrences(printed, "PHOTOORVEL: Display 4 new pictures\n"), 1);  // 10 and 11 stay on page 0; 18 shows nothing
    EXPECT_EQ(testsupport::CountOccurrences(printed, "Loading image 0: ./capture/orvel-100000.bmp\n"), 1);
    EXPECT_TRUE(SlotShows(0, PictureColour(0)));
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_TRUE(SlotShows(slot, kBlack)) << slot;
    EXPECT_EQ(FramedSlot(), 3);
}

TEST_F(AlbumTest, FourPicturesAreOnePage)
{
    MakePictures(4);
    const std::string printed = Run({{150, {6}}, {300, {10}}, {450, {14}}});
    EXPECT_EQ(testsupport::CountOccurrences(printed, "PHOTOORVEL: Display 4 new pictures\n"), 1);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_TRUE(SlotShows(slot, ColourAt(static_cast<std::size_t>(slot)))) << slot;
    EXPECT_EQ(FramedSlot(), 1);
}

TEST_F(AlbumTest, FivePicturesWrapFromTheSecondPageToTheFirst)
{
    MakePictures(5);
    const std::string printed = Run({{150, {10}}, {400, {10}}, {650, {14}}});
    EXPECT_EQ(testsupport::CountOccurrences(printed, "PHOTOORVEL: Display 4 new pictures\n"), 3);
    EXPECT_TRUE(SlotShows(0, ColourAt(0)));
    EXPECT_TRUE(SlotShows(3, ColourAt(3)));

    const std::string second = Run({{150, {10}}, {400, {14}}});
    EXPECT_TRUE(SlotShows(0, ColourAt(4)));
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_TRUE(SlotShows(slot, kBlack)) << slot;
}

TEST_F(AlbumTest, LeftFromTheFirstSlotOfTheFirstPageGoesToTheLastPage)
{
    MakePictures(9);
    const std::string printed = Run({{150, {2}}, {400, {14}}});
    EXPECT_TRUE(SlotShows(0, ColourAt(8)));
    EXPECT_TRUE(SlotShows(1, kBlack));
    EXPECT_EQ(FramedSlot(), 0);
}

TEST_F(AlbumTest, MovesOfOnePassStartFromTheFramedSlot)
{
    MakePictures(9);
    // Slot 3 framed; then 1 and 6 together: 6 moves on from slot 3, the framed
    // one, to the next page, although 1 has already chosen slot 0.
    const std::string printed = Run({{150, {5}}, {300, {1, 6}}, {550, {14}}});
    EXPECT_TRUE(SlotShows(0, ColourAt(4)));
    EXPECT_EQ(FramedSlot(), 0);
    EXPECT_EQ(testsupport::CountOccurrences(printed, "PHOTOORVEL: Display 4 new pictures\n"), 2);
}

TEST_F(AlbumTest, FullViewShowsThePictureAndReturnsToTheRedrawnPage)
{
    MakePictures(3);
    int result = -1;
    // Into the full view of slot 1, looked at there, then back.
    std::uint32_t fullView = 0;
    const std::string printed =
        Run({{150, {6}}, {300, {18}}, {450, {}, &fullView}, {600, {18}}, {900, {14}}}, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fullView, ColourAt(1));
    EXPECT_EQ(testsupport::CountOccurrences(printed, "PHOTOORVEL: Display 4 new pictures\n"), 2);
    EXPECT_EQ(FramedSlot(), 0);  // back on slot 0, not the slot that was viewed
    EXPECT_TRUE(SlotShows(1, ColourAt(1)));
}

TEST_F(AlbumTest, FullViewCoversTheScreenAndEndsTheProgramOnEight)
{
    MakePictures(2);
    int result = -1;
    Run({{150, {18}}, {400, {8}}}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Pixel(0, 0), ColourAt(0));
    EXPECT_EQ(Pixel(319, 239), ColourAt(0));
    EXPECT_EQ(Pixel(160, 120), ColourAt(0));
}

TEST_F(AlbumTest, EntriesThatAreNotPicturesShowBlackAndAreReported)
{
    std::filesystem::create_directory("capture/folder");
    // A pipe would block a program that opened it to read.
    ASSERT_EQ(mkfifo("capture/pipe", 0644), 0);
    testsupport::WriteFile("capture/notes.txt", {'h', 'i'});
    SavePicture("orvel-100000.bmp", 320, 240, PictureColour(0));
    // A picture cut short, as a full card or a pulled card leaves it.
    const std::string whole = testsupport::ReadFile("capture/orvel-100000.bmp");
    testsupport::WriteFile("capture/broken.bmp", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 1000));
    Listing();
    ASSERT_EQ(order_.size(), 5u);

    const std::string printed = Run({{150, {18}}, {300, {}}, {450, {18}}, {600, {14}}});
    for (std::size_t slot = 0; slot < 4; ++slot) {
        const bool picture = order_[slot] == "orvel-100000.bmp";
        EXPECT_TRUE(SlotShows(static_cast<int>(slot), picture ? PictureColour(0) : kBlack)) << order_[slot];
        if (!picture) {
            EXPECT_NE(printed.find("PHOTOORVEL: Cannot show ./capture/" + order_[slot] + ": "), std::string::npos)
                << printed;
        }
    }
    const std::string second = Run({{150, {10}}, {400, {14}}});
    EXPECT_TRUE(SlotShows(0, order_[4] == "orvel-100000.bmp" ? PictureColour(0) : kBlack)) << order_[4];
}

TEST_F(AlbumTest, PartialFilesOfUnfinishedSavesAreNotListed)
{
    SavePicture("orvel-100000.bmp", 320, 240, PictureColour(0));
    testsupport::WriteFile("capture/orvel-000001.bmp.part", {'B', 'M'});
    int count = 0;
    char** list = nullptr;
    const std::string printed = testsupport::CaptureStdout([&] { list = ListDirectory("./capture/", &count); });
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0], "./capture/orvel-100000.bmp");
    FreeFileList(list, count);
}

// A BMP header with the given fields, followed by `pixelBytes` bytes of pixels.
TEST_F(AlbumTest, PicturesOfOtherSizesAreShownWholeCentredOnBlack)
{
    // 100x60 is enlarged to 158x95 in the thumbnail area, rows 12 to 106 of
    // its quadrant; 640x480 is halved to 157x118 there, columns 1 to 157.
    SavePicture("orvel-100000.bmp", 100, 60, PictureColour(0));
    SavePicture("orvel-100001.bmp", 640, 480, PictureColour(1));
    Listing();
    std::uint32_t fullView = 0;
    Run({{150, {18}}, {300, {}, &fullView}, {450, {18}}, {700, {14}}});
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const int qx = static_cast<int>(slot) * 160;
        if (order_[slot] == "orvel-100000.bmp") {
            EXPECT_EQ(Pixel(qx + 1, 12), PictureColour(0));
            EXPECT_EQ(Pixel(qx + 158, 106), PictureColour(0));
            EXPECT_EQ(Pixel(qx + 80, 11), kBlack);
            EXPECT_EQ(Pixel(qx + 80, 107), kBlack);
        } else {
            EXPECT_EQ(Pixel(qx + 1, 1), PictureColour(1));
            EXPECT_EQ(Pixel(qx + 157, 118), PictureColour(1));
            EXPECT_EQ(Pixel(qx + 158, 60), kBlack);
        }
    }
    // The full view of the first entry, seen while it was shown: the middle of the picture.
    EXPECT_EQ(fullView, ColourAt(0));
}

struct EmptySlotCase {
    const char* title;
    int pictures;
    std::vector<int> buttons;  // the last one is View (18), on the slot just after the last picture
};

void PrintTo(const EmptySlotCase& c, std::ostream* out)
{
    *out << c.title;
}

class AlbumEmptySlotTest : public AlbumTest, public ::testing::WithParamInterface<EmptySlotCase> {};

// The first empty slot is the one an off-by-one in the guard would let through.
TEST_P(AlbumEmptySlotTest, ViewOnTheSlotAfterTheLastPictureDoesNothing)
{
    const EmptySlotCase& c = GetParam();
    MakePictures(c.pictures);
    std::vector<Batch> batches;
    Uint32 at = 150;
    for (int button : c.buttons) {
        batches.push_back({at, {button}});
        at += 250;
    }
    batches.push_back({at + 200, {14}});
    const std::string printed = Run(batches);
    EXPECT_EQ(printed.find("Cannot show"), std::string::npos) << printed;
    // No full view, so no page drawn anew after it: the first page, and the last one when paged to.
    const int pages = c.pictures > 4 ? 2 : 1;
    EXPECT_EQ(testsupport::CountOccurrences(printed, "PHOTOORVEL: Display 4 new pictures\n"), pages) << printed;
    EXPECT_EQ(FramedSlot(), c.pictures % 4);
}

INSTANTIATE_TEST_SUITE_P(
    Guard, AlbumEmptySlotTest,
    ::testing::Values(EmptySlotCase{"RightFromTheOnlyPicture", 1, {6, 18}},
                      EmptySlotCase{"RightOnTheLastPage", 5, {11, 6, 18}},
                      EmptySlotCase{"DownLeftAfterTwo", 2, {3, 18}}),
    [](const auto& info) { return std::string(info.param.title); });

// Everything about an entry that looking at it could change.
struct EntryState {
    std::string name;
    std::uintmax_t size;
    std::int64_t modified, changed;
    unsigned mode;
    std::string content;
    bool operator==(const EntryState&) const = default;
};

std::vector<EntryState> CardState()
{
    std::vector<EntryState> entries;
    for (const auto& entry : std::filesystem::directory_iterator("capture")) {
        struct stat s {};
        lstat(entry.path().c_str(), &s);
        const bool regular = S_ISREG(s.st_mode);
        entries.push_back({entry.path().filename(), regular ? static_cast<std::uintmax_t>(s.st_size) : 0,
                           s.st_mtim.tv_sec * 1000000000 + s.st_mtim.tv_nsec,
                           s.st_ctim.tv_sec * 1000000000 + s.st_ctim.tv_nsec, s.st_mode,
                           regular ? testsupport::ReadFile(entry.path()) : ""});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

TEST_F(AlbumTest, LookingAtEveryEntryChangesNothingOnTheCard)
{
    SavePicture("orvel-100000.bmp", 320, 240, PictureColour(0));
    album_test::WritePng("capture/photo.png", album_test::PngKind::Rgba, 500, 300);
    album_test::WriteJpeg("capture/photo.jpg", album_test::JpegKind::Progressive, 640, 480);
    testsupport::WriteFile("capture/cut.bmp", album_test::MakeBmp(album_test::BmpKind::Bits8, 64, 64));
    std::filesystem::resize_file("capture/cut.bmp", 500);
    std::filesystem::create_directory("capture/folder");
    ASSERT_EQ(mkfifo("capture/pipe", 0644), 0);
    std::filesystem::create_symlink("orvel-100000.bmp", "capture/link.bmp");
    testsupport::WriteFile("capture/orvel-000002.bmp.part", {'B', 'M'});
    const std::vector<EntryState> before = CardState();

    // Every slot of both pages, as thumbnail and in full view.
    std::vector<Batch> batches;
    Uint32 at = 150;
    for (int page = 0; page < 2; ++page) {
        for (int slot : {1, 7, 3, 5}) {
            for (int button : {slot, 18, 18}) {
                batches.push_back({at, {button}});
                at += 150;
            }
        }
        batches.push_back({at, {10}});
        at += 300;
    }
    batches.push_back({at, {14}});
    const std::string printed = Run(batches);
    for (const char* refused : {"folder", "pipe"})
        EXPECT_NE(printed.find(std::string("PHOTOORVEL: Cannot show ./capture/") + refused + ": "), std::string::npos) << printed;
    EXPECT_NE(printed.find("PHOTOORVEL: Damaged picture ./capture/cut.bmp: the picture is cut short\n"), std::string::npos)
        << printed;
    EXPECT_EQ(CardState(), before);
}

}  // namespace
