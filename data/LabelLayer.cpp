/*
 * Binds a label volume for display, counts its labelled voxels once, then keeps that count in step
 * with each write. Show resets the whole-read flag, so PrepareWholeRead maps untouched pages at
 * most once per shown volume.
 */
#include "data/LabelLayer.h"

#include "data/LOCTVolume.h"
#include "data/VoxelCount.h"

void LabelLayer::Show(LOCTVolume* volume)
{
  m_Volume = volume && volume->Voxels() ? volume : nullptr;
  m_Maximum = m_Volume && m_Volume->bytesPerVoxel == 2 ? 65535 : 255;
  m_Labelled =
      m_Volume ? CountLabelled(m_Volume->Voxels(), m_Volume->VoxelCount(), m_Maximum, m_Volume->WrittenVoxels()) : 0;
  m_WholeReadPrepared = false;
}

void LabelLayer::PrepareWholeRead()
{
  if (!m_Volume || m_WholeReadPrepared)
    return;
  m_Volume->MapUntouchedPages();
  m_WholeReadPrepared = true;
}

const unsigned short* LabelLayer::Voxels() const
{
  return m_Volume ? static_cast<const LOCTVolume*>(m_Volume)->Voxels() : nullptr;
}

void LabelLayer::Write(size_t index, unsigned short value)
{
  unsigned short* voxels = m_Volume ? m_Volume->WritableVoxels() : nullptr;
  if (!voxels)
    return;  // no memory for labels of its own: the stroke leaves the shared ones as they are
  unsigned short& voxel = voxels[index];
  // The old label leaves the count and the new one joins it. With maximum 255, writing 200 over 0
  // adds one.
  m_Labelled -= Labelled(voxel);
  m_Labelled += Labelled(value);
  voxel = value;
}

uint64_t CountLabelled(const unsigned short* labels, size_t count, int maximum, const WrittenPages& written)
{
  // Integer half: a maximum of 255 makes 127 the lowest labelled value.
  return CountAtLeast(labels, count, static_cast<unsigned short>(maximum / 2), written);
}
