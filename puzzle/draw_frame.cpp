/*
 * Ties the board drawing to SDL and the camera: each frame is read and brightness-adjusted, the
 * mark is pulled back onto the board, and the board is drawn and flipped.
 */
#include "board.h"
#include "board_pixels.h"
#include "draw.h"
#include "state.h"

void FillBlack(SDL_Surface* target)
{
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
}

void DrawBoard(const std::uint8_t* frame, SDL_Surface* target)
{
    DrawBoardPixels(frame, static_cast<std::uint32_t*>(target->pixels), target->pitch, tile_cell, MarkedCell());
}

void Puzzle_DrawFrame(Orvel_Device* device)
{
    Orvel_ReadFrame(device);
    Orvel_AdjustBrightness(device);
    // A direction pressed towards the board's edge marks the hole again.
    if (!IsCell(MarkedCell()))
        move_offset = 0;
    // This must follow the reset above, because the ring needs a marked cell that lies on the
    // board.
    DrawBoard(device->buffer, screen);
    SDL_Flip(screen);
}
