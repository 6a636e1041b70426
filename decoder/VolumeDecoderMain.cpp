// strataview-volume-decoder: reads one volume in a format of the image toolkit (MetaImage,
// Analyze, NIfTI, TIFF), or a label mesh's cache file, on behalf of the program, which
// started it (see data/DecoderHelper.h). It links no other toolkit, so that it starts
// quickly. Never started by hand.
#include "data/DecodeMeshCache.h"
#include "data/DecodeService.h"
#include "data/DecodeVolume.h"
#include "data/ToolkitThreads.h"

int main(int argc, char** argv)
{
  RunToolkitOnCallingThread();
  decoder::Decoders decoders;
  decoders.scan = [](const std::string& path, decoder::VoxelUse use, decoder::DecodedRecord& record,
                       std::string& dataPath) {
    return decoder::DecodeVolume(path, use, record, dataPath, decoder::ReadToolkitVolume);
  };
  decoders.mesh = decoder::DecodeMeshCache;
  decoder::ServeAndExit(argc, argv, decoders);
}
