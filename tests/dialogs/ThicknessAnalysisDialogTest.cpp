/*
 * Tests for the thickness analysis dialog: how the grid choice enables the centre controls, how a
 * chosen output path gets its ".csv", and how a run stores its choices in the profile only after
 * it succeeds. A second suite builds a shared folder where a colleague account plants oversized,
 * corrupt or redirected files. It runs the batch once before planting and once after, then
 * compares the CSV, the single message, the peak memory use and snapshots of both folders. The
 * fixture points the profile at a fresh temp folder and records every message box instead of
 * showing it.
 */
#include "dialogs/CDlgThicknessAnalysis.h"
#include "data/LSurfaces.h"
#include "data/ReadBounds.h"
#include "fixtures/DemoFolder.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/PeakResident.h"
#include "fixtures/PlantedThings.h"
#include "fixtures/SharedFolder.h"
#include "fixtures/TempDir.h"
#include "fixtures/TreeSnapshot.h"
#include "platform/Dialogs.h"
#include "platform/ExecutableDir.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ThicknessAnalysisDialogTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Each test gets an empty profile, so StoredGrid sees only what this test's dialog wrote.
    platform::Profile::SetFolderForTests(QString::fromStdString(m_Profile.Path().string()));
    // Points the program folder at the source tree's res folder; the grid list checked below comes
    // from there.
    platform::SetExecutableDirForTests(STRATAVIEW_SOURCE_DIR "/res");
  }
  std::string StoredGrid() const
  {
    // The "unset" default tells a grid never stored apart from a stored "None".
    return platform::Profile::GetProfileString(QStringLiteral("ThicknessAnalysisGridFileName"), QStringLiteral("unset"))
      .toStdString();
  }

  TempDir m_Profile;
  std::vector<std::string> m_Messages;
  // Declared after m_Messages, so the vector exists before the hook can push to it and outlives
  // the hook. Answering OK lets a run continue past any message.
  const platform::ScopedMessageHook m_Quiet{[this](const std::string& text, unsigned) {
    m_Messages.push_back(text);
    return platform::kIdOk;
  }};
};

TEST_F(ThicknessAnalysisDialogTest, GridChoiceEnablesTheCentreControls)
{
  CDlgThicknessAnalysis dialog;
  QComboBox& grid = *dialog.GridCombo();
  // Five entries, with "None" first; the default is the circular macula grid with the image centre
  // checked.
  ASSERT_EQ(grid.count(), 5);
  EXPECT_EQ(grid.itemText(0).toStdString(), "None");
  EXPECT_EQ(grid.currentText().toStdString(), "Grid_Circle_Macula_ETDRS.xml");
  EXPECT_TRUE(dialog.ImageCenterButton()->isChecked());
  EXPECT_EQ(dialog.SurfacesFilterEdit()->text().toStdString(), "_Surfaces_Vamo.xml");
  // A real grid enables both radios but the centre filter only with XML chosen; "None" disables
  // all three whatever radio is checked.
  const struct { const char* grid; bool xml; bool radios; bool filter; } cases[] = {
    {"Grid_Square_Macula_3x3.xml", false, true, false},
    {"Grid_Square_Macula_3x3.xml", true, true, true},
    {"None", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + (c.xml ? " XML" : " image"));
    (c.xml ? dialog.XmlButton() : dialog.ImageCenterButton())->setChecked(true);
    grid.setCurrentText(QString::fromLatin1(c.grid));
    EXPECT_EQ(dialog.XmlButton()->isEnabled(), c.radios);
    EXPECT_EQ(dialog.ImageCenterButton()->isEnabled(), c.radios);
    EXPECT_EQ(dialog.GridCenterFilterEdit()->isEnabled(), c.filter);
  }
}

