#include "data/FileApproval.h"

#include "data/FileDescriptor.h"
#include "data/WriteTarget.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace approval {
namespace {
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
}

bool IsApproved(const std::filesystem::path& file)
{
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && (st.st_mode & kAnyWrite) == 0;
}

// The file is found as a save finds it (in the folder held since the scan was opened, through
// no link a save would not follow) and changed through what was opened there, so that the
// mode set is that of the file just written and of no other.
bool SetApproved(const std::filesystem::path& file, bool approved)
{
  const writetarget::Destination written = writetarget::Resolve(file, writetarget::WriteOrigin::kUser);
  if (written.IsRefused() || !written.exists)
    return false;
  const FileDescriptor fd(::openat(written.folder.fd.Get(), written.name.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  const mode_t mode = approved ? (st.st_mode & ~kAnyWrite) : (st.st_mode | S_IWUSR);
  return ::fchmod(fd.Get(), mode & 07777) == 0;
}

bool MayOverwrite(const std::filesystem::path& file)
{
  std::error_code ec;
  return !std::filesystem::exists(file, ec) || !IsApproved(file);
}

}  // namespace approval
