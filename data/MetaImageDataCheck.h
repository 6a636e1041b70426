#pragma once
// The toolkit's MetaImage reader takes a data file that is missing or shorter than its
// header announces as read: it prints a note and leaves the missing voxels unwritten, and
// for a missing data file it leaks its stream. A header is therefore checked against its
// data before any voxel is read.
#include "data/FileDescriptor.h"

#include <string>
#include <vector>

#include <itkMetaImageIO.h>

// The data files of a header, opened beneath its folder as they were checked, in the order
// the toolkit reads them; none for voxels in the header file itself.
struct MetaImageData {
  std::vector<FileDescriptor> files;
  // For data spread over files: the words that introduce their list ("LIST", "LIST 2D"), a
  // numbered file-name pattern given as the list of the files it names. Empty for one file.
  std::string list;
};

// True when the data the header names holds all the voxels it announces (compressed data
// is inflated once, without keeping the output), with the data files kept open in `data`.
// The header's information must have been read. Data spread over a list of files or a
// numbered file-name pattern is checked file by file: each must be a regular file that opens
// and holds its share, and there must be exactly one file per slab. Every data file is opened
// beneath the header's folder (OpenDataFile); the reason of a refusal is printed on standard
// error.
bool MetaImageDataPresent(itk::MetaImageIO& io, const std::string& headerPath, MetaImageData& data);
