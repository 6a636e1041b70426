#pragma once
// A folder the user opened, held open from that moment for as long as its scan is open, so
// that every write meant for it (a save, a mesh cache, a renamed file, the executables'
// prepared input) lands in it and not in whatever its path names later: a colleague who
// may rename entries of a lab folder can put another folder, or a link to one, in its place.
//
// While it is held, a write to a path in that folder (or below it) starts from the held
// folder instead of walking the path again. The user's own links found in it when it was
// read are remembered by name and identity: a save through one that leads into the folder
// (a result could be read through it) is followed; one that leads out of a folder others
// may write, or that appeared or was moved in since, is not.
#include "data/WriteTarget.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace writetarget {

class HeldFolder {
public:
  // The folder the path names now, with the user's own links in it; null, with the reason
  // in `failure`, when it cannot be opened. Every link on the path is followed (the user
  // chose the path just now), another user's too (a lab's link to its current study), but
  // not into a folder only the user can write: who made the link could not write there, and
  // may have turned the link there to have the user's files written over.
  static std::unique_ptr<HeldFolder> Hold(const std::filesystem::path& folder, WriteFailure& failure);
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  const std::filesystem::path& Path() const { return m_Path; }
  int Fd() const { return m_Fd.Get(); }

  // The latest held folder the folder path lies in (the held one itself or a folder below
  // it, compared by name), with the part of the path below it in `below`; null when none.
  static const HeldFolder* Containing(const std::filesystem::path& folder, std::filesystem::path& below);
  // The held folder that is this open folder (the same device and inode); null when none.
  static const HeldFolder* Identical(const struct stat& folder);
  // What lay under the name when the folder was read, for the link now there: not this
  // link of the user's (the same device and inode); this link, leading out of the folder;
  // or this link, leading into it.
  enum class LinkAtOpen { kAbsent, kLeadingOut, kLeadingIn };
  LinkAtOpen WasThere(const std::string& name, const struct stat& link) const;

private:
  HeldFolder(FileDescriptor fd, std::filesystem::path path);

  using Identity = std::pair<dev_t, ino_t>;
  struct KeptLink {
    Identity identity;
    bool leadsIn = false;
  };
  FileDescriptor m_Fd;
  std::filesystem::path m_Path;
  Identity m_Identity{};
  std::map<std::string, KeptLink> m_Links;
};

}  // namespace writetarget
