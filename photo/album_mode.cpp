// Album mode: pages of thumbnails with a highlight frame, and the full view.
#include <cstdio>

#include "album.h"
#include "desktop_input.h"
#include "modes.h"
#include "overlay.h"
#include "screen.h"

namespace {

constexpr const char* kCaptureFolder = "./capture/";
constexpr Uint32 kEmptyAlbumWait = 1800;
constexpr Uint32 kPollPause = 30;
constexpr Uint32 kFullViewSettle = 45;

// Joystick button numbers. Slots on a page are 0 and 1 on the top row and 2 and 3 below, so bit 0
// gives the column and a step of 2 moves a row.
enum Button {
    kButtonUp = 0,
    kButtonUpLeft = 1,
    kButtonLeft = 2,
    kButtonDownLeft = 3,
    kButtonDown = 4,
    kButtonDownRight = 5,
    kButtonRight = 6,
    kButtonUpRight = 7,
    kButtonQuit = 8,
    kButtonNextPage = 10,
    kButtonPreviousPage = 11,
    kButtonAlbum = 14,
    kButtonView = 18,
};

// How the album leaves: still running, to capture mode, or ending the program.
enum class Exit { None, Capture, End };

class Album {
public:
    // Four slots a page: 9 pictures give lastPage_ = (9 - 1) / 4 = 2, so pages 0 to 2; count must
    // be at least 1.
    Album(char** list, int count) : list_(list), count_(count), lastPage_((count - 1) / 4) {}

    Exit Run()
    {
        for (;;) {
            // A new page redraws all four thumbnails and puts the highlight back on slot 0, so
            // every page change resets the highlight.
            if (page_ != shownPage_) {
                std::printf("PHOTOORVEL: Display 4 new pictures\n");
                ShowThumbnailPage(list_, page_, count_);
                shownPage_ = page_;
                highlight_ = 0;
                drawnHighlight_ = -1;
            }
            if (highlight_ != drawnHighlight_) {
                // Only the old and new frames are redrawn, and the screen is presented once both
                // are.
                if (drawnHighlight_ >= 0)
                    DrawHighlight(drawnHighlight_, false);
                DrawHighlight(highlight_, true);
                drawnHighlight_ = highlight_;
                PresentScreen();
            }
            if (const Exit exit = HandlePageButtons(); exit != Exit::None)
                return exit;
            // 4 * page + highlight is the picture's index in the list; on the last page the
            // highlight can rest on a slot past the list's end.
            if (fullView_ && 4 * page_ + highlight_ >= count_)
                fullView_ = false;  // an empty slot cannot be viewed
            if (fullView_) {
                if (const Exit exit = RunFullView(); exit != Exit::None)
                    return exit;
            }
            SDL_Delay(kPollPause);
        }
    }

private:
    Exit HandlePageButtons()
    {
        SDL_Event event;
        while (PollInput(&event)) {
            if (event.type != SDL_JOYBUTTONDOWN)
                continue;
            // Relative moves start from the slot framed on the screen, even
            // after an earlier press of this pass has moved the highlight.
            const int framed = drawnHighlight_;
            switch (event.jbutton.button) {
            case kButtonUp: if (framed >= 2) highlight_ = framed - 2; break;
            case kButtonDown: if (framed <= 1) highlight_ = framed + 2; break;
            // Leaving the left column goes to the previous page and leaving the right column to
            // the next, both wrapping round.
            case kButtonLeft: if (framed & 1) highlight_ = framed - 1; else PreviousPage(); break;
            case kButtonRight: if (framed & 1) NextPage(); else highlight_ = framed + 1; break;
            case kButtonUpLeft: highlight_ = 0; break;
            case kButtonUpRight: highlight_ = 1; break;
            case kButtonDownLeft: highlight_ = 2; break;
            case kButtonDownRight: highlight_ = 3; break;
            case kButtonNextPage: NextPage(); break;
            case kButtonPreviousPage: PreviousPage(); break;
            case kButtonView: fullView_ = true; break;
            case kButtonAlbum: return Exit::Capture;
            case kButtonQuit: return Exit::End;
            default: break;
            }
        }
        return Exit::None;
    }

    // The full view polls without pausing until button 18 has been pressed
    // and the queue is empty.
    Exit RunFullView()
    {
        // The full view draws once and then only reads input: button 18 closes it, while the album
        // or quit button leaves the mode from here.
        ShowFullPicture(list_[4 * page_ + highlight_]);
        SDL_Delay(kFullViewSettle);
        SDL_Event event;
        for (;;) {
            const bool got = PollInput(&event) != 0;
            // The loop spins with no delay while the view is open, ending only when the view
            // button has cleared fullView_ and no event is left.
            if (!got) {
                if (!fullView_)
                    break;
                continue;
            }
            if (event.type != SDL_JOYBUTTONDOWN)
                continue;
            switch (event.jbutton.button) {
            case kButtonAlbum: return Exit::Capture;
            case kButtonQuit: return Exit::End;
            case kButtonView: fullView_ = false; break;
            default: break;
            }
        }
        SDL_Delay(kPollPause);
        // The full picture covered the page, so -1 in both makes Run redraw the thumbnails and the
        // frame; that redraw also puts the highlight back on slot 0.
        shownPage_ = -1;
        drawnHighlight_ = -1;
        return Exit::None;
    }

    // Both wrap: before page 0 comes lastPage_, and after lastPage_ comes page 0.
    void PreviousPage() { page_ = page_ > 0 ? page_ - 1 : lastPage_; }
    void NextPage() { page_ = page_ == lastPage_ ? 0 : page_ + 1; }

    char** list_;
    int count_;
    int lastPage_;
    int page_ = 0;
    int shownPage_ = -1;
    int highlight_ = 0;
    int drawnHighlight_ = -1;
    bool fullView_ = false;
};

}  // namespace

int RunAlbumMode()
{
    int count = 0;
    char** list = ListDirectory(kCaptureFolder, &count);
    // With no pictures the album shows its empty sprite for 1800 ms and hands back to capture
    // mode.
    if (count == 0) {
        ClearScreen();
        DrawSprite(kEmptyAlbumSprite, 123, 115);
        PresentScreen();
        std::printf("PHOTOORVEL: Album is empty, returning to capture mode\n");
        SDL_Delay(kEmptyAlbumWait);
        FreeFileList(list, count);
        return 0;
    }
    const Exit exit = Album(list, count).Run();
    FreeFileList(list, count);
    // 1 tells the caller the program is to end, 0 that capture mode follows.
    return exit == Exit::End ? 1 : 0;
}
