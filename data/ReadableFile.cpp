/*
 * Opens files for reading and refuses anything that is not a regular file or is larger than the
 * caller's limit, with a reason worded for a user and a matching errno. One path and descriptor
 * recorded by UseHandedOver are kept for the whole process, and opening that path goes through the
 * descriptor's /proc entry. Opened files are read positionally (ReadAt, ReadHead) or are wrapped
 * in a zlib stream that takes over the descriptor.
 */
#include "data/ReadableFile.h"

#include "data/Diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace readable {

namespace {

// What a name that is not a regular file stands for, as a user reads it.
std::string KindRefused(mode_t mode)
{
  if (S_ISDIR(mode))
    return "is a folder, not a file";
  if (S_ISFIFO(mode))
    return "is a named pipe (FIFO), not a regular file";
  if (S_ISSOCK(mode))
    return "is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "is a device, not a regular file";
  return "is not a regular file";
}

// An fd of -1 means nothing was handed over, so every path passes through unchanged.
struct HandedOver {
  std::string path;
  int fd = -1;
};
HandedOver g_HandedOver;

// Also sets errno, so a caller reading errno after a refusal sees the matching code, such as
// EFBIG.
ReadableFile Refused(std::string why, int error)
{
  ReadableFile refused;
  refused.refusal = std::move(why);
  errno = error;
  return refused;
}

}  // namespace

void UseHandedOver(const std::string& path, int fd)
{
  g_HandedOver = {path, fd};
}

std::string NameToOpen(const std::string& path)
{
  // Opening the descriptor's own name gives a description of the same file with an offset of
  // its own, so that two readers of it do not move each other's position.
  return g_HandedOver.fd >= 0 && path == g_HandedOver.path ? "/proc/self/fd/" + std::to_string(g_HandedOver.fd)
                                                            : path;
}

bool StillNamesHandedOver(const std::string& path)
{
  if (g_HandedOver.fd < 0 || path != g_HandedOver.path)
    return true;
  struct stat named {}, handed {};
  // The name still stands for the handed-over file only while device and inode both agree, so a
  // replaced file fails.
  return ::stat(path.c_str(), &named) == 0 && ::fstat(g_HandedOver.fd, &handed) == 0 &&
         named.st_dev == handed.st_dev && named.st_ino == handed.st_ino;
}

std::string OpenFailure(const std::string& path, int error)
{
  // A socket cannot be opened at all; the name says what it is (only for the words).
  struct stat named {};
  if (error == ENXIO && ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
    return KindRefused(named.st_mode);
  return std::strerror(error);
}

ReadableFile Open(const std::string& path, uint64_t largest)
{
  // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; Checked then refuses it as
  // not a regular file.
  FileDescriptor opened(::open(NameToOpen(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!opened.IsOpen()) {
    // errno is saved before OpenFailure, whose stat call may overwrite it.
    const int error = errno;
    return Refused(OpenFailure(path, error), error);
  }
  return Checked(std::move(opened), largest);
}

ReadableFile Checked(FileDescriptor opened, uint64_t largest)
{
  ReadableFile file;
  file.descriptor = std::move(opened);
  struct stat status {};
  if (::fstat(file.descriptor.Get(), &status) != 0) {
    const int error = errno;
    return Refused(std::strerror(error), error);
  }
  if (!S_ISREG(status.st_mode))
    return Refused(KindRefused(status.st_mode), S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
  file.size = uint64_t(status.st_size);
  // A 2000-byte file with a limit of 1000 is refused with EFBIG, and the message quotes both
  // numbers.
  if (file.size > largest)
    return Refused(std::to_string(file.size) + " bytes is larger than a scan of this size needs (at most " +
                       std::to_string(largest) + " bytes)",
                   EFBIG);
  return file;
}

void ReportRefusal(const std::string& path, const ReadableFile& file)
{
  diag::ReportFileFailure(path, file.refusal);
}

GzipStream OpenGzip(const std::string& path)
{
  return GzipOver(Open(path), path);
}

GzipStream GzipOver(ReadableFile file, const std::string& path)
{
  if (!file.IsOpen()) {
    ReportRefusal(path, file);
    return GzipStream();
  }
  GzipStream stream(::gzdopen(file.descriptor.Get(), "rb"));
  // The descriptor is released only after gzdopen succeeds; on failure `file` keeps it and closes
  // it.
  if (stream)
    (void)file.descriptor.Release();  // zlib closes it now
  else
    diag::ReportOpenFailure(path, ENOMEM);
  return stream;
}

bool ReadAt(const FileDescriptor& file, void* out, uint64_t bytes, uint64_t offset)
{
  auto* at = static_cast<unsigned char*>(out);
  while (bytes > 0) {
    // Each pread asks for at most 1 GiB and continues after short reads. An interrupted call is
    // retried, while an error or end of file returns false.
    const ssize_t n = ::pread(file.Get(), at, size_t(std::min<uint64_t>(bytes, 1u << 30)), off_t(offset));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    at += n;
    offset += uint64_t(n);
    bytes -= uint64_t(n);
  }
  return true;
}

bool ReadHead(const std::string& path, uint64_t bytes, std::string& head)
{
  const ReadableFile file = Open(path);
  if (!file.IsOpen()) {
    ReportRefusal(path, file);
    return false;
  }
  // A file shorter than `bytes` gives a shorter head, and an empty file gives an empty head and
  // true.
  head.resize(size_t(std::min(bytes, file.size)));
  if (ReadAt(file.descriptor, head.data(), head.size(), 0))
    return true;
  diag::ReportFileFailure(path, "cannot be read");
  return false;
}

}  // namespace readable
