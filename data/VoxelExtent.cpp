#include "data/VoxelExtent.h"

#include "data/BinaryReader.h"
#include "data/ByteVoxelRead.h"
#include "data/Diagnostics.h"
#include "data/FileDescriptor.h"
#include "data/NonZeroCopy.h"
#include "data/ReadableFile.h"
#include "data/VoxelRange.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <zlib.h>

namespace decoder {

namespace {

// Bytes per slab of a volume read through a buffer: small enough to stay in cache while it
// is widened or sifted.
constexpr size_t kSlabBytes = size_t(4) << 20;

FileIdentity IdentityOf(const struct stat& status)
{
  FileIdentity identity;
  identity.device = uint64_t(status.st_dev);
  identity.inode = uint64_t(status.st_ino);
  identity.size = uint64_t(status.st_size);
  identity.modifiedSeconds = int64_t(status.st_mtim.tv_sec);
  identity.modifiedNanoseconds = int64_t(status.st_mtim.tv_nsec);
  return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
         a.modifiedNanoseconds == b.modifiedNanoseconds;
}

// The open data file, as long as it is the file the helper checked.
class CheckedFile {
public:
  CheckedFile(readable::ReadableFile file, const std::string& path, const FileIdentity& expected)
      : m_Path(path), m_Expected(expected), m_File(std::move(file.descriptor))
  {
    if (!m_File.IsOpen()) {
      Refuse("cannot be opened: " + file.refusal);
    } else if (!Unchanged()) {
      Refuse("is not the file whose header was checked");
    }
  }

  bool IsGood() const { return m_Good; }

  // Reads `bytes` bytes from `offset` on; false after the line when the file ends first.
  bool ReadAt(void* out, uint64_t bytes, uint64_t offset)
  {
    if (!m_Good)
      return false;
    errno = 0;  // the end of the file sets none
    if (readable::ReadAt(m_File, out, bytes, offset))
      return true;
    return Refuse(errno != 0 ? std::string("cannot be read: ") + std::strerror(errno) : "ended before its voxels");
  }

  // True when the file is still the one checked, after the line otherwise.
  bool StillUnchanged() { return m_Good && (Unchanged() || Refuse("changed while it was read")); }

private:
  bool Unchanged() const
  {
    struct stat status{};
    return ::fstat(m_File.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
           SameFile(IdentityOf(status), m_Expected);
  }

  bool Refuse(const std::string& why)
  {
    diag::Error("The data file " + m_Path + " " + why);
    m_Good = false;
    return false;
  }

  std::string m_Path;
  FileIdentity m_Expected;
  FileDescriptor m_File;
  bool m_Good = true;
};

// A compressed stream's content (zlib or gzip data, gzip members one after another read as
// one content), from the stream's start in the file on. Reads ask for stretches in order;
// one that lies before the last starts the stream again.
class InflatedFile {
public:
  InflatedFile(readable::ReadableFile file, const std::string& path, uint64_t streamStart)
      : m_Path(path), m_File(std::move(file.descriptor)), m_StreamStart(streamStart), m_Input(kInputBytes)
  {
    if (!m_File.IsOpen()) {
      diag::Error("The data of " + m_Path + " cannot be opened: " + file.refusal);
      return;
    }
    m_Initialised = inflateInit2(&m_Stream, kAnyHeader) == Z_OK;
    m_Good = true;
    if (!m_Initialised || !Restart())
      Refuse();
  }
  ~InflatedFile()
  {
    if (m_Initialised)
      (void)inflateEnd(&m_Stream);
  }
  InflatedFile(const InflatedFile&) = delete;
  InflatedFile& operator=(const InflatedFile&) = delete;

  bool IsGood() const { return m_Good; }

  bool ReadAt(void* out, uint64_t bytes, uint64_t offset)
  {
    if (m_Good && offset < m_Position && !Restart())
      return Refuse();
    if (!m_Good || !Skip(offset - m_Position) || !Inflate(static_cast<unsigned char*>(out), bytes))
      return Refuse();
    return true;
  }

