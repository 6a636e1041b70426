/*
 * Decides where a file is written by walking folders one name at a time from open descriptors, so
 * that each step inspects what it reaches before going on, and creates temporary files and folders
 * beside the target. Resolve and ResolveIn first open the containing folder, reaching it through a
 * held folder when the path lies under one. ResolveName then inspects the final name and follows a
 * symbolic link there only for the user's own save, under the conditions WhyNotFollowed checks.
 * MakeTemporary sweeps a folder's old temporaries once per path and then tries random names until
 * one is created. Failures come back as WriteFailure records that carry a readable reason.
 */
#include "data/WriteTarget.h"

#include "data/HeldFolder.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

namespace writetarget {

namespace {

// As many links as the kernel itself follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;
constexpr const char* kTemporaryPrefix = ".sv-";
constexpr size_t kRandomLength = 6;
constexpr size_t kTemporaryNameLength = 10;  // the prefix and six random characters
// When a hundred names in a row are taken, the attempt gives up with EEXIST still in errno.
constexpr int kTemporaryAttempts = 100;
// 24*60*60 = 86400 seconds; a temporary left unmodified for longer than this is removed by
// RemoveStaleTemporaries.
constexpr time_t kStaleAfterSeconds = 24 * 60 * 60;

// A link on the way to a folder is followed when the user or the system made it: anyone
// else's link could be turned to another folder between any two steps.
bool IsTrustedLink(const struct stat& link)
{
  return link.st_uid == ::geteuid() || link.st_uid == 0;
}

std::string ReadLinkText(int linkFd)
{
  // With an empty name, readlinkat reads the link that the descriptor itself refers to. A result
  // that fills the whole buffer may be truncated, so it counts as a failure, like an error, and
  // both give an empty string.
  std::array<char, PATH_MAX> text{};
  const ssize_t length = ::readlinkat(linkFd, "", text.data(), text.size());
  return length > 0 && size_t(length) < text.size() ? std::string(text.data(), size_t(length)) : std::string();
}

// The folder's names in reverse order, so the walk takes them from the back.
std::vector<std::string> NamesOf(const std::filesystem::path& path)
{
  std::vector<std::string> names;
  // relative_path drops the root, so "/a/b" and "a/b" give the same names. Empty parts and "." are
  // dropped and ".." is kept; for example, "a/./b/" gives {b, a}.
  for (const auto& part : path.relative_path())
    if (!part.empty() && part != ".")
      names.push_back(part.string());
  return {names.rbegin(), names.rend()};
}

// Holds the descriptor of the folder reached so far and the path shown in messages; each Step
// replaces both, so Walk ends on the last folder named.
class FolderWalk {
public:
  FolderWalk(FileDescriptor start, std::filesystem::path shown) : m_Current(std::move(start)), m_Shown(std::move(shown)) {}

