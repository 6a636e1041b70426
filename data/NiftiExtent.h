#pragma once
// Where the voxels of a NIfTI or Analyze volume lie, when they lie as one stretch of a file
// that the program can read as the toolkit would: the program then reads them as it reads such a
// MetaImage's (VoxelExtent.h), and the decoder helper never holds them; compressed ones the
// helper inflates straight into the memory it hands over.
#include "data/FileDescriptor.h"
#include "data/VoxelExtent.h"

#include <string>

#include <itkImageIOBase.h>

// True, with the stretch, for a three-dimensional NIfTI or Analyze volume of one component
// per voxel whose values are read as they are stored, or scaled by a finite factor (integers
// of at most 16 bits and 32-bit floating-point values; VoxelExtent::scaled): in the file
// itself (".nii", ".nii.gz") or in `dataBeside`, the data file beside the header (".img",
// ".img.gz"; null for a file of one piece). The stretch of compressed data lies in their
// inflated content (VoxelExtent::compressed). False for every other file, which is left to
// the toolkit. The header's information must have been read and checked.
bool FindNiftiExtent(const itk::ImageIOBase& io, const std::string& path, const FileDescriptor* dataBeside,
                     decoder::VoxelExtent& extent);

// Whether the voxels of the NIfTI or Analyze file at `path` are compressed: the file's own, or
// those of `dataBeside` (as FindNiftiExtent). The toolkit reads compressed ones only from
// their start, so they are not read in parts.
bool NiftiDataCompressed(const std::string& path, const FileDescriptor* dataBeside);
