#pragma once
// The image toolkit opens the files it reads by name, a header's data files by the names the
// header gives, found beside it. Once the program has opened and checked those files, the
// toolkit is given names that lead to the very descriptors checked (/proc/self/fd/N): a name
// in the scan's folder that has come to stand for another file since cannot change what is
// read.
#include "data/FileDescriptor.h"

#include <string>
#include <vector>

class ToolkitInput {
public:
  // The toolkit reads `path` as it is (a file without data files of its own).
  explicit ToolkitInput(std::string path);
  // In the decoder helper: names go into the folder the program made for them and handed over
  // at descriptor `fd` (ScratchFolder), which the program removes whatever becomes of the
  // helper, instead of a folder of this process's own.
  static void UseHandedFolder(int fd);
  ~ToolkitInput();
  ToolkitInput(const ToolkitInput&) = delete;
  ToolkitInput& operator=(const ToolkitInput&) = delete;

  // The name under which the toolkit opens the file.
  const std::string& Name() const { return m_Name; }

  // A MetaImage header whose data files were opened and checked: the toolkit reads a copy of
  // the header, in memory, that names the descriptors instead (`list` as MetaImageData::list).
  // False after an "Error: " line when the copy cannot be made.
  bool NameDescriptors(const std::string& headerPath, const std::string& list, std::vector<FileDescriptor> files);

  // A header whose data file the toolkit finds beside it by its name: both names lie in a
  // folder of this process's own (or the one handed over), leading to the header and to the
  // descriptor checked. False after an "Error: " line when the folder cannot be made.
  bool NameDataBeside(const std::string& headerPath, const std::string& dataName, FileDescriptor data);

  // The data file beside the header (NameDataBeside) and its name there; null when there is
  // none.
  const FileDescriptor* DataBeside() const { return m_DataName.empty() ? nullptr : &m_Files.front(); }
  const std::string& DataBesideName() const { return m_DataName; }

private:
  std::string Link(const std::string& name, const std::string& target);

  std::string m_Name;
  std::vector<FileDescriptor> m_Files;
  std::string m_DataName;  // of the data file beside the header, when there is one
  std::string m_Folder;    // the folder of links, when there is one
  bool m_OwnFolder = false;  // made here, and removed with the object
  std::vector<std::string> m_Links;
};
