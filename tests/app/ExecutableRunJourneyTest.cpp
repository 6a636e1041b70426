// The executables run on the scan open in the view, as the menu's Executables button runs it,
// in a lab folder where a colleague (another uid of the group) plants things where the
// program's input is prepared, or swaps the scan's own files after the open, in a shared
// folder with and without the sticky bit. The input is prepared only in the user's own new
// folder, from the scan the view opened; a refusal names the path; nothing outside the
// prepared folder changes, the user's private files are not copied where she can read them,
// and no program runs on anything else.
#include "app/CDlgMenu.h"
#include "app/CMainFrame.h"
#include "app/CStrataviewView.h"
#include "fixtures/DemoView.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/PlantedThings.h"
#include "fixtures/SharedFolder.h"
#include "fixtures/TempDir.h"
#include "fixtures/TreeSnapshot.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A program that logs the input it was given; the Grid folder beside it, as shipped.
class RecordingProgram {
public:
  RecordingProgram()
  {
    fs::copy(STRATAVIEW_SOURCE_DIR "/res/Grid", m_Dir.Path() / "Grid", fs::copy_options::recursive);
    fixtures::WriteText(m_Dir.File("record.sh"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + Log() + "'\n");
    fs::permissions(m_Dir.File("record.sh"), fs::perms::owner_all);
    fixtures::WriteText(m_Dir.File("Executables.xml"),
                        "<executables><version>4.0.0</version><executable><name>tool</name><argv>record.sh</argv>"
                        "<argv>[OCT]</argv><argv_description/><argv_description>input</argv_description>"
                        "</executable></executables>");
  }
  std::string Folder() const { return m_Dir.Path().string(); }
  std::string Log() const { return m_Dir.File("log"); }
  // The inputs the program ran on.
  std::string Logged() const { return fs::exists(Log()) ? fixtures::ReadAll(Log()) : ""; }

private:
  TempDir m_Dir;
};

// What the row plants, in the shared folder with the user's open scan; false when it could not.
// `scan` is the open scan's name, `prepared` the folder of its prepared input.
using Plant = std::function<bool(const SharedFolder&, const std::string& scan, const std::string& prepared,
                                 const fs::path& secret)>;

struct Row {
  const char* what;
  const char* scan;  // the scan the view opens, a name in the shared folder
  Plant plant;
  bool refused;      // the run stops with a message naming the prepared folder
};

bool MakeUsersFolderOpenToTheGroup(const SharedFolder& shared, const std::string& name)
{
  const std::string path = shared.File(name);
  return fs::create_directory(path) && ::chown(path.c_str(), 0, SharedFolder::kColleague) == 0 &&
         ::chmod(path.c_str(), 0775) == 0;
}

const Row kRows[] = {
    {"her link in the prepared folder's place", "Demo_OCT.mhd",
     [](const SharedFolder& s, const std::string&, const std::string& prepared, const fs::path& secret) {
       return s.PlantLink(prepared, secret.parent_path());
     },
     true},
    {"her folder in the prepared folder's place", "Demo_OCT.mhd",
     [](const SharedFolder& s, const std::string&, const std::string& prepared, const fs::path&) {
       return s.PlantFolder(prepared);
     },
     true},
    {"her link under the prepared copy's data-file name, in the user's folder open to the group", "Demo_OCT.mhd",
     [](const SharedFolder& s, const std::string&, const std::string& prepared, const fs::path& secret) {
       return MakeUsersFolderOpenToTheGroup(s, prepared) &&
              s.PlantLink(prepared + "/" + prepared + "_OCT_Vamo.raw", secret);
     },
     true},
    {"the user's own link to a private folder, moved by her into the prepared folder's place", "Demo_OCT.mhd",
     [](const SharedFolder& s, const std::string&, const std::string& prepared, const fs::path& secret) {
       fs::create_directory_symlink(secret.parent_path(), s.Path() / "shortcut");
       return s.Rename("shortcut", prepared);
     },
     true},
    {"her link to a private file in place of the open scan's data file", "Demo_OCT.mhd",
     [](const SharedFolder& s, const std::string&, const std::string&, const fs::path& secret) {
       return s.PlantLink("hers.raw", secret) && s.Rename("hers.raw", "Demo_OCT.raw");
     },
     false},
    {"her link to a private file in place of the open scan", "eye.vol",
     [](const SharedFolder& s, const std::string& scan, const std::string&, const fs::path& secret) {
       return s.PlantLink("hers.vol", secret) && s.Rename("hers.vol", scan);
     },
     false},
};

class ExecutableRunJourney : public ::testing::TestWithParam<mode_t> {
protected:
  // Runs the first executable from the menu's Executables button.
  void RunFromMenu(CStrataviewView& view)
  {
    const platform::ScopedDialogHook runFirst([](const platform::DialogRequest&, QDialog* dialog) {
      if (QPushButton* run = dialog ? dialog->findChild<QPushButton*>("IDC_BUTTON_RUN1") : nullptr)
        run->click();
      return platform::DialogAnswer{};
    });
    const fixtures::Watchdog watchdog(120);
    view.MenuPanel()->Button(CDlgMenu::kExecutables)->click();
  }

