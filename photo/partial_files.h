// The partial files that pictures are written to until they are whole. A save holds
// its partial file locked for as long as it runs, so that what an interrupted save
// left (a lock dies with its program, a reboot included) is told from a save in
// progress by the lock alone, whatever program id its name carries: ids repeat.
#pragma once

#include <string>

// The name this program writes a picture under until it is whole: the final
// name, the process id and ".part", so that two programs saving into one folder
// never write the same file.
std::string PartialPictureName(const std::string& name);
// True for a folder entry that is the partial file of a save, finished or not.
bool IsPartialPictureName(const char* entry);
// Creates the partial file at `path` afresh (with the permissions of a new file),
// locked until its last descriptor is closed: the descriptor, or -1 with the
// reason. What an earlier program of this id left there goes first.
int CreatePartialFile(const std::string& path, std::string& reason);
// Removes from "./capture/" the partial files of saves that were interrupted:
// those that no save holds locked. A save still in progress keeps its file.
void ClearLeftoverPartialFiles();
