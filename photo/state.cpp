/*
 * Defines the program-wide globals with their start-up values: no surfaces and no register window.
 */
#include "state.h"

#include <sys/mman.h>

SDL_Surface* screen = nullptr;
SDL_Surface* osd = nullptr;
int effect = 0;
int batteryLevel = 0;
int freePictures = 0;
int memFd = -1;
void* ledWindow = MAP_FAILED;
