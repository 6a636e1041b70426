#pragma once
// Where the voxels of a MetaImage lie, when they lie as one uncompressed stretch of one file.
#include "data/MetaImageDataCheck.h"
#include "data/VoxelExtent.h"

#include <string>

#include <itkMetaImageIO.h>

// The stored type of a toolkit header's components; None for a type the volume reader does
// not take.
decoder::StoredType StoredTypeOf(itk::IOComponentEnum component, size_t size);

// Where the line that sets ElementDataFile, the last line of every header, lies in the header
// file: where it starts and where the data of a "LOCAL" header begin, just after it (0 when
// the line does not end).
struct MetaImageHeaderEnd {
  bool found = false;
  uint64_t lineStart = 0;
  uint64_t dataStart = 0;
};
MetaImageHeaderEnd FindMetaImageHeaderEnd(const std::string& headerPath);

// True, with the stretch and the data file's name as the header gives it (empty for the header
// file itself), for a three-dimensional MetaImage of one component per voxel whose data are
// binary and lie in one file: the header file itself ("LOCAL", with the data filling the rest
// of it, or compressed from the header's end on) or one named file (compressed from its
// start). False for every other layout (voxels written as text, a list or pattern of files, a
// header size the toolkit would have to work out), which is then left to the toolkit. The
// header's information must have been read and checked, its data file opened in `data`.
bool FindMetaImageExtent(itk::MetaImageIO& io, const std::string& headerPath, const MetaImageData& data,
                         decoder::VoxelExtent& extent, std::string& dataName);
