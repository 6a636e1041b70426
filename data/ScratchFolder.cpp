/*
 * Makes a scratch folder under TMPDIR, or /tmp when TMPDIR is unset or empty, and empties and
 * removes it on destruction.
 */
#include "data/ScratchFolder.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <vector>

ScratchFolder::ScratchFolder()
{
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/strataview-read-XXXXXX";
  if (!::mkdtemp(folder.data()))
    return;
  // mkdtemp made the folder for this user only. When it cannot be opened it is removed again, and
  // m_Path stays empty.
  m_Folder = FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (m_Folder.IsOpen())
    m_Path = folder;
  else
    (void)::rmdir(folder.c_str());
}

ScratchFolder::~ScratchFolder()
{
  if (!m_Folder.IsOpen())
    return;
  // The helper makes only names of its own there: links and plain entries, no folders.
  std::vector<std::string> names;
  // The listing works on a duplicate because closedir closes the descriptor fdopendir took, and
  // m_Folder is still needed for unlinkat.
  const int copy = ::fcntl(m_Folder.Get(), F_DUPFD_CLOEXEC, 0);
  DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!listing && copy >= 0)
    ::close(copy);
  if (listing) {
    while (const dirent* entry = ::readdir(listing)) {
      const std::string_view name(entry->d_name);
      if (name != "." && name != "..")
        names.emplace_back(name);
    }
    ::closedir(listing);
  }
  // Names are removed only after the listing is closed, never while it is being read.
  for (const std::string& name : names)
    (void)::unlinkat(m_Folder.Get(), name.c_str(), 0);
  (void)::rmdir(m_Path.c_str());
}
