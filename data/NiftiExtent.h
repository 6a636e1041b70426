#pragma once
// Where the voxels of a NIfTI file lie, when they lie as one stretch of the file itself that
// the toolkit would read without a scale: the program then reads them as it reads such a
// MetaImage's (VoxelExtent.h), and the decoder helper never holds them; a compressed file's
// the helper inflates straight into the memory it hands over.
#include "data/VoxelExtent.h"

#include <string>

#include <itkImageIOBase.h>

// True, with the stretch, for a three-dimensional NIfTI file (".nii", ".nii.gz") of one
// component per voxel whose integers are stored in the file itself and read as they are
// stored: the toolkit reports a scaled file's voxels as floating point, so a component of the
// stored type says there is no scale. The stretch of a compressed file lies in its inflated
// content (VoxelExtent::compressed). False for every other file, which is left to the
// toolkit. The header's information must have been read and checked.
bool FindNiftiExtent(const itk::ImageIOBase& io, const std::string& path, decoder::VoxelExtent& extent);
