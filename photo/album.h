// The album: the pictures of "./capture/", four to a page as thumbnails, or
// one at a time over the whole screen.
#pragma once

#include <string>

#include <SDL.h>

// The entries of `path` (which ends in "/") other than "." and ".." and the
// partial files of unfinished saves, each as
// path + name in its own allocation, in the order the listing gives them.
// Null with *count 0 when the folder cannot be opened or is empty.
char** ListDirectory(const char* path, int* count);
void FreeFileList(char** list, int count);

// The album entry at `path` in the screen's format, or null with the reason
// in `reason` when it is not a picture the album shows.
SDL_Surface* LoadAlbumPicture(const char* path, std::string& reason);

// Draws page `page` of the list: up to four pictures at half size in the quadrants.
void ShowThumbnailPage(char** list, int page, int count);
// Draws one picture over the whole screen.
void ShowFullPicture(const char* path);
// The white frame round a slot's quadrant, or black to erase it.
void DrawHighlight(int slot, bool visible);
