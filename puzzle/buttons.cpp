// What each button does, and how it counts towards the cheat.
#include "board.h"
#include "game.h"
#include "state.h"

bool PressButton(int button)
{
    switch (button) {
    case kButtonUp:
        move_offset = -4;
        cheat_sum = 0;
        break;
    case kButtonLeft:
        move_offset = -1;
        cheat_sum += kButtonLeft;
        break;
    case kButtonDown:
        move_offset = +4;
        break;
    case kButtonRight:
        move_offset = +1;
        cheat_sum += kButtonRight;
        break;
    case kButtonQuit:
        return true;
    case kButtonPrintBoard:
        Puzzle_PrintBoard();
        break;
    case kButtonShuffle:
        // The shuffle sees the sum with this press's own 12 in it.
        cheat_sum += kButtonShuffle;
        Puzzle_Shuffle();
        break;
    case kButtonCheat:
        cheat_sum += kButtonCheat;
        break;
    case kButtonSlide:
        Puzzle_Move();
        move_offset = 0;
        break;
    default:
        break;
    }
    return false;
}
