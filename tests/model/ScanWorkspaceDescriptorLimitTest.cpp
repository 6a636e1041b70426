// A label save under a limit of open files: wherever the descriptors run out (for the folder,
// the staging folder, the toolkit's files, the read-back, the mesh cache), the save fails
// with a detail that says too many files are open, never that the disk may be full or that
// a descriptor was bad, and the label files stay as they were. (The sanitizers test memory
// through a pipe of their own: under the limit they report objects the toolkit makes as
// broken, so the journey runs in a build without them; tests/data covers the write roads.)
#include "fixtures/DemoWorkspace.h"
#include "fixtures/DescriptorLimit.h"
#include "fixtures/FixtureFiles.h"
#include "model/LoadMessages.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ScanWorkspaceDescriptorLimit, ALabelSaveSaysTooManyFilesAreOpen)
{
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  fixtures::DemoWorkspace space;
  ASSERT_TRUE(space.OpenDemo());
  space.ShowAll();
  const LLabelSlot& vessel = space.workspace.Slots().vessel;
  const std::string file = vessel.pathList.GetAt(vessel.selected);
  const std::string data = file.substr(0, file.size() - 4) + ".raw";
  const std::string header = fixtures::ReadAll(file), voxels = fixtures::ReadAll(data);
  bool saved = false;
  for (int spare = 0; spare < 12 && !saved; ++spare) {
    SCOPED_TRACE(std::to_string(spare) + " descriptors to spare");
    space.prompts.messages.clear();
    space.prompts.details.clear();
    SavedFile at;
    {
      const fixtures::DescriptorLimit limit(spare);
      saved = space.workspace.SaveResult(ResultKind::Vessel, file, false, at);
    }
    if (saved)
      break;
    ASSERT_EQ(space.prompts.details.size(), 1u);
    const std::string& detail = space.prompts.details.front();
    // Our own words, or the toolkit's strerror when it names the failure itself.
    EXPECT_TRUE(detail.find("too many files are open") != std::string::npos ||
                detail.find(std::strerror(EMFILE)) != std::string::npos)
        << detail;
    EXPECT_EQ(detail.find("disk full"), std::string::npos) << detail;
    EXPECT_EQ(detail.find("Bad file descriptor"), std::string::npos) << detail;
    EXPECT_EQ(fixtures::ReadAll(file), header);
    EXPECT_EQ(fixtures::ReadAll(data), voxels);
  }
  EXPECT_TRUE(saved) << "with enough descriptors the save goes through";
}

}  // namespace
