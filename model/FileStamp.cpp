/*
 * Records each listed path's stat result, with times to the nanosecond, and later stats the same
 * paths again to report the first whose result differs. Take builds the stamp through Look;
 * FirstChanged calls Look anew for each stored entry in order, one stat per file.
 */
#include "model/FileStamp.h"

#include <sys/stat.h>
#include <tuple>

namespace {

int64_t Nanoseconds(const struct timespec& time)
{
  // Joins seconds and nanoseconds into one count: 2 s and 5 ns give 2000000005.
  return int64_t(time.tv_sec) * 1000000000 + int64_t(time.tv_nsec);
}

}  // namespace

bool FileStamp::Seen::operator==(const Seen& other) const
{
  // The path is left out, so two looks at one path compare only what stat gave.
  return std::tie(present, device, inode, size, modifiedNs, changedNs) ==
         std::tie(other.present, other.device, other.inode, other.size, other.modifiedNs, other.changedNs);
}

FileStamp::Seen FileStamp::Look(const std::string& path)
{
  Seen seen;
  seen.path = path;
  struct stat status {};
  // A link of the user's own is saved through, so the file it names is the one that counts.
  if (::stat(path.c_str(), &status) != 0)
    return seen;
  seen.present = true;
  seen.device = uint64_t(status.st_dev);
  seen.inode = uint64_t(status.st_ino);
  seen.size = static_cast<uint64_t>(status.st_size);
  seen.modifiedNs = Nanoseconds(status.st_mtim);
  seen.changedNs = Nanoseconds(status.st_ctim);
  return seen;
}

FileStamp FileStamp::Take(const std::vector<std::string>& paths)
{
  FileStamp stamp;
  for (const std::string& path : paths)
    stamp.m_Files.push_back(Look(path));
  return stamp;
}

std::string FileStamp::FirstChanged() const
{
  for (const Seen& then : m_Files) {
    const Seen now = Look(then.path);
    if (now.present && !(now == then))
      return then.path;
  }
  return "";
}
