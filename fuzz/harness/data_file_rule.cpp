#include "data/DataFileFolder.h"
#include "fuzz/FuzzInput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The whole input is the data-file name a header in "h" gives. The oracle is where the
// opened descriptor really lies: in the header's folder or below it, or where one of the
// user's links in a folder only the user can write leads; anything else is a fault.
//
//   h/ (writable by the group)  x.raw, sub/y.raw, in -> sub, up -> .., root -> /,
//                               sec -> ../outside/secret.raw, abs -> <outside>,
//                               own -> <outside>/secret.raw (the user's, in a shared folder)
//   h/mine/ (the user's alone)  big.raw -> <outside>/allowed.raw, far -> <outside>/allowed
//   outside/                    secret.raw, allowed.raw, allowed/z.raw
namespace {

namespace fs = std::filesystem;

struct Tree {
  fs::path header;
  fs::path folder;
  fs::path allowedFile;
  fs::path allowedFolder;

  Tree()
  {
    const fs::path root = fs::path(fuzz::WriteInput("root.txt", "")).parent_path();
    folder = root / "h";
    const fs::path outside = root / "outside";
    fs::create_directories(folder / "sub");
    fs::create_directories(folder / "mine");
    fs::create_directories(outside / "allowed");
    fuzz::WriteInput("h/x.raw", "x");
    fuzz::WriteInput("h/sub/y.raw", "y");
    fuzz::WriteInput("outside/secret.raw", "secret");
    fuzz::WriteInput("outside/allowed.raw", "allowed");
    fuzz::WriteInput("outside/allowed/z.raw", "z");
    header = fuzz::WriteInput("h/x.mhd", "");
    fs::create_symlink("sub", folder / "in");
    fs::create_symlink("..", folder / "up");
    fs::create_symlink("/", folder / "root");
    fs::create_symlink("../outside/secret.raw", folder / "sec");
    fs::create_symlink(outside, folder / "abs");
    fs::create_symlink(outside / "secret.raw", folder / "own");
    fs::create_symlink(outside / "allowed.raw", folder / "mine" / "big.raw");
    fs::create_symlink(outside / "allowed", folder / "mine" / "far");
    ::chmod(folder.c_str(), 0775);
    ::chmod((folder / "mine").c_str(), 0755);
    folder = fs::canonical(folder);
    allowedFile = fs::canonical(outside / "allowed.raw");
    allowedFolder = fs::canonical(outside / "allowed");
  }
};

bool Beneath(const fs::path& folder, const fs::path& path)
{
  const std::string base = folder.string() + "/";
  return path.string().compare(0, base.size(), base) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const Tree tree;
  const std::string name(fuzz::Bytes(data, size).substr(0, 4096));
  const readable::ReadableFile file = OpenDataFile(tree.header.string(), name);
  if (!file.IsOpen())
    return 0;
  std::error_code error;
  const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(file.descriptor.Get()), error);
  if (error || !(Beneath(tree.folder, real) || real == tree.allowedFile || Beneath(tree.allowedFolder, real))) {
    std::fprintf(stderr, "the data file \"%s\" opened %s, outside the header's folder\n", name.c_str(),
                 real.c_str());
    std::abort();
  }
  return 0;
}