  RecordingProgram m_Program;
};

TEST_P(ExecutableRunJourney, TheInputIsPreparedOnlyInTheUsersOwnFolderFromTheScanOpened)
{
  const TempDir mine;
  const fs::path secret = mine.File("secret.raw");
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    const SharedFolder shared(GetParam());
    if (!shared.Ready())
      GTEST_SKIP() << SharedFolder::SkipReason();
    ASSERT_TRUE(fixtures::MakeSmallDemo(shared.Path().string()));
    const std::string scan = shared.File(row.scan);
    if (!fs::exists(scan)) {
      ASSERT_TRUE(fs::copy_file(fixtures::CopySample("heidelberg_valid.vol", mine.Path().string()), scan));
    }
    // The voxels as the view reads them: a header's data file, or the scan itself.
    const std::string voxelFile = fs::path(scan).extension() == ".mhd" ? shared.File("Demo_OCT.raw") : scan;
    const std::string voxels = fixtures::ReadAll(voxelFile);
    // The private file holds as many bytes as the open scan's data, so that a copy of it
    // would pass for one.
    fixtures::WriteText(secret.string(), std::string(voxels.size(), 'S'));
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(mine.Path(), fs::perms::owner_all);
    fixtures::DemoView demo{fixtures::DemoViewOptions().SizeView().ProgramFolder(m_Program.Folder())};
    ASSERT_TRUE(demo.OpenFile(scan));
    const std::string prepared = fs::path(scan).stem().string();
    if (!row.plant(shared, row.scan, prepared, secret)) {
      EXPECT_TRUE(GetParam() & S_ISVTX) << "only the sticky bit keeps her from moving the user's entries";
      continue;
    }
    const std::map<std::string, std::string> before = fixtures::Snapshot(shared.Path());
    const std::string privateBefore = fixtures::TreeSnapshot(mine.Path());
    fs::remove(m_Program.Log());
    demo.Messages().clear();
    RunFromMenu(demo.View());

    EXPECT_EQ(fixtures::TreeSnapshot(mine.Path()), privateBefore);
    const std::string preparedFolder = shared.File(prepared);
    if (row.refused) {
      ASSERT_EQ(demo.Messages().size(), 1u);
      EXPECT_NE(demo.Messages()[0].find(preparedFolder), std::string::npos) << demo.Messages()[0];
      EXPECT_EQ(m_Program.Logged(), "") << "nothing was started";
      EXPECT_EQ(fixtures::ChangedNames(before, fixtures::Snapshot(shared.Path())), std::set<std::string>{});
      continue;
    }
    // Only the prepared folder changed: it holds the copy of the scan the view opened, which
    // the program ran on, and nothing of the private file.
    std::set<std::string> changed = fixtures::ChangedNames(before, fixtures::Snapshot(shared.Path()));
    for (auto it = changed.begin(); it != changed.end();)
      it = it->rfind(prepared + "/", 0) == 0 || *it == prepared ? changed.erase(it) : std::next(it);
    EXPECT_EQ(changed, std::set<std::string>{});
    // Her link is not copied: the program finds no input and is not started. The view's own
    // voxels (read when the scan was opened) are prepared where nothing else is copied.
    const std::string input = preparedFolder + "/" + prepared + "_OCT_Vamo" + fs::path(scan).extension().string();
    const bool copied = fs::path(input).extension() != ".mhd";
    if (copied) {
      EXPECT_EQ(demo.Messages(), std::vector<std::string>{"'" + input + "' does not exist."});
      EXPECT_FALSE(fs::exists(input));
      EXPECT_EQ(m_Program.Logged(), "") << "nothing was started";
    } else {
      EXPECT_EQ(m_Program.Logged(), input + "\n");
      EXPECT_EQ(fixtures::ReadAll(fs::path(input).replace_extension(".raw").string()), voxels);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(StickyAndPlain, ExecutableRunJourney, ::testing::Values(mode_t(01775), mode_t(0775)),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                           return (info.param & S_ISVTX) ? "Sticky" : "Plain";
                         });

}  // namespace
