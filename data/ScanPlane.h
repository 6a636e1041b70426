#pragma once
// The A-scan plane of a scan file (A-scans per B-scan and B-scans), read from its header
// alone, never from its voxels: what a result file made for the scan can be bounded by
// before the scan itself is read, or without reading it at all.
#include <string>

struct ScanPlane {
  int sizeX = 0;  // A-scans per B-scan
  int sizeZ = 0;  // B-scans
};

// True, with the plane, for a scan whose reader takes its sizes from a header of its own (a
// MetaImage, NIfTI or Analyze header, a Heidelberg or Topcon file) or from the file's size
// (the headerless Zeiss and Optovue files), when the sizes are those the reader would accept.
// False for any other format (its sizes come only with decoding), and for a file that is not
// a regular file that opens at once, or whose header is missing or declares no volume the
// reader takes; the reason is printed as the reader prints it.
bool ReadScanPlane(const std::string& path, ScanPlane& plane);