TEST_F(ThicknessAnalysisDialogTest, ChosenOutputEndsInCsv)
{
  // ".CSV" counts as the suffix regardless of case; "a.csv.txt" does not end in it, so ".csv" is
  // appended.
  const struct { const char* chosen; const char* path; } cases[] = {
    {"/t/report", "/t/report.csv"}, {"/t/report.CSV", "/t/report.CSV"}, {"/t/a.csv.txt", "/t/a.csv.txt.csv"}};
  CDlgThicknessAnalysis dialog;
  for (const auto& c : cases) {
    // The hook is scoped to one iteration and accepts the file dialog with that case's path.
    const platform::ScopedDialogHook answer([&](const platform::DialogRequest&, QDialog*) {
      return platform::DialogAnswer{true, c.chosen};
    });
    dialog.OnBrowseOutput();
    EXPECT_EQ(dialog.OutputEdit()->text().toStdString(), c.path);
  }
}

// A failed run keeps the dialog open and the profile untouched; a run that ends writes the
// file, stores the choices and closes the dialog.
TEST_F(ThicknessAnalysisDialogTest, RunStoresChoicesOnlyAfterSuccess)
{
  const TempDir folder;
  LResultHeader header = UnknownResultHeader();
  header.version = "4.0.0";
  LSurfaces s;
  s.Create(2, 2, 2, {5, 7}, {5, 7}, {}, header);
  // A valid surfaces file whose name matches the default filter, so the run has exactly one file
  // to read.
  ASSERT_EQ(s.WriteXml(folder.File("a_Surfaces_Vamo.xml")), 0);
  CDlgThicknessAnalysis dialog;
  dialog.SetFolder(folder.Path().string());
  dialog.GridCombo()->setCurrentText(QStringLiteral("None"));
  // With no output path the run stops at a message, the dialog stays open and the profile keeps
  // "unset".
  dialog.accept();
  EXPECT_EQ(m_Messages, std::vector<std::string>{"Please input an Output Path Name."});
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(StoredGrid(), "unset");

  dialog.OutputEdit()->setText(QString::fromStdString(folder.File("out.csv")));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(StoredGrid(), "None");
  // The CSV begins with its header row.
  EXPECT_EQ(fixtures::ReadAll(folder.File("out.csv")).substr(0, 4), "OCT,");

  // A file that cannot be read is named, and the run goes on to its end without it.
  m_Messages.clear();
  // A truncated document, so its read fails.
  ASSERT_TRUE(fixtures::WriteText(folder.File("b_Surfaces_Vamo.xml"), "<surfaces>"));
  CDlgThicknessAnalysis again;
  again.SetFolder(folder.Path().string());
  again.GridCombo()->setCurrentText(QStringLiteral("None"));
  again.OutputEdit()->setText(QString::fromStdString(folder.File("again.csv")));
  again.accept();
  EXPECT_EQ(m_Messages, std::vector<std::string>{"These files could not be read; the CSV file has no row for them:\n'" +
                                                 folder.File("b_Surfaces_Vamo.xml") + "': File error: 'Surfaces'"});
  EXPECT_EQ(again.result(), QDialog::Accepted);
  // The unreadable file adds no row, so this CSV equals the first run's byte for byte.
  EXPECT_EQ(fixtures::ReadAll(folder.File("again.csv")), fixtures::ReadAll(folder.File("out.csv")));
}

