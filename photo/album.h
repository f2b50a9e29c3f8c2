// The album: the pictures of "./capture/", four to a page as thumbnails, or
// one at a time over the whole screen.
#pragma once

#include <cstdint>
#include <string>

#include "album_decode.h"
#include "album_scale.h"

// The entries of `path` (which ends in "/") other than "." and ".." and the
// partial files of unfinished saves, each as
// path + name in its own allocation, in the order the listing gives them.
// Null with *count 0 when the folder cannot be opened or is empty.
char** ListDirectory(const char* path, int* count);
void FreeFileList(char** list, int count);

// Draws the album entry at `path` into `area` of the screen memory `pixels`
// (`pitch` words a row) for a page or the full view. A damaged picture shows
// what decodes of it; one that is not a picture the album shows leaves the
// area black. The result says which, and why.
PictureResult DrawAlbumPicture(const char* path, std::uint32_t* pixels, int pitch, ScreenArea area, AlbumView view);

// Draws page `page` of the list: up to four pictures as thumbnails in the quadrants.
void ShowThumbnailPage(char** list, int page, int count);
// Draws one picture over the whole screen.
void ShowFullPicture(const char* path);
// The white frame round a slot's quadrant, or black to erase it.
void DrawHighlight(int slot, bool visible);
