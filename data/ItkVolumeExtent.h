#pragma once
// The decoder helper's side of a MetaImage, NIfTI or Analyze volume whose voxels lie as one
// stretch of stored values in one data file (see VoxelExtent.h): the header is read and
// checked exactly as the volume reader checks it, but the voxels are left for the program to
// read, or, compressed, for the helper to inflate.
#include "data/LOCTVolume.h"
#include "data/VoxelExtent.h"

#include <string>

// The answer of DescribeVoxelExtent for a file whose voxels are stored otherwise.
constexpr int kNoVoxelExtent = 1;

// kScanOk when the file at `path`, of the format (MetaImage, NIfTI or Analyze), holds its
// voxels as one stretch of one data file (MetaImageExtent.h, NiftiExtent.h): `volume` then
// has every field the reader gives it and an image with the geometry but without voxels, and
// `extent` and `dataName` name the stretch (the data file's name beside the header; empty for
// the file itself). kNoVoxelExtent when the voxels are stored otherwise (nothing printed,
// nothing changed). `dataFile` is then the stretch's file as it was checked, open. Any other
// value is the reader's failure, with the reader's lines printed.
[[nodiscard]] int DescribeVoxelExtent(const std::string& path, LOCTVolume& volume, decoder::VoxelExtent& extent,
                                      std::string& dataName, readable::ReadableFile& dataFile,
                                      ScanFormat format = FormatMetaImage);