// A lab folder both users write, holding the user's scan with its results and a folder of
// results copied without their scan, in which a colleague plants what the batch meets: each
// run through the dialog's OK returns, names every file it leaves out with why, gives the
// other files the rows a run without the plants gives, and changes no file but its output.
class ThicknessAnalysisPlantedTest : public ThicknessAnalysisDialogTest, public ::testing::WithParamInterface<mode_t> {
protected:
  // The CSV file of a run over the folder, and the message it showed ("" for none).
  std::string Run(const std::string& folder, const std::string& output)
  {
    // Cleared so that the count checked below covers only this run.
    m_Messages.clear();
    CDlgThicknessAnalysis dialog;
    dialog.SetFolder(folder);
    dialog.OutputEdit()->setText(QString::fromStdString(output));
    {
      // The watchdog's scope covers only accept(), so its 120 limit bounds the run and not the
      // read of the output.
      const fixtures::Watchdog watchdog(120);
      dialog.accept();
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Any files left out are reported together in one message, never one message each.
    EXPECT_LE(m_Messages.size(), 1u);
    return fixtures::ReadAll(output);
  }
};

// 3 << 30 = 3221225472, the byte count the expected message names.
constexpr uint64_t kPlantedBytes = uint64_t(3) << 30;
// The beginning of a surfaces file that declares a grid of 10^10 A-scans.
const char* const kHugeGridHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surfaces>\n<version>4.0.0</version>\n<scan_characteristics>\n"
    "<size><unit>voxel</unit><x>100000</x><y>1024</y><z>100000</z></size>\n</scan_characteristics>\n"
    "<surface_size><x>100000</x><z>100000</z></surface_size>\n<surface_num>11</surface_num>\n";

// Her sparse file of 3 GB behind a head declaring a huge grid.
bool PlantHugeSurfaces(const SharedFolder& shared, const std::string& name)
{
  const std::string path = shared.File(name);
  // The head is written small, and the colleague then extends it sparsely with truncate, so the
  // file reports 3 GB without that data ever being written.
  return shared.PlantFile(name, kHugeGridHead, 0644) &&
         shared.RunAsColleague([&] { return ::truncate(path.c_str(), off_t(kPlantedBytes)) == 0; });
}

TEST_P(ThicknessAnalysisPlantedTest, EveryPlantedFileIsLeftOutWithWhyAndTheOtherRowsStand)
{
  const std::string huge = "Huge_Surfaces_Vamo.xml";
  const std::string copiedHuge = "copied/Huge_Surfaces_Vamo.xml";
  const std::string zero = "Zero_Surfaces_Vamo.xml";
  // The folder's scan sorts first: a scan candidate of hers sorts after it, and would win.
  const std::string herScan = "zz_OCT.mhd";
  enum Why { kLargerThanTheScanNeeds, kCannotBeRead };
  const struct {
    const char* what;
    std::function<bool(const SharedFolder&, const std::string& privateHeader)> plant;
    std::string skipped;  // the file left out, in the folder
    Why why;
  } kRows[] = {
      {"a sparse surfaces file declaring a huge grid beside a real scan",
       [&](const SharedFolder& s, const std::string&) { return PlantHugeSurfaces(s, huge); }, huge,
       kLargerThanTheScanNeeds},
      {"the same among results copied without their scan",
       [&](const SharedFolder& s, const std::string&) { return PlantHugeSurfaces(s, copiedHuge); }, copiedHuge,
       kCannotBeRead},
      {"a surfaces file with a zero byte early",
       [&](const SharedFolder& s, const std::string&) {
         // The NUL byte follows the complete head and comes before the closing tag.
         return s.PlantFile(zero, std::string(kHugeGridHead) + '\0' + "</surfaces>\n", 0644);
       },
       zero, kCannotBeRead},
      {"a named pipe as the folder's scan",
       [&](const SharedFolder& s, const std::string& mine) {
         return fixtures::Plant(s, herScan, fixtures::Planted::Pipe, mine) && PlantHugeSurfaces(s, huge);
       },
       huge, kLargerThanTheScanNeeds},
      {"her link to a pipe as the folder's scan",
       [&](const SharedFolder& s, const std::string& mine) {
         return fixtures::Plant(s, herScan, fixtures::Planted::LinkToPipe, mine) && PlantHugeSurfaces(s, huge);
       },
       huge, kLargerThanTheScanNeeds},
      // Were her link followed, the private header's tiny scan would bound the file instead.
      {"her link to a private header of the user's as the folder's scan",
       [&](const SharedFolder& s, const std::string& mine) {
         return fixtures::Plant(s, herScan, fixtures::Planted::LinkToPrivate, mine) && PlantHugeSurfaces(s, huge);
       },
       huge, kCannotBeRead},
  };
  // "mine" is the user's private folder, holding a small header that the colleague's link may
  // target.
  const TempDir mine, out;
  const std::string privateHeader = mine.File("private_OCT.mhd");
  ASSERT_TRUE(fixtures::WriteText(privateHeader, "NDims = 3\nDimSize = 2 1 2\nElementType = MET_UCHAR\n"
                                                 "ElementDataFile = private_OCT.raw\n"));
  // Owner-only access keeps the colleague account out of it.
  fs::permissions(mine.Path(), fs::perms::owner_all);
  // Taken once, so every row can prove that nothing under the private folder changed.
  const std::string privateBefore = fixtures::TreeSnapshot(mine.Path());
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    // A fresh shared folder for each row, so plants from one row never reach the next.
    const SharedFolder shared(GetParam());
    if (!shared.Ready())
      GTEST_SKIP() << SharedFolder::SkipReason();
    ASSERT_TRUE(fixtures::MakeSmallDemo(shared.Path().string()));
    fs::create_directory(shared.File("copied"));
    // Owned by root with the colleague's group, so with the group-write modes below the colleague
    // can plant inside "copied".
    ASSERT_EQ(::chown(shared.File("copied").c_str(), 0, SharedFolder::kColleague), 0);
    fs::permissions(shared.File("copied"), fs::perms(GetParam()));
    fs::copy_file(shared.File("Demo_Surfaces_Vamo.xml"), shared.File("copied/Copy_Surfaces_Vamo.xml"));
    // The run before planting gives the baseline rows that the planted run must reproduce.
    const std::string clean = Run(shared.Path().string(), out.File("clean.csv"));
    ASSERT_EQ(m_Messages, std::vector<std::string>{});
    // One header line plus one row each for the demo's surfaces and its copy.
    ASSERT_EQ(std::count(clean.begin(), clean.end(), '\n'), 3) << "a header and the two real files";

    ASSERT_TRUE(row.plant(shared, privateHeader));
    // Her files are large: they are told apart by their identity and times, not read.
    const std::map<std::string, std::string> before = fixtures::Snapshot(shared.Path());
    fixtures::ResetPeakResident();
    const uint64_t peakBefore = fixtures::PeakResidentBytes();
    const std::string csv = Run(shared.Path().string(), out.File("planted.csv"));
    // The limit is a quarter of the planted size (768 MiB above the earlier peak), so loading the
    // planted file would fail it.
    EXPECT_LT(fixtures::PeakResidentBytes(), peakBefore + kPlantedBytes / 4) << "no memory taken for her file";
    std::string why = "File error: 'Surfaces'";
    if (row.why == kLargerThanTheScanNeeds)
      why += ": 3221225472 bytes is larger than a scan of this size needs (at most " +
             std::to_string(readbounds::SurfacesFileBytes(64, 17)) + " bytes)";
    EXPECT_EQ(m_Messages, std::vector<std::string>{"These files could not be read; the CSV file has no row for them:\n'" +
                                                   shared.File(row.skipped) + "': " + why});
    // Planting may only remove a row; the real files' rows must match the baseline exactly.
    EXPECT_EQ(csv, clean) << "the real files' rows as without her files";
    EXPECT_EQ(fixtures::ChangedNames(before, fixtures::Snapshot(shared.Path())), std::set<std::string>{});
    EXPECT_EQ(fixtures::TreeSnapshot(mine.Path()), privateBefore);
  }
}

// 01775 is 0775 plus the sticky bit; the name generator keys on S_ISVTX to label the two runs.
INSTANTIATE_TEST_SUITE_P(StickyAndPlain, ThicknessAnalysisPlantedTest, ::testing::Values(mode_t(01775), mode_t(0775)),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                           return (info.param & S_ISVTX) ? "Sticky" : "Plain";
                         });

}  // namespace
