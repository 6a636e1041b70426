#pragma once
// Where a header's data file may lie. A header that names its voxels' file (or whose data
// file is found beside it by name) could otherwise name any file the user can read: planted
// in a shared folder, it would show the user's private file as a scan, and the executables'
// copy of the scan would then write those bytes into the shared folder. Every file the suite
// and this program write lies in its header's folder or below it; nothing else is read, but
// through a link the user made in a folder nobody else can write (labs keep bulky voxel
// files on another disk and link them).
//
// The data file is opened beneath the header's folder, name by name, and the descriptor so
// opened is what is read: the name is never looked up again, so that a link put in its way
// after the open leads nowhere.
#include "data/ReadableFile.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

// Opens the data file `name` (as the header at `headerPath` names it: relative to the
// header's folder, or a whole path into it) for reading when it is a regular file of at most
// `largest` bytes that lies in that folder or below it once every link on the way is
// followed, or where a trusted link on the way leads (TrustedLink), the rest of the name
// below that place. Otherwise nothing is opened, and a line on standard error names the data
// file and says why.
readable::ReadableFile OpenDataFile(const std::string& headerPath, const std::string& name,
                                    uint64_t largest = readable::kAnySize);

// The data file's path as a user reads it: the name beside the header.
std::string DataFilePath(const std::string& headerPath, const std::string& name);

// Whether the link `link` (its own status), which lies in the folder of status `folder`, was
// put there by the user: it is the user's own and the folder can be written by nobody but the
// user or root. A link's owner says who made it, not who put it there: in a folder others
// can write, a colleague may have moved the user's link in from elsewhere.
bool TrustedLink(const struct stat& link, const struct stat& folder);

// Whether the path, once every link on the way is followed, lies in the folder or below it
// (the folder followed through its links as well). Says nothing when it does not.
bool LeadsIntoFolder(const std::string& folder, const std::filesystem::path& path);

// The same rule for a file found by listing a folder the user chose: true when the file, once
// every link on the way is followed, lies in the folder or below it, or when the listed name
// is a trusted link; otherwise false, after a line on standard error naming the file and why
// it is not read. The folder itself may be reached through a link: the user named it.
bool ListedFileInFolder(const std::string& folder, const std::filesystem::path& path);