  // Follows the path from the start, one name at a time; an open folder, or the failure.
  OpenFolder Walk(const std::filesystem::path& path, WriteFailure& failure)
  {
    // An absolute path starts again from the root; a relative one goes on from the descriptor the
    // walk was given.
    if (path.is_absolute())
      Restart();
    std::vector<std::string> pending = NamesOf(path);
    // One link count covers the whole walk, so links that lead to further links are bounded by
    // kMaxLinks together.
    int links = 0;
    while (!pending.empty() && m_Current.IsOpen()) {
      const std::string name = pending.back();
      pending.pop_back();
      if (!Step(name, pending, links, failure))
        return {};
    }
    if (!m_Current.IsOpen())
      return Fail(failure, m_Shown, errno);
    // The last folder is opened for reading, so that it can be listed and flushed.
    FileDescriptor folder(::openat(m_Current.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
      return Fail(failure, m_Shown, errno);
    return {std::move(folder), m_Shown};
  }

private:
  void Restart()
  {
    m_Current = FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    m_Shown = "/";
  }

  bool Step(const std::string& name, std::vector<std::string>& pending, int& links, WriteFailure& failure)
  {
    const std::filesystem::path shown = m_Shown / name;
    // O_PATH with O_NOFOLLOW opens the name itself without following it, link or not. fstat then
    // sees what the name is now, and the next step starts from that very object.
    FileDescriptor next(::openat(m_Current.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!next.IsOpen() || ::fstat(next.Get(), &st) != 0) {
      Fail(failure, shown, errno);
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      m_Current = std::move(next);
      // openat follows ".." on disk, so the shown path is shortened to match rather than gaining a
      // ".." part.
      m_Shown = name == ".." ? m_Shown.parent_path() : shown;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      failure = {shown, "this is a file, not a folder", true};
      return false;
    }
    if (!IsTrustedLink(st)) {
      failure = {shown, "this is another user's symbolic link: it is not written through", true};
      return false;
    }
    const std::string text = ReadLinkText(next.Get());
    // links rises by one for each link followed, so the 41st link gives ELOOP.
    if (text.empty() || ++links > kMaxLinks) {
      Fail(failure, shown, text.empty() ? errno : ELOOP);
      return false;
    }
    // The target's names are pushed reversed onto the back of pending, so they are walked in order
    // before the rest of the original path. A relative target resolves from the folder that holds
    // the link, which is still current.
    const std::filesystem::path target(text);
    if (target.is_absolute())
      Restart();
    for (const std::string& part : NamesOf(target))
      pending.push_back(part);
    return true;
  }

  static OpenFolder Fail(WriteFailure& failure, const std::filesystem::path& path, int error)
  {
    // An errno of 0 is reported as EIO, so that the reason never reads as success.
    failure = {path, ReasonOf(error != 0 ? error : EIO)};
    return {};
  }

  FileDescriptor m_Current;
  std::filesystem::path m_Shown;
};

OpenFolder OpenFolderAt(const OpenFolder& from, const std::filesystem::path& path, WriteFailure& failure)
{
  // The walk starts from a duplicate, so the caller's descriptor stays open and unmoved.
  return FolderWalk(Duplicate(from.fd), from.path).Walk(path, failure);
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};


std::string NotAFileReason(mode_t mode)
{
  if (S_ISDIR(mode))
    return "a folder is in the way";
  if (S_ISFIFO(mode))
    return "a named pipe is in the way";
  if (S_ISSOCK(mode))
    return "a socket is in the way";
  return "a device is in the way";
}

// A refusal carries true as its third member; NameTaken passes on only refusals whose taken is
// set, while Failed leaves it unset for system errors.
Destination Refused(Destination destination, std::string reason)
{
  destination.refusal = {destination.Path(), std::move(reason), true};
  return destination;
}

Destination Failed(Destination destination, int error)
{
  destination.refusal = {destination.Path(), ReasonOf(error)};
  return destination;
}

// Declared ahead because FollowLink and ResolveName call each other, once per link followed.
Destination ResolveName(OpenFolder folder, const std::string& name, WriteOrigin origin, int links);

// Whoever may write a folder may have moved a link of the user's into it: a link's owner
// says who made it, not who put it there. The user's link at a file's name is followed
// where nobody else can write (the user's or the system's folder that only its owner
// writes), or when it lay under this very name in the held folder when the user opened it
// and led into that folder (a result could be read through it). Otherwise the reason it is
// not, and what to do.
std::string WhyNotFollowed(const Destination& at, const struct stat& link)
{
  struct stat folder {};
  if (::fstat(at.folder.fd.Get(), &folder) != 0)
    return ReasonOf(errno);
  if (NobodyElseWrites(folder))
    return "";
  // The held folder is looked up by this folder's stat, so the link is judged against what that
  // folder held when it was opened.
  const HeldFolder* held = HeldFolder::Identical(folder);
  const HeldFolder::LinkAtOpen there = held ? held->WasThere(at.name, link) : HeldFolder::LinkAtOpen::kAbsent;
  if (there == HeldFolder::LinkAtOpen::kLeadingIn)
    return "";
  // A held folder that had no such link when opened gets the advice to open it again. A link that
  // was there but leads elsewhere, or a link in a folder that is not held, gets the general
  // refusal below.
  if (held && there == HeldFolder::LinkAtOpen::kAbsent)
    return "this symbolic link was not here when the folder was opened, and others may write the folder, so "
           "anyone may have put it here: it is not written through. Save under another name, or open the folder "
           "again if you made the link yourself";
  return std::string("this symbolic link ") + (held ? "leads out of" : "lies in") +
         " a folder others may write, so anyone may have put it here: it is not written through. Save under "
         "another name, or in a folder only you can write";
}

// A link at the name: followed only for the user's own save through the user's own link.
Destination FollowLink(Destination at, WriteOrigin origin, int links)
{
  if (origin != WriteOrigin::kUser)
    return Refused(std::move(at), "this is a symbolic link: a file the program makes is never written through one");
  // The name is opened again without following it. A name that has stopped being a link since
  // ResolveName's fstatat is refused instead of followed.
  const FileDescriptor link(::openat(at.folder.fd.Get(), at.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!link.IsOpen() || ::fstat(link.Get(), &st) != 0 || !S_ISLNK(st.st_mode))
    return Refused(std::move(at), "the name changed while it was checked");
  // Unlike IsTrustedLink, only the effective user's own links pass here; root's links do not.
  if (st.st_uid != ::geteuid())
    return Refused(std::move(at), "this is another user's symbolic link: it is not written through");
  if (const std::string why = WhyNotFollowed(at, st); !why.empty())
    return Refused(std::move(at), why);
  const std::filesystem::path text(ReadLinkText(link.Get()));
  // links counts the links already followed through the recursion, and at kMaxLinks the next one
  // is refused. A target ending in a slash has no filename and is refused as well.
  if (text.empty() || !text.has_filename() || links >= kMaxLinks)
    return Refused(std::move(at), text.empty() ? ReasonOf(errno) : "the links lead nowhere or round in a loop");
  WriteFailure failure;
  // The target's folder part is walked from the folder that holds the link, so a bare name stays
  // in that folder and an absolute target starts again at the root. Links inside that folder part
  // are bounded separately by FolderWalk.
  OpenFolder folder = OpenFolderAt(at.folder, text.parent_path(), failure);
  if (failure.IsSet()) {
    at.refusal = failure;
    return at;
  }
  return ResolveName(std::move(folder), text.filename().string(), origin, links + 1);
}

Destination ResolveName(OpenFolder folder, const std::string& name, WriteOrigin origin, int links)
{
  Destination destination;
  destination.folder = std::move(folder);
  destination.name = name;
  // Empty, "." and ".." name a folder, not a file.
  if (name.empty() || name == "." || name == "..")
    return Refused(std::move(destination), "no file name is given");
  // AT_SYMLINK_NOFOLLOW makes a link at the name show as a link. A name that does not exist yet is
  // a valid destination with exists false, and any other error fails.
  if (::fstatat(destination.folder.fd.Get(), name.c_str(), &destination.existing, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? std::move(destination) : Failed(std::move(destination), errno);
  destination.exists = true;
  const mode_t mode = destination.existing.st_mode;
  if (S_ISREG(mode))
    return destination;
  if (S_ISLNK(mode))
    return FollowLink(std::move(destination), origin, links);
  return Refused(std::move(destination), NotAFileReason(mode));
}

bool IsStaleTemporary(const std::string& name, const struct stat& st, time_t now)
{
  // A name counts only when it is exactly the four-character prefix plus six characters, belongs
  // to the effective user and has gone unmodified for more than a day. Example: a temporary
  // modified at t becomes stale once now is past t + 86400.
  return name.size() == kTemporaryNameLength && name.compare(0, 4, kTemporaryPrefix) == 0 &&
         st.st_uid == ::geteuid() && st.st_mtime + kStaleAfterSeconds < now;
}

void RemoveStaleTemporaries(const OpenFolder& folder)
{
  // Each folder path is swept once per process; later calls for the same path return at once.
  static std::set<std::string> swept;  // one thread writes files: no lock needed
  if (!swept.insert(folder.path.string()).second)
    return;
  const time_t now = std::time(nullptr);
  for (const std::string& name : NamesIn(folder.fd.Get())) {
    struct stat st {};
    // Names are checked without following links, so a link named like a temporary is judged as the
    // link itself, and RemoveTree then unlinks the link rather than its target.
    if (::fstatat(folder.fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IsStaleTemporary(name, st, now))
      RemoveTree(folder.fd.Get(), name);
  }
}

std::string RandomTemporaryName()
{
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Each thread seeds its own generator once from random_device.
  thread_local std::mt19937 random{std::random_device{}()};
  // sizeof counts the terminating NUL, so the last index is sizeof - 2: 62 letters, indices 0 to
  // 61.
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string name = kTemporaryPrefix;
  for (size_t i = 0; i < kRandomLength; ++i)
    name += kLetters[pick(random)];
  return name;
}

// Tries new names until `make` succeeds or fails for another reason than a taken name.
template <typename Make>
bool MakeTemporary(const OpenFolder& folder, std::string& name, Make make)
{
  RemoveStaleTemporaries(folder);
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = RandomTemporaryName();
    if (make(name))
      return true;
    // make reports through errno. Only EEXIST leads to another name; any other error returns false
    // with errno still set for the caller.
    if (errno != EEXIST)
      return false;
  }
  return false;
}

}  // namespace

Destination Resolve(const std::filesystem::path& path, WriteOrigin origin)
{
  WriteFailure failure;
  // A folder that cannot be opened still gives a Destination that names the folder and the file,
  // so the message can show where the write was refused.
  OpenFolder folder = OpenFolderOf(path, failure);
  if (failure.IsSet()) {
    Destination refused;
    refused.folder.path = FolderOf(path);
    refused.name = path.filename().string();
    refused.refusal = failure;
    return refused;
  }
  return ResolveName(std::move(folder), path.filename().string(), origin, 0);
}

Destination ResolveIn(const OpenFolder& folder, const std::string& name, WriteOrigin origin)
{
  // Resolved from a duplicate, so the caller's OpenFolder keeps its descriptor and the Destination
  // owns the copy.
  OpenFolder again{Duplicate(folder.fd), folder.path};
  if (!again.fd.IsOpen()) {
    Destination unopened;
    unopened.folder.path = folder.path;
    unopened.name = name;
    return Failed(std::move(unopened), errno);
  }
  return ResolveName(std::move(again), name, origin, 0);
}

// A folder in (or below) a held folder is reached from the held folder, not by its path.
OpenFolder OpenFolderNamed(const std::filesystem::path& path, WriteFailure& failure)
{
  std::filesystem::path below;
  // Containing returns the held folder and sets below to the rest of the path, and the walk begins
  // at the held folder's descriptor instead of resolving its path again.
  if (const HeldFolder* held = HeldFolder::Containing(path, below))
    return FolderWalk(FileDescriptor(::fcntl(held->Fd(), F_DUPFD_CLOEXEC, 0)), held->Path()).Walk(below, failure);
  // Otherwise the walk starts at the working directory, and Walk starts again at the root for an
  // absolute path; the shown path starts as "/" or as empty to match.
  return FolderWalk(FileDescriptor(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)), path.is_absolute() ? "/" : "")
      .Walk(path, failure);
}

OpenFolder OpenFolderOf(const std::filesystem::path& path, WriteFailure& failure)
{
  return OpenFolderNamed(FolderOf(path), failure);
}

std::vector<std::string> NamesIn(int folderFd)
{
  std::vector<std::string> names;
  // The folder is opened again so that fdopendir owns a descriptor of its own and closedir leaves
  // folderFd open.
  const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0)
    return names;
  const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listed));
  // fdopendir does not take the descriptor when it fails, so the descriptor is closed here.
  if (!dir) {
    ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  return names;
}

WriteFailure NameTaken(const std::filesystem::path& path, WriteOrigin origin)
{
  const Destination destination = Resolve(path, origin);
  // Only refusals count as the name being taken; an ordinary system error gives an empty failure.
  return destination.refusal.taken ? destination.refusal : WriteFailure{};
}

mode_t ModeFor(const Destination& destination)
{
  // An existing regular file of the user's keeps its permission bits. Otherwise the mode is 0666
  // less the umask; a umask of 022, for example, gives 0644.
  if (destination.exists && S_ISREG(destination.existing.st_mode) && destination.existing.st_uid == ::geteuid())
    return destination.existing.st_mode & 0777;
  // The umask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

OpenFolder MakeOwnFolder(const std::filesystem::path& folder, WriteFailure& failure)
{
  failure = {};
  const OpenFolder parent = OpenFolderNamed(FolderOf(folder), failure);
  if (failure.IsSet())
    return {};
  const std::string name = folder.filename().string();
  // Readable by the colleagues who may read the scan, writable only by the user.
  const bool created = ::mkdirat(parent.fd.Get(), name.c_str(), 0755) == 0;
  // An entry that exists already is accepted here and checked after it is opened.
  if (!created && errno != EEXIST) {
    Destination at;
    at.folder.path = parent.path;
    at.name = name;
    failure = FailureOf(at, errno);
    return {};
  }
  // With O_NOFOLLOW and O_DIRECTORY, a link or a file at the name fails with ELOOP or ENOTDIR
  // instead of being entered.
  OpenFolder made{FileDescriptor(::openat(parent.fd.Get(), name.c_str(),
                                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)),
                  parent.path / name};
  struct stat st {};
  if (!made.fd.IsOpen() || ::fstat(made.fd.Get(), &st) != 0)
    failure = errno == ELOOP || errno == ENOTDIR ? WriteFailure{folder, "a link or a file is in the way of the folder", true}
                                                 : WriteFailure{folder, ReasonOf(errno)};
  else if (st.st_uid != ::geteuid())
    failure = {folder, "the folder belongs to another user: the program prepares its files only in a folder of yours",
               true};
  else if (!created && (st.st_mode & (S_IWGRP | S_IWOTH)))
    failure = {folder,
               "others may write in the folder: the program prepares its files only in a folder only you can write",
               true};
  // On any failure the opened descriptor is dropped and an empty OpenFolder is returned.
  return failure.IsSet() ? OpenFolder{} : std::move(made);
}

WriteFailure MakeOwnFolder(const std::filesystem::path& folder)
{
  WriteFailure failure;
  (void)MakeOwnFolder(folder, failure);
  return failure;
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
  const std::filesystem::path folder = path.parent_path();
  // A bare file name has no parent path, so it lies in the working directory ".".
  return folder.empty() ? std::filesystem::path(".") : folder;
}

int CreateTemporaryFile(const OpenFolder& folder, std::string& name)
{
  int fd = -1;
  MakeTemporary(folder, name, [&](const std::string& candidate) {
    // O_EXCL makes a taken name fail with EEXIST, which MakeTemporary answers with a new name;
    // mode 0600 lets only the user read and write the file.
    fd = ::openat(folder.fd.Get(), candidate.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0600);
    return fd >= 0;
  });
  // -1 when every attempt failed, with errno from the last attempt.
  return fd;
}

FileDescriptor CreateTemporaryFolder(const OpenFolder& folder, std::string& name)
{
  if (!MakeTemporary(folder, name, [&](const std::string& candidate) {
        return ::mkdirat(folder.fd.Get(), candidate.c_str(), 0700) == 0;
      }))
    return {};
  // The new folder is opened again by name, and O_NOFOLLOW refuses a link that has taken its place
  // since mkdirat.
  return FileDescriptor(::openat(folder.fd.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

void RemoveTree(int folderFd, const std::string& name)
{
  // A plain unlink comes first. Only EISDIR or EPERM, which a folder gives, goes on to empty the
  // folder; any other outcome returns, and errors are ignored.
  if (::unlinkat(folderFd, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM))
    return;
  const FileDescriptor inside(::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!inside.IsOpen())
    return;
  // Entries are removed depth first, so the folder is empty by the time AT_REMOVEDIR is tried.
  for (const std::string& entry : NamesIn(inside.Get()))
    RemoveTree(inside.Get(), entry);
  (void)::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
}

WriteFailure FailureOf(const Destination& destination, int error)
{
  // Permission errors and read-only disks are reported against the folder, not the file.
  if (error == EACCES || error == EPERM)
    return {destination.folder.path, "the folder is read-only for you: no file can be written in it"};
  if (error == EROFS)
    return {destination.folder.path, "the folder lies on a read-only disk"};
  return {destination.Path(), ReasonOf(error != 0 ? error : EIO)};
}

std::string ReasonOf(int error)
{
  if (error == EMFILE || error == ENFILE)
    return "too many files are open (the limit of open files is reached): close other scans or programs and "
           "try again";
  return std::strerror(error);
}

bool FewDescriptorsLeft(int needed)
{
  // Opens up to needed descriptors on /dev/null and holds all of them until return. Hitting the
  // process or system limit means few descriptors are left; any other open error answers false.
  std::vector<FileDescriptor> probes;
  for (int i = 0; i < needed; ++i) {
    probes.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!probes.back().IsOpen())
      return errno == EMFILE || errno == ENFILE;
  }
  return false;
}

bool NobodyElseWrites(const struct stat& folder)
{
  // The folder must belong to the effective user or root and have neither group nor other write
  // bits; a world-writable folder such as /tmp fails this check.
  return (folder.st_uid == ::geteuid() || folder.st_uid == 0) && !(folder.st_mode & (S_IWGRP | S_IWOTH));
}

bool IsHiddenName(const std::string& name)
{
  return !name.empty() && name.front() == '.';
}

FileDescriptor Duplicate(const FileDescriptor& fd)
{
  // A closed descriptor gives -1 without a call to fcntl.
  return FileDescriptor(fd.IsOpen() ? ::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0) : -1);
}

}  // namespace writetarget
