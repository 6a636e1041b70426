/*
 * Gives the image toolkit names that lead to descriptors the program already opened. One way is an
 * in-memory copy of a MetaImage header whose data line lists /proc/self/fd names; the other is
 * symbolic links, in a scratch folder, to the header and its data file. Every named descriptor is
 * held in m_Files, so the names stay valid for the object's life. The destructor removes the
 * links, and removes the folder only when this object made it.
 */
#include "data/ToolkitInput.h"

#include "data/Diagnostics.h"
#include "data/MetaImageExtent.h"
#include "data/ReadableFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The folder the program handed over for names; -1 for none.
int g_HandedFolder = -1;

std::string DescriptorName(int fd)
{
  return "/proc/self/fd/" + std::to_string(fd);
}

// Retries a write cut short by a signal; a write of nothing counts as failure, so the loop cannot
// spin.
bool WriteAll(int fd, const std::string& text)
{
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    written += size_t(n);
  }
  return true;
}

// The header's lines before the one that names its data, which ends every header.
bool HeaderLines(const std::string& headerPath, std::string& lines)
{
  const MetaImageHeaderEnd end = FindMetaImageHeaderEnd(headerPath);
  // Exactly lineStart bytes must come back: a file that has shrunk since its end was found gives
  // fewer, and is refused.
  return end.found && readable::ReadHead(headerPath, end.lineStart, lines) && lines.size() == end.lineStart;
}

}  // namespace

ToolkitInput::ToolkitInput(std::string path) : m_Name(std::move(path)) {}

void ToolkitInput::UseHandedFolder(int fd)
{
  g_HandedFolder = fd;
}

ToolkitInput::~ToolkitInput()
{
  for (const std::string& link : m_Links)
    (void)::unlink(link.c_str());
  if (m_OwnFolder)
    (void)::rmdir(m_Folder.c_str());
}

bool ToolkitInput::NameDescriptors(const std::string& headerPath, const std::string& list,
                                   std::vector<FileDescriptor> files)
{
  std::string header;
  if (!HeaderLines(headerPath, header)) {
    diag::ReportFileFailure(headerPath, "its header cannot be read again");
    return false;
  }
  // With list "LIST" and descriptors 7 and 8, the line reads "ElementDataFile = LIST" and the two
  // names follow one per line. With an empty list, the first name, /proc/self/fd/7, sits on the
  // data line itself.
  header += "ElementDataFile = ";
  header += list.empty() ? "" : list + "\n";
  for (const FileDescriptor& file : files)
    header += DescriptorName(file.Get()) + "\n";
  FileDescriptor copy(::memfd_create("strataview-header", MFD_CLOEXEC));
  if (!copy.IsOpen() || !WriteAll(copy.Get(), header)) {
    diag::Error("No memory for a copy of the header of " + headerPath + ": " + std::strerror(errno));
    return false;
  }
  m_Name = DescriptorName(copy.Get());
  m_Files = std::move(files);
  // The copy is held like the data files because the toolkit opens it later by its descriptor
  // name.
  m_Files.push_back(std::move(copy));
  return true;
}

bool ToolkitInput::NameDataBeside(const std::string& headerPath, const std::string& dataName, FileDescriptor data)
{
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/strataview-read-XXXXXX";
  if (g_HandedFolder >= 0) {
    m_Folder = DescriptorName(g_HandedFolder);
  } else if (::mkdtemp(folder.data())) {
    m_Folder = folder;
    m_OwnFolder = true;
  } else {
    diag::Error("No folder for the names of " + headerPath + "'s files: " + std::strerror(errno));
    return false;
  }
  const std::string header = Link(std::filesystem::path(headerPath).filename().string(),
                                  std::filesystem::absolute(readable::NameToOpen(headerPath)).string());
  if (header.empty() || Link(dataName, DescriptorName(data.Get())).empty()) {
    diag::Error("No names for the files of " + headerPath + ": " + std::strerror(errno));
    return false;
  }
  m_Name = header;
  m_DataName = dataName;
  // DataBeside takes m_Files.front(), so the data file must be the first one held.
  m_Files.push_back(std::move(data));
  return true;
}

std::string ToolkitInput::Link(const std::string& name, const std::string& target)
{
  const std::string link = m_Folder + "/" + name;
  if (::symlink(target.c_str(), link.c_str()) != 0)
    return "";
  m_Links.push_back(link);
  return link;
}