  bool StillUnchanged() const { return m_Good; }

private:
  static constexpr size_t kInputBytes = size_t(256) << 10;
  static constexpr int kAnyHeader = 15 + 32;  // the largest window, zlib or gzip header

  bool Restart()
  {
    m_Position = 0;
    m_InputAt = m_StreamStart;
    m_Stream.avail_in = 0;
    m_Ended = false;
    return inflateReset(&m_Stream) == Z_OK && Fill() && m_Stream.avail_in > 0;
  }

  // More of the file after what is left of the input; false when it cannot be read. At the
  // file's end the input stays as it is.
  bool Fill()
  {
    if (m_Stream.avail_in > 0)
      std::memmove(m_Input.data(), m_Stream.next_in, m_Stream.avail_in);
    const size_t room = m_Input.size() - m_Stream.avail_in;
    ssize_t read = 0;
    do
      read = ::pread(m_File.Get(), m_Input.data() + m_Stream.avail_in, room, off_t(m_InputAt));
    while (read < 0 && errno == EINTR);
    if (read < 0)
      return false;
    m_InputAt += uint64_t(read);
    m_Stream.next_in = m_Input.data();
    m_Stream.avail_in += unsigned(read);
    return true;
  }

  // After a gzip member, another may follow; anything else ends the content, as zlib's own
  // reader of gzip files has it.
  bool NextMember()
  {
    if (m_Stream.avail_in < 2 && !Fill())
      return false;
    return m_Stream.avail_in >= 2 && m_Stream.next_in[0] == 0x1f && m_Stream.next_in[1] == 0x8b &&
           inflateReset(&m_Stream) == Z_OK;
  }

  // Exactly `bytes` bytes of the content; false when it ends first or is damaged.
  bool Inflate(unsigned char* out, uint64_t bytes)
  {
    for (uint64_t left = bytes; left > 0;) {
      if (m_Ended || (m_Stream.avail_in == 0 && !(Fill() && m_Stream.avail_in > 0)))
        return false;
      const unsigned ask = unsigned(std::min<uint64_t>(left, 1u << 30));
      const unsigned input = m_Stream.avail_in;
      m_Stream.next_out = out;
      m_Stream.avail_out = ask;
      const int status = inflate(&m_Stream, Z_NO_FLUSH);
      const unsigned produced = ask - m_Stream.avail_out;
      out += produced;
      left -= produced;
      m_Position += produced;
      if (status == Z_STREAM_END)
        m_Ended = !NextMember();
      else if ((status != Z_OK && status != Z_BUF_ERROR) || (produced == 0 && m_Stream.avail_in == input))
        return false;  // damaged, or stuck
    }
    return true;
  }

  bool Skip(uint64_t bytes)
  {
    std::vector<unsigned char> discarded(size_t(std::min<uint64_t>(bytes, kInputBytes)));
    for (uint64_t left = bytes; left > 0;) {
      const uint64_t part = std::min<uint64_t>(left, discarded.size());
      if (!Inflate(discarded.data(), part))
        return false;
      left -= part;
    }
    return true;
  }

  bool Refuse()
  {
    if (m_Good)
      diag::Error("The data of " + m_Path + " end before their voxels or cannot be inflated");
    m_Good = false;
    return false;
  }

