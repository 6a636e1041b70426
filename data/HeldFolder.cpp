#include "data/HeldFolder.h"

#include "data/DataFileFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace writetarget {

namespace {

// Every folder held now, the latest last; one thread opens and saves: no lock needed.
std::vector<const HeldFolder*>& Held()
{
  static std::vector<const HeldFolder*> held;
  return held;
}

// The path without "." parts and without a trailing "/", so that "scan/" and "scan/." name
// the same folder as "scan".
std::filesystem::path Normal(const std::filesystem::path& path)
{
  std::filesystem::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
    normal = normal.parent_path();
  return normal;
}

// True when the folder opened is the one a walk that follows only the user's and the
// system's links finds under the path (the same device and inode).
bool ReachedByOwnLinks(const std::filesystem::path& folder, const struct stat& opened)
{
  WriteFailure failure;
  const OpenFolder walked = OpenFolderNamed(folder, failure);
  struct stat st {};
  return !failure.IsSet() && ::fstat(walked.fd.Get(), &st) == 0 && st.st_dev == opened.st_dev &&
         st.st_ino == opened.st_ino;
}

// Whether the link at the name leads into the folder: what it names, every link on the way
// followed, lies in the folder or below it. A link that leads nowhere yet is judged by the
// name it holds (a save may make that file); one that leads to another such link, out.
bool LinkLeadsIn(const std::filesystem::path& folder, const std::string& name)
{
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(folder / name, error);
  if (error)
    return false;
  const std::filesystem::path named = target.is_absolute() ? target : folder / target;
  if (std::filesystem::is_symlink(named, error) && !std::filesystem::exists(named, error))
    return false;
  return LeadsIntoFolder(folder.string(), named);
}

}  // namespace

HeldFolder::HeldFolder(FileDescriptor fd, std::filesystem::path path) : m_Fd(std::move(fd)), m_Path(std::move(path))
{
  Held().push_back(this);
}

HeldFolder::~HeldFolder()
{
  auto& held = Held();
  held.erase(std::remove(held.begin(), held.end(), this), held.end());
}

std::unique_ptr<HeldFolder> HeldFolder::Hold(const std::filesystem::path& folder, WriteFailure& failure)
{
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0) {
    failure = {folder, std::strerror(errno)};
    return nullptr;
  }
  if (NobodyElseWrites(st) && !ReachedByOwnLinks(folder, st)) {
    failure = {folder,
               "another user's symbolic link on the way leads to a folder only you can write: it is not opened "
               "through it. Open the folder by a path of your own",
               true};
    return nullptr;
  }
  std::unique_ptr<HeldFolder> held(new HeldFolder(std::move(fd), Normal(folder)));
  held->m_Identity = {st.st_dev, st.st_ino};
  for (const std::string& name : NamesIn(held->Fd())) {
    struct stat link {};
    if (::fstatat(held->Fd(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode) &&
        link.st_uid == ::geteuid())
      held->m_Links[name] = {{link.st_dev, link.st_ino}, LinkLeadsIn(folder, name)};
  }
  return held;
}

const HeldFolder* HeldFolder::Containing(const std::filesystem::path& folder, std::filesystem::path& below)
{
  const std::filesystem::path normal = Normal(folder);
  const auto& held = Held();
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    const std::filesystem::path relative = normal.lexically_relative((*it)->m_Path);
    if (!relative.empty() && *relative.begin() != "..") {
      below = relative == "." ? std::filesystem::path() : relative;
      return *it;
    }
  }
  return nullptr;
}

const HeldFolder* HeldFolder::Identical(const struct stat& folder)
{
  const auto& held = Held();
  const auto found = std::find_if(held.rbegin(), held.rend(), [&](const HeldFolder* h) {
    return h->m_Identity == Identity{folder.st_dev, folder.st_ino};
  });
  return found == held.rend() ? nullptr : *found;
}

HeldFolder::LinkAtOpen HeldFolder::WasThere(const std::string& name, const struct stat& link) const
{
  const auto found = m_Links.find(name);
  if (found == m_Links.end() || found->second.identity != Identity{link.st_dev, link.st_ino})
    return LinkAtOpen::kAbsent;
  return found->second.leadsIn ? LinkAtOpen::kLeadingIn : LinkAtOpen::kLeadingOut;
}

}  // namespace writetarget
