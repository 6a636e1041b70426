#include "data/DataFileFolder.h"

#include "data/Diagnostics.h"
#include "data/WriteTarget.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Whether path is folder itself followed by at least one more name.
bool Below(const fs::path& folder, const fs::path& path)
{
  auto inPath = path.begin();
  for (const fs::path& name : folder) {
    if (name.empty())
      continue;  // a trailing separator
    if (inPath == path.end() || *inPath != name)
      return false;
    ++inPath;
  }
  return inPath != path.end();
}

// Whether the path, once every link on the way is followed, lies below the folder's own
// place (the folder followed through its links as well).
bool LeadsBelow(const fs::path& folder, const fs::path& path)
{
  std::error_code error;
  const fs::path realFolder = fs::canonical(folder, error);
  const fs::path realPath = error ? fs::path() : fs::weakly_canonical(path, error);
  return !error && Below(realFolder, realPath);
}

std::string FolderOf(const std::string& headerPath)
{
  const fs::path folder = fs::path(headerPath).parent_path();
  return folder.empty() ? "." : folder.string();
}

// The kernel's own walk beneath the folder: links are followed, `..` taken, as long as
// nothing leads out of it. EXDEV when something would; ENOSYS (or EPERM, under a filter of
// system calls) where the kernel has no such walk.
int OpenBeneath(int folder, const std::string& name)
{
  open_how how{};
  how.flags = kReadFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return int(::syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how));
}

// A data file's refusal, reported.
readable::ReadableFile Refuse(const std::string& path, const std::string& why, int error)
{
  diag::ReportFileFailure(path, why);
  readable::ReadableFile refused;
  refused.refusal = why;
  errno = error;
  return refused;
}

// The file checked, its refusal reported.
readable::ReadableFile Reported(const std::string& path, readable::ReadableFile file)
{
  if (!file.IsOpen())
    readable::ReportRefusal(path, file);
  return file;
}

std::string OutOfTheFolder(const std::string& headerPath)
{
  return "the folder of its header " + headerPath +
         "; a data file is read only from that folder or below it, or through a link of your own in a folder only "
         "you can write";
}

// Where the descriptor's file really lies.
fs::path RealPathOf(const FileDescriptor& file)
{
  std::error_code error;
  const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(file.Get()), error);
  return error ? fs::path() : real;
}

