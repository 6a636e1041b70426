/*
 * Maps a scan file's path, and for ".oct" its size, to a reader route, and maps each route to
 * whether a toolkit decodes it and to its volume format. RouteOfFile measures the file through
 * NameToOpen, so the handed-over file is the one measured, not whatever the name stands for now.
 */
#include "data/ScanRoute.h"

#include "data/ReadableFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace {

// The Optovue raw files are recognised by these exact sizes; every other ".oct" file is
// a Bioptigen file.
constexpr uint64_t kOptovueFileSizes[] = {139207680u, 141926400u, 167049216u,
                                          317521920u, 236584960u, 314572800u};

std::string Lower(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The extension keeps its case for the first ".dicom" test, so "a.dicom" goes to DicomFlavour1 and
// "a.DICOM" to DicomFlavour2; every other test uses lowered text. Double endings are tested on the
// whole lowered path, because ext holds only the last one: for "b.nii.gz", ext is ".gz" and the
// ".nii.gz" test gives NIfTI.
ScanRoute ClassifyScanPath(const std::string& path, uint64_t fileSize)
{
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos)
    return ScanRoute::Unsupported;
  const std::string extension = path.substr(dot);
  const std::string ext = Lower(extension);
  const std::string lowerPath = Lower(path);

  if (ext == ".img" || ext == ".raw")
    return ScanRoute::ZeissRaw;
  if (ext == ".fds")
    return ScanRoute::TopconFds;
  if (ext == ".vol")
    return ScanRoute::HeidelbergVol;
  // Only an exact match against the table gives Optovue; a 1000-byte ".oct" file, for example,
  // goes to Bioptigen.
  if (ext == ".oct")
    return std::find(std::begin(kOptovueFileSizes), std::end(kOptovueFileSizes), fileSize) !=
                   std::end(kOptovueFileSizes)
               ? ScanRoute::OptovueRaw
               : ScanRoute::BioptigenOct;
  if (EndsWith(lowerPath, ".scanparameters.dat"))
    return ScanRoute::CanonTomograms;
  if (extension == ".dicom")
    return ScanRoute::DicomFlavour1;
  if (ext == ".dicom")
    return ScanRoute::DicomFlavour2;
  if (ext == ".dcm")
    return ScanRoute::DicomFlavour3;
  if (ext == ".mhd" || ext == ".mha")
    return ScanRoute::MetaImage;
  if (ext == ".hdr")
    return ScanRoute::Analyze;
  if (ext == ".nii" || EndsWith(lowerPath, ".nii.gz"))
    return ScanRoute::NIfTI;
  if (ext == ".tif" || ext == ".tiff")
    return ScanRoute::TIFF;
  return ScanRoute::Unsupported;
}

bool DecodedByToolkit(ScanRoute route)
{
  switch (route) {
  case ScanRoute::DicomFlavour1:
  case ScanRoute::DicomFlavour2:
  case ScanRoute::DicomFlavour3:
  case ScanRoute::MetaImage:
  case ScanRoute::Analyze:
  case ScanRoute::NIfTI:
  case ScanRoute::TIFF:
    return true;
  default:
    return false;
  }
}

ScanFormat ToolkitVolumeFormat(ScanRoute route)
{
  switch (route) {
  case ScanRoute::MetaImage: return FormatMetaImage;
  case ScanRoute::Analyze: return FormatAnalyze;
  case ScanRoute::NIfTI: return FormatNIfTI;
  case ScanRoute::TIFF: return FormatTIFF;
  default: return FormatNA;
  }
}

ScanRoute RouteOfFile(const std::string& path)
{
  std::error_code error;
  // A size that cannot be had counts as 0, which matches no Optovue size, so such an ".oct" file
  // goes to Bioptigen.
  const uintmax_t size = std::filesystem::file_size(readable::NameToOpen(path), error);
  return ClassifyScanPath(path, error ? 0 : uint64_t(size));
}
