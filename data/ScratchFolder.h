#pragma once
// A private folder in the temporary directory for names a decoder helper makes while it runs
// (the toolkit finds a header's data file beside it by name). The program makes it before the
// helper starts and removes it, with whatever the helper left in it, once the helper has
// ended, also when the helper was killed in the middle of a read.
#include "data/FileDescriptor.h"

#include <string>

class ScratchFolder {
public:
  // A new folder readable by this user only; not open (after no line) when it cannot be made.
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool IsOpen() const { return m_Folder.IsOpen(); }
  // The folder, open, to hand to the helper.
  const FileDescriptor& Descriptor() const { return m_Folder; }

private:
  std::string m_Path;
  FileDescriptor m_Folder;
};