// Opens one data file beneath a folder: the header's, or one a trusted link on the way leads
// to, which the rest of the name may not leave either.
class BeneathFolder {
public:
  BeneathFolder(const std::string& headerPath, const std::string& written, uint64_t largest)
      : m_Header(headerPath), m_Path(DataFilePath(headerPath, written)), m_Largest(largest),
        m_Folder(::open(FolderOf(headerPath).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
  {
    std::error_code error;
    m_Places = {fs::absolute(FolderOf(headerPath), error).lexically_normal(), RealPathOf(m_Folder)};
  }

  // The name as written: relative to the folder, or its whole path.
  readable::ReadableFile OpenWritten(const std::string& written, int linksLeft)
  {
    // The kernel reads a name up to its first zero byte, the walk name by name all of it.
    if (written.find('\0') != std::string::npos)
      return Refuse(m_Path, "holds a zero byte, which no file name does", EINVAL);
    return Open(Relative(written), linksLeft);
  }

private:
  BeneathFolder(const BeneathFolder& outer, FileDescriptor folder)
      : m_Header(outer.m_Header), m_Path(outer.m_Path), m_Largest(outer.m_Largest), m_Folder(std::move(folder))
  {
    m_Places = {RealPathOf(m_Folder)};
  }

  readable::ReadableFile Open(const std::string& name, int linksLeft)
  {
    if (name.empty())
      return Refuse(m_Path, "lies outside " + OutOfTheFolder(m_Header), EXDEV);
    if (!m_Folder.IsOpen()) {
      const int error = errno;
      return Refuse(m_Path, std::strerror(error), error);
    }
    FileDescriptor beneath(OpenBeneath(m_Folder.Get(), name));
    if (beneath.IsOpen())
      return Reported(m_Path, readable::Checked(std::move(beneath), m_Largest));
    if (errno != EXDEV && errno != ENOSYS && errno != EPERM) {
      const int error = errno;
      return Refuse(m_Path, readable::OpenFailure(m_Path, error), error);
    }
    return Walk(name, linksLeft);
  }

  // The name relative to the folder: a relative name as it is written, a whole path that
  // begins with the folder's own (as written, or with its links followed) without that
  // beginning; empty for any other. The name's own `..` stays in it, for the walk beneath the
  // folder to take or refuse.
  std::string Relative(const std::string& name) const
  {
    const fs::path written(name);
    if (!written.is_absolute())
      return name;
    for (const fs::path& place : m_Places)
      if (!place.empty() && Below(place, written))
        return written.lexically_relative(place).string();  // element by element: `..` stays
    return "";
  }

  // The walk name by name, for a name the kernel's walk finds leading out of the folder (or a
  // kernel without that walk): every name is opened without following a link and `..` is
  // refused. A trusted link is followed, and the rest of the name opened beneath where it
  // leads; any other link only when it names a place in the folder by its whole path.
  readable::ReadableFile Walk(const std::string& name, int linksLeft)
  {
    std::vector<std::string> names;
    for (const fs::path& part : fs::path(name))
      if (!part.empty() && part != ".")
        names.push_back(part.string());
    FileDescriptor at(::openat(m_Folder.Get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string walked = FolderOf(m_Header);
    for (size_t i = 0; i < names.size() && at.IsOpen(); ++i) {
      walked += "/" + names[i];
      if (names[i] == "..")
        return Refuse(m_Path, "goes up out of " + OutOfTheFolder(m_Header), EXDEV);
      struct stat named {}, holder {};
      if (::fstatat(at.Get(), names[i].c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(at.Get(), &holder) != 0)
        break;
      const bool last = i + 1 == names.size();
      const bool link = S_ISLNK(named.st_mode);
      if (link && !TrustedLink(named, holder))
        return Untrusted(at, names[i], Joined(names, i + 1), named, walked, linksLeft);
      const int flags = last ? kReadFlags | (link ? 0 : O_NOFOLLOW) : O_PATH | O_DIRECTORY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW);
      at = FileDescriptor(::openat(at.Get(), names[i].c_str(), flags));
      if (at.IsOpen() && last)
        return Reported(m_Path, readable::Checked(std::move(at), m_Largest));
      if (at.IsOpen() && link)
        return BeneathFolder(*this, std::move(at)).Open(Joined(names, i + 1), linksLeft - 1);
    }
    const int error = errno != 0 ? errno : ENOENT;
    return Refuse(m_Path, readable::OpenFailure(m_Path, error), error);
  }

  // A link someone else may have put in the way: followed only where its whole path names a
  // place in the folder (a lab's absolute link between its own files).
  readable::ReadableFile Untrusted(const FileDescriptor& at, const std::string& name, const std::string& rest,
                                   const struct stat& link, const std::string& walked, int linksLeft)
  {
    std::string target(size_t(PATH_MAX), '\0');
    const ssize_t length = ::readlinkat(at.Get(), name.c_str(), target.data(), target.size());
    target.resize(size_t(std::max<ssize_t>(length, 0)));
    const std::string inside = length > 0 && target[0] == '/' ? Relative(target) : "";
    if (!inside.empty() && linksLeft > 0)
      return Open(rest.empty() ? inside : inside + "/" + rest, linksLeft - 1);
    const std::string out = OutOfTheFolder(m_Header);
    const std::string whose = link.st_uid != ::geteuid()
                                  ? "a link of another user's (uid " + std::to_string(link.st_uid) + ")"
                                  : "a link of yours in a folder others can write";
    if (rest.empty())
      return Refuse(m_Path, link.st_uid != ::geteuid() ? "is a link out of " + out + " (it is another user's, uid " +
                                                             std::to_string(link.st_uid) + ")"
                                                       : "is " + whose + ", and it leads out of " + out,
                    EXDEV);
    return Refuse(m_Path, "goes through " + walked + ", " + whose + ", on its way out of " + out, EXDEV);
  }

  static std::string Joined(const std::vector<std::string>& names, size_t from)
  {
    std::string joined;
    for (size_t i = from; i < names.size(); ++i)
      joined += (joined.empty() ? "" : "/") + names[i];
    return joined;
  }

  std::string m_Header;
  std::string m_Path;
  uint64_t m_Largest;
  FileDescriptor m_Folder;
  std::vector<fs::path> m_Places;  // the folder's whole paths
};

}  // namespace

std::string DataFilePath(const std::string& headerPath, const std::string& name)
{
  return (fs::path(headerPath).parent_path() / name).string();
}

bool TrustedLink(const struct stat& link, const struct stat& folder)
{
  return link.st_uid == ::geteuid() && writetarget::NobodyElseWrites(folder);
}

readable::ReadableFile OpenDataFile(const std::string& headerPath, const std::string& written, uint64_t largest)
{
  // As many links as the kernel follows in one path.
  constexpr int kMostLinks = 40;
  return BeneathFolder(headerPath, written, largest).OpenWritten(written, kMostLinks);
}

bool LeadsIntoFolder(const std::string& folder, const fs::path& path)
{
  std::error_code error;
  return LeadsBelow(fs::absolute(folder, error).lexically_normal(), fs::absolute(path, error).lexically_normal());
}

bool ListedFileInFolder(const std::string& folder, const fs::path& path)
{
  if (LeadsIntoFolder(folder, path))
    return true;
  struct stat link {}, holder {};
  const bool isLink = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if (isLink && ::stat(path.parent_path().c_str(), &holder) == 0 && TrustedLink(link, holder))
    return true;
  const std::string why = !isLink || link.st_uid != ::geteuid()
                              ? "is a link out of the folder " + folder + " that is not yours"
                              : "is a link of yours out of the folder " + folder + ", lying in a folder others can write";
  diag::ReportFileFailure(path.string(), why + "; a file found in a folder is read only from that folder or below it, "
                                               "or through a link of your own in a folder only you can write");
  return false;
}
