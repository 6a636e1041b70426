#pragma once
// What the files of a kind's entry looked like on disk when they were read or last saved:
// their identity (device and inode), size, modification time and change time. A save
// compares them with the disk, so that a file another program (the analysis suite, a
// colleague's copy) rewrote since is not overwritten without asking, even when the rewrite
// put back the size and the modification time (cp -p, rsync -t): nobody can set the change
// time, and a file replaced by a rename is another inode.
#include <cstdint>
#include <string>
#include <vector>

class FileStamp {
public:
  // Stamps nothing: nothing counts as changed.
  FileStamp() = default;
  // The files as they are on disk now.
  static FileStamp Take(const std::vector<std::string>& paths);

  // The first stamped file that is on disk now and differs in any of them from what it was,
  // or was not there then; "" when none did change. A file gone since
  // is not a change: overwriting it loses nothing.
  std::string FirstChanged() const;

private:
  struct Seen {
    std::string path;
    bool present = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const Seen& other) const;
  };
  static Seen Look(const std::string& path);

  std::vector<Seen> m_Files;
};