  std::string m_Path;
  FileDescriptor m_File;
  uint64_t m_StreamStart;
  std::vector<unsigned char> m_Input;
  z_stream m_Stream{};
  bool m_Initialised = false;
  bool m_Good = false;
  bool m_Ended = false;
  uint64_t m_InputAt = 0;   // where the next input is read in the file
  uint64_t m_Position = 0;  // of the next byte of content
};

void SwapEachPair(uint16_t* values, uint64_t count)
{
  for (uint64_t i = 0; i < count; ++i)
    values[i] = uint16_t((values[i] >> 8) | (values[i] << 8));
}

bool HostIsBigEndian()
{
  return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
}

// The stretch a slab at a time through a buffer of its stored values: put(values, count,
// index of the first) takes each slab.
template <typename Stored, typename File, typename Put>
bool ReadInSlabs(File& file, const VoxelExtent& extent, Put put)
{
  const uint64_t slab = std::min<uint64_t>(kSlabBytes / sizeof(Stored), extent.count);
  const std::unique_ptr<Stored[]> values(new Stored[size_t(slab)]);
  for (uint64_t first = 0; first < extent.count; first += slab) {
    const uint64_t count = std::min(slab, extent.count - first);
    if (!file.ReadAt(values.get(), count * sizeof(Stored), extent.offset + first * sizeof(Stored)))
      return false;
    put(values.get(), size_t(count), first);
  }
  return true;
}

template <typename File>
bool ReadUnsigned16(File& file, const VoxelExtent& extent, uint16_t* voxels, VoxelWrites writes)
{
  const bool swap = bool(extent.bigEndian) != HostIsBigEndian();
  if (writes == VoxelWrites::NonZero)
    return ReadInSlabs<uint16_t>(file, extent, [&](uint16_t* values, size_t count, uint64_t first) {
      if (swap)
        SwapEachPair(values, count);
      CopyNonZero(values, count, voxels + first);
    });
  if (!file.ReadAt(voxels, extent.count * 2, extent.offset))
    return false;
  if (swap)
    SwapEachPair(voxels, extent.count);
  return true;
}

template <typename File>
bool ReadBytesWidened(File& file, const VoxelExtent& extent, uint16_t* voxels, VoxelWrites writes)
{
  return ReadInSlabs<unsigned char>(file, extent, [&](const unsigned char* bytes, size_t count, uint64_t first) {
    if (writes == VoxelWrites::NonZero)
      CopyNonZero(bytes, count, voxels + first);
    else
      WidenBytes(bytes, count, voxels + first);
  });
}

// Each slab of the stretch decoded into values of type Wide (float or double, which hold each
// stored value exactly or round it as the toolkit does), scaled as the toolkit scales them
// when the extent says so: take(values, count, index of the first).
template <typename Stored, typename Wide, typename File, typename Take>
bool ReadWidened(File& file, const VoxelExtent& extent, Take take)
{
  static_assert(sizeof(Stored) <= sizeof(Wide), "the stored values fit");
  std::vector<Wide> wide(size_t(std::min<uint64_t>(kSlabBytes / sizeof(Stored), extent.count)));
  const bool bigEndian = extent.bigEndian != 0;
  return ReadInSlabs<Stored>(file, extent, [&](const Stored* stored, size_t count, uint64_t first) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(stored);
    for (size_t i = 0; i < count; ++i) {
      const Wide value = static_cast<Wide>(binary::Decode<Stored>(bytes + i * sizeof(Stored), bigEndian));
      wide[i] = extent.scaled ? static_cast<Wide>(double(value) * extent.scaleSlope + extent.scaleIntercept) : value;
    }
    take(wide.data(), count, first);
  }) && file.StillUnchanged();
}

// Values of another stored type brought into unsigned 16 bits a slab at a time. Values that
// may be stretched over their range are read twice: first for the range, then to convert.
template <typename Stored, typename Wide, typename File>
bool ReadConverted(File& file, const VoxelExtent& extent, bool storedAsFloat, uint16_t* voxels)
{
  VoxelSpan span;
  if (storedAsFloat &&
      !ReadWidened<Stored, Wide>(file, extent, [&](const Wide* values, size_t count, uint64_t) { span.Add(values, count); }))
    return false;
  const VoxelMapping mapping = span.MappingOf(storedAsFloat);
  if (!ReadWidened<Stored, Wide>(file, extent, [&](const Wide* values, size_t count, uint64_t first) {
        MapToUnsigned16(values, count, mapping, span, voxels + first);
      }))
    return false;
  WarnIfStretched(mapping);
  return true;
}

// Scaled values, which are fractional: the stored type decides whether they may be stretched.
template <typename File>
bool ReadScaled(File& file, const VoxelExtent& extent, uint16_t* voxels)
{
  switch (extent.type) {
  case StoredType::UInt8: return ReadConverted<uint8_t, float>(file, extent, false, voxels);
  case StoredType::Int8: return ReadConverted<int8_t, float>(file, extent, false, voxels);
  case StoredType::UInt16: return ReadConverted<uint16_t, float>(file, extent, false, voxels);
  case StoredType::Int16: return ReadConverted<int16_t, float>(file, extent, false, voxels);
  case StoredType::Float32: return ReadConverted<float, float>(file, extent, true, voxels);
  default: return false;
  }
}

// Stored types other than unsigned 8 and 16 bits, rare for labels, have every voxel written.
template <typename File>
bool ReadAndConvert(File& file, const VoxelExtent& extent, uint16_t* voxels, VoxelWrites writes)
{
  if (extent.scaled)
    return ReadScaled(file, extent, voxels);
  switch (extent.type) {
  case StoredType::UInt8: return ReadBytesWidened(file, extent, voxels, writes) && file.StillUnchanged();
  case StoredType::UInt16: return ReadUnsigned16(file, extent, voxels, writes) && file.StillUnchanged();
  case StoredType::Int8: return ReadConverted<int8_t, float>(file, extent, false, voxels);
  case StoredType::Int16: return ReadConverted<int16_t, float>(file, extent, false, voxels);
  case StoredType::Float32: return ReadConverted<float, float>(file, extent, true, voxels);
  case StoredType::UInt32: return ReadConverted<uint32_t, double>(file, extent, false, voxels);
  case StoredType::Int32: return ReadConverted<int32_t, double>(file, extent, false, voxels);
  case StoredType::UInt64: return ReadConverted<uint64_t, double>(file, extent, false, voxels);
  case StoredType::Int64: return ReadConverted<int64_t, double>(file, extent, false, voxels);
  case StoredType::Float64: return ReadConverted<double, double>(file, extent, true, voxels);
  case StoredType::None: break;
  }
  return false;
}

// Values of the stored type in one slab of the stretch.
uint64_t SlabCount(const VoxelExtent& extent)
{
  return std::min<uint64_t>(kSlabBytes / std::max<size_t>(StoredSize(extent.type), 1), extent.count);
}

}  // namespace

size_t StoredSize(StoredType type)
{
  switch (type) {
  case StoredType::UInt8:
  case StoredType::Int8: return 1;
  case StoredType::UInt16:
  case StoredType::Int16: return 2;
  case StoredType::UInt32:
  case StoredType::Int32:
  case StoredType::Float32: return 4;
  case StoredType::UInt64:
  case StoredType::Int64:
  case StoredType::Float64: return 8;
  case StoredType::None: break;
  }
  return 0;
}

uint64_t ConversionBytes(const VoxelExtent& extent, VoxelWrites writes)
{
  if (extent.scaled)
    return SlabCount(extent) * (StoredSize(extent.type) + sizeof(float));
  switch (extent.type) {
  case StoredType::UInt8: return std::min<uint64_t>(kSlabBytes, extent.count);
  case StoredType::UInt16: return writes == VoxelWrites::NonZero ? std::min<uint64_t>(kSlabBytes, 2 * extent.count) : 0;
  case StoredType::None: return 0;
  case StoredType::Int8:
  case StoredType::Int16:
  case StoredType::Float32: return SlabCount(extent) * (StoredSize(extent.type) + sizeof(float));
  default: return SlabCount(extent) * (StoredSize(extent.type) + sizeof(double));
  }
}

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
  struct stat status{};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return false;
  identity = IdentityOf(status);
  return true;
}

bool InflateVoxelExtent(readable::ReadableFile opened, const std::string& path, const VoxelExtent& extent,
                        uint16_t* voxels)
{
  InflatedFile file(std::move(opened), path, extent.streamStart);
  return file.IsGood() && ReadAndConvert(file, extent, voxels, VoxelWrites::Every);
}

bool IdentifyOpenFile(const FileDescriptor& file, FileIdentity& identity)
{
  struct stat status{};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    return false;
  identity = IdentityOf(status);
  return true;
}

bool ReadVoxelExtent(readable::ReadableFile opened, const std::string& path, const VoxelExtent& extent,
                     uint16_t* voxels, VoxelWrites writes)
{
  CheckedFile file(std::move(opened), path, extent.file);
  return file.IsGood() && ReadAndConvert(file, extent, voxels, writes);
}

}  // namespace decoder
