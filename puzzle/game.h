// The game between SDL's start and its end: the first shuffle, the camera,
// the loop of buttons and frames, and the black screen it leaves.
#pragma once

enum Button {
    kButtonUp = 0,
    kButtonLeft = 2,
    kButtonDown = 4,
    kButtonRight = 6,
    kButtonQuit = 8,
    kButtonPrintBoard = 9,
    kButtonShuffle = 12,
    kButtonCheat = 13,
    kButtonSlide = 18,
};

// Seeds `rand` with the time, shuffles, opens the camera and plays until
// button 8; closes the camera and leaves the screen black and flipped. Without
// a camera it says so and blanks the screen at once.
void RunPuzzle();

// The loop: drain the queued buttons, draw a frame from `camera`, pause; the
// pass in which button 8 arrives still handles the rest of its queue and
// draws its frame.
void PlayUntilQuit();

// Acts on one pressed button; true for the button that ends the game.
bool PressButton(int button);
