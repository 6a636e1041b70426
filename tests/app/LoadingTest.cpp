/*
 * Drives the view's folder and file openers against scan folders written to disk, then checks what
 * is loaded, which combo entries and controls follow, and which messages and details are reported.
 * The fixture records messages only while Open or OpenScanFile runs, or while a test installs its
 * own hook. The cases cover natural ordering and preselection, keeping the previous scan when a
 * folder fails, renaming of an older file name, the limit of a hundred files per kind, 3-D TIFF
 * conversion, the grid fallback, and files or decoder helpers that fail. After a failure, the scan
 * already open must still be shown and no child process may be left.
 */
#include "app/CDlgData.h"
#include "app/CDlgMenu.h"
#include "app/CMainFrame.h"
#include "app/CStrataviewView.h"
#include "dialogs/CDlgVoxelSize.h"
#include "fixtures/DemoView.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/ResultXmlText.h"
#include "fixtures/ScanFolderFiles.h"
#include "fixtures/ScopedDecoder.h"
#include "fixtures/StdoutCapture.h"
#include "fixtures/TempDir.h"
#include "fixtures/ToolkitFaults.h"
#include "model/ScanFolderScan.h"
#include "platform/Dialogs.h"
#include "platform/ExecutableDir.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <FreeImage.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// These are the scan dimensions the fixture writers use, so the result files written here fit the
// scan unless a test gives other sizes.
constexpr int kX = fixtures::kScanX, kY = fixtures::kScanY, kZ = fixtures::kScanZ;
using fixtures::WriteGridCenter;
using fixtures::WriteImage;
using fixtures::WriteMarkers;
using fixtures::WriteRefSurf;
using fixtures::WriteSurfaces;
using fixtures::WriteVolume;

// A view that was never shown, on a profile of its own; a message outside Open and
// OpenScanFile fails the test.
class LoadingTest : public ::testing::Test {
protected:
  CStrataviewView& View() { return m_Demo.View(); }
  std::string File(const std::string& name) const { return m_Dir.File(name); }
  QWidget* Find(const char* name) const { return m_Demo.Frame().findChild<QWidget*>(QString::fromLatin1(name)); }
  QComboBox* Combo(const char* name) const { return qobject_cast<QComboBox*>(Find(name)); }
  // Lists the combo's entries in display order, so that ordering and naming can be compared
  // against one expected list.
  static QStringList Items(const QComboBox* combo)
  {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
      items << combo->itemText(i);
    return items;
  }

  // A scan with one file of every kind, all fitting it, in a folder of its own.
  std::string WriteFullFolder(const std::string& name)
  {
    const std::string folder = File(name);
    EXPECT_TRUE(fixtures::WriteFullFolder(folder)) << folder;
    return folder;
  }

  // Opens the folder, recording every message (and its detail) instead of showing it.
  bool Open(const std::string& folder)
  {
    // The hook is destroyed when this returns, so recording covers only this one ScanFolder call.
    const platform::ScopedMessageHook hook = RecordMessages();
    return View().ScanFolder(folder);
  }

  // Opens one scan file, recording every message instead of showing it.
  bool OpenScanFile(const std::string& path)
  {
    const platform::ScopedMessageHook hook = RecordMessages();
    return View().OpenOCTFile(path);
  }

  // Both vectors are cleared first, so each open reports only its own messages, with a detail at
  // the same index. Every message is answered with kIdOk, as if the user had dismissed it.
  platform::ScopedMessageHook RecordMessages()
  {
    m_Messages.clear();
    m_Details.clear();
    return platform::ScopedMessageHook([this](const std::string& text, const std::string& detail, unsigned) {
      m_Messages.push_back(text);
      m_Details.push_back(detail);
      return static_cast<int>(platform::kIdOk);
    });
  }

  // The scan that is open stays open and shown, the program still handles events, and no
  // decoder helper is left behind.
  void ExpectStillShowing(const std::string& scanPath, int sizeX)
  {
    // Running the pending events first both flushes work queued by the failed open and shows that
    // the event loop still returns.
    QCoreApplication::processEvents();
    EXPECT_EQ(View().GetScanPath(), scanPath);
    EXPECT_TRUE(View().GetReadVolume().loaded);
    EXPECT_EQ(View().GetReadVolume().sizeX, sizeX);
    EXPECT_EQ(View().GetDisplayedVolume().sizeX, sizeX);
    int status = 0;
    // waitpid(-1, WNOHANG) fails with ECHILD only when the process has no children at all. A
    // helper still running (return 0) or one left unreaped (a pid) fails the check.
    EXPECT_TRUE(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD) << "a helper outlived its read";
  }

  TempDir m_Dir;
  const fixtures::DemoView m_Demo{fixtures::DemoViewOptions().FrameSize(1280, 800).KeepMessageHook()};
  std::vector<std::string> m_Messages;
  std::vector<std::string> m_Details;  // one per message
};

TEST_F(LoadingTest, SmallDemoFolderOpensWithTheSuitesFilesChosen)
{
  const std::string demo = File("Demo");
  ASSERT_TRUE(fixtures::MakeSmallDemo(demo));
  ASSERT_TRUE(Open(demo));
  EXPECT_TRUE(m_Messages.empty());
  CStrataviewView& view = View();
  EXPECT_EQ(view.GetScanPath(), demo + "/Demo_OCT.mhd");
  EXPECT_EQ(view.GetScanFolder(), demo);
  EXPECT_EQ(view.GetReadVolume().sizeX, 64);
  const LResultSlots& loaded = view.Slots();
  // The small demo holds exactly one file of each kind, so every slot has a count of 1.
  for (const int count : {loaded.refSurf.count, loaded.surfaces.count, loaded.proj.count, loaded.disc.count,
                          loaded.vessel.count, loaded.sead.count, loaded.gridCenter.count, loaded.markers.count,
                          loaded.splines.count})
    EXPECT_EQ(count, 1);
  EXPECT_EQ(view.GetRefSurfCurSel(), 0);
  EXPECT_EQ(view.GetSurfacesCurSel(), 0);
  EXPECT_EQ(view.GetSplinesCurSel(), 0);
  EXPECT_EQ(loaded.surfaces.objects[0].surfaceCount, 11);
  EXPECT_GT(loaded.vessel.meshes[0].GetVertexCount(), 0u);
  EXPECT_TRUE(fs::exists(demo + "/Demo_Vessel_Vamo.vtk"));
  EXPECT_TRUE(fs::exists(demo + "/Demo_SEAD_Vamo.vtk"));

  // The reference surface combo starts with a "None" entry, and selection 0 means that entry, even
  // though a Vamo file exists.
  EXPECT_EQ(Items(Combo("IDC_COMBO_REFSURF")), (QStringList{"None", "Vamo"}));
  EXPECT_EQ(Combo("IDC_COMBO_REFSURF")->currentIndex(), 0);
  EXPECT_EQ(Items(Combo("IDC_COMBO_SURFACES")), QStringList{"Vamo"});
  for (const char* name : {"IDC_COMBO_SURFACES", "IDC_CHECK_SURFACES", "IDC_BUTTON_FLATTENING", "IDC_CHECK_THICKNESS",
                           "IDC_COMBO_GRIDCENTER", "IDC_CHECK_PROJ", "IDC_CHECK_VESSEL", "IDC_BUTTON_SAVE",
                           "IDC_SCROLL_OCTXY", "IDC_BUTTON_3D_OCTXZ", "IDC_COMBO_LATERALITY"})
    EXPECT_TRUE(Find(name)->isEnabled()) << name;
  // The button for surface 1 stays disabled even with surfaces loaded.
  EXPECT_FALSE(Find("IDC_BUTTON_SURFACE1")->isEnabled());
  // The title is the scan path, the [*] modified marker, and the program name with its notice.
  EXPECT_EQ(m_Demo.Frame().windowTitle().toStdString(),
            demo + "/Demo_OCT.mhd[*] - Strataview (For investigational use only, not FDA approved)");
  EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(Find("IDC_EDIT_OCTINFO"))->toPlainText().startsWith(" - MetaImage\n - 64 x"));

  // The displayed volume is checked only after RefreshAll, which fills it to the same depth as the
  // volume read.
  view.RefreshAll();
  EXPECT_TRUE(view.GetDisplayedVolume().loaded);
  EXPECT_EQ(view.GetDisplayedVolume().sizeZ, view.GetReadVolume().sizeZ);
}

// Labels and mesh caches are decoded ahead by helpers while the scan is read: opening folders
// of other sizes in turn, each first building its caches and then reading them back, gives
// each folder's own labels and meshes, as reading the files in this process one after another
// does, and leaves no helper behind.
TEST_F(LoadingTest, FoldersOfOtherSizesOpenedInTurnShowEachItsOwnLabelsAndMeshes)
{
  const std::string large = File("large");
  const std::string small = File("small");
  ASSERT_TRUE(fixtures::MakeDemoOfSize(large, 40, 36, 12));
  ASSERT_TRUE(fixtures::MakeDemoOfSize(small, 24, 20, 8));
  // Each folder's first opening builds its meshes and writes their caches (as text, rounded);
  // the second reads the caches back.
  const std::string turns[] = {large, small, large, small};
  for (size_t turn = 0; turn < std::size(turns); ++turn) {
    const std::string& folder = turns[turn];
    const bool fromCache = turn >= 2;
    SCOPED_TRACE(folder);
    ASSERT_TRUE(Open(folder));
    EXPECT_TRUE(m_Messages.empty());
    for (const LLabelSlot* slot : {&View().Slots().vessel, &View().Slots().sead}) {
      ASSERT_EQ(slot->count, 1);
      const LOCTVolume& shown = slot->objects[0];
      const LMesh& shownMesh = slot->meshes[0];
      // The reference read is made under its own decoder scope, for comparison with what the open
      // produced through its helpers.
      const fixtures::ScopedDecoder inThisProcess(decoder::Limits().baseTime, "");
      LOCTVolume read;
      ASSERT_EQ(read.ReadLabelFile(slot->pathList[0]), kScanOk);
      ASSERT_EQ(shown.VoxelCount(), read.VoxelCount());
      ASSERT_EQ(shown.bytesPerVoxel, read.bytesPerVoxel);
      // The bytes compared are the voxel count times the bytes per voxel, so label volumes of any
      // width are compared whole.
      EXPECT_EQ(std::memcmp(shown.Voxels(), read.Voxels(), read.VoxelCount() * size_t(read.bytesPerVoxel)), 0);
      const int size[3] = {read.sizeX, read.sizeY, read.sizeZ};
      const float spacing[3] = {read.spacingX, read.spacingY, read.spacingZ};
      LMesh cached;
      ASSERT_EQ(cached.ReadVtk(scanfolder::MeshCachePath(slot->pathList[0]), size, spacing, UINT64_MAX),
                0);
      ASSERT_EQ(shownMesh.GetVertexCount(), cached.GetVertexCount());
      EXPECT_GT(cached.GetVertexCount(), 0u);
      // On a first opening, the shown mesh was built in memory while its cache holds rounded text,
      // so only the counts are compared. Once both come from the cache, the vertices must match
      // exactly.
      if (fromCache)
        EXPECT_TRUE(std::equal(cached.GetVertices(), cached.GetVertices() + 3 * cached.GetVertexCount(),
                               shownMesh.GetVertices()));
      EXPECT_EQ(shownMesh.GetIndexCount(), cached.GetIndexCount());
    }
    int status = 0;
    EXPECT_TRUE(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD) << "a helper outlived the open";
  }
}

TEST_F(LoadingTest, NaturalOrderPreselectionAndAFailedLoadKeepsThePreviousScan)
{
  const std::string first = WriteFullFolder("first");
  // The tags are written out of order. Natural order puts "2" before "10", digits before letters,
  // and the suite's Vamo file last, at index 4, where it is preselected.
  for (const char* tag : {"B", "10", "A", "2"})
    ASSERT_TRUE(WriteSurfaces(first + "/s_Surfaces_" + tag + ".xml"));
  ASSERT_TRUE(WriteRefSurf(first + "/s_RefSurf_A.xml"));
  ASSERT_TRUE(Open(first));
  EXPECT_EQ(Items(Combo("IDC_COMBO_SURFACES")), (QStringList{"2", "10", "A", "B", "Vamo"}));
  EXPECT_EQ(View().GetSurfacesCurSel(), 4);
  EXPECT_EQ(Combo("IDC_COMBO_SURFACES")->currentIndex(), 4);
  EXPECT_EQ(Items(Combo("IDC_COMBO_REFSURF")), (QStringList{"None", "A", "Vamo"}));
  EXPECT_EQ(View().GetRefSurfCurSel(), 0);
  // The chosen surfaces file tells where the scan is centred.
  EXPECT_EQ(View().GetReadVolume().centerType, CenterONH);

  const std::string second = WriteFullFolder("second");
  fs::remove(second + "/s_Surfaces_Vamo.xml");
  ASSERT_TRUE(WriteSurfaces(second + "/s_Surfaces_B.xml"));
  ASSERT_TRUE(WriteSurfaces(second + "/s_Surfaces_A.xml"));
  // A disc image one row taller than the scan depth does not fit, so the whole second folder is
  // refused.
  ASSERT_TRUE(WriteImage(second + "/s_Disc_Vamo.png", kX, kZ + 1));
  EXPECT_FALSE(Open(second));
  // Nothing of the second folder is taken: the first scan stays whole and usable.
  EXPECT_EQ(View().GetScanPath(), first + "/s_OCT.mhd");
  EXPECT_EQ(View().GetSurfacesCount(), 5);
  EXPECT_EQ(View().GetSurfacesCurSel(), 4);
  EXPECT_EQ(Combo("IDC_COMBO_SURFACES")->count(), 5);
  EXPECT_TRUE(Find("IDC_BUTTON_SAVE")->isEnabled());

  fs::remove(second + "/s_Disc_Vamo.png");
  ASSERT_TRUE(Open(second));
  // With no Vamo surfaces file, the first entry in natural order is selected. With no disc file,
  // the disc selection is -1, the combo is empty and its check box is disabled.
  EXPECT_EQ(Items(Combo("IDC_COMBO_SURFACES")), (QStringList{"A", "B"}));
  EXPECT_EQ(View().GetSurfacesCurSel(), 0);
  EXPECT_EQ(View().GetDiscCurSel(), -1);
  EXPECT_EQ(Combo("IDC_COMBO_DISC")->count(), 0);
  EXPECT_FALSE(Find("IDC_CHECK_DISC")->isEnabled());
}

// A failed read keeps its message and says, below it, which file it was and why: the lines
// the reader printed, which a user of the desktop never sees on standard output.
TEST_F(LoadingTest, EveryFailedReadNamesTheFileAndTheReadersReason)
{
  const auto truncatedVol = [this]() {
    const std::string folder = File("truncated");
    fs::create_directories(folder);
    const std::string scan = fixtures::CopySample("heidelberg_valid.vol", folder);
    fs::rename(scan, folder + "/eye_OCT.vol");
    // The truncated size is the one the expected reason quotes, against the 2161664 bytes the
    // header asks for.
    fs::resize_file(folder + "/eye_OCT.vol", 1000000);  // of 2161664
    return folder;
  };
  const auto noScan = [this]() {
    const std::string folder = File("noscan");
    fs::create_directories(folder);
    EXPECT_TRUE(WriteSurfaces(folder + "/eye_Surfaces_Vamo.xml"));
    return folder;
  };
  const auto pngAsNifti = [this]() {
    EXPECT_TRUE(WriteImage(File("picture.png")));
    fs::rename(File("picture.png"), File("eye_OCT.nii"));
    return File("eye_OCT.nii");
  };
  const auto brokenSurfaces = [this]() {
    const std::string folder = WriteFullFolder("broken");
    EXPECT_TRUE(fixtures::WriteText(folder + "/s_Surfaces_Vamo.xml", "<surfaces><version>4.0"));
    return folder;
  };
  // Each case is a folder or file maker, how it is opened, the single expected message, and what
  // the message's detail must start with and contain.
  const struct {
    const char* what;
    std::function<std::string()> make;
    bool folder;           // opened as a folder (else as one scan file)
    const char* message;
    const char* failed;    // the file (or folder) named first, below the folder made
    const char* reason;    // a part of the reason given below it
  } kCases[] = {
      {"a truncated Heidelberg scan", truncatedVol, true, "Unsupporting OCT file!", "/eye_OCT.vol",
       "Error: The file holds 1000000 bytes; its header needs 2161664"},
      {"a folder without a scan", noScan, true, "Unsupporting OCT file!", "", "\"_OCT\""},
      {"a picture named as NIfTI", pngAsNifti, false, "File error: 'OCT'", "", "eye_OCT.nii: "},
      {"surfaces that are not XML", brokenSurfaces, true, "File error: 'Surfaces'", "/s_Surfaces_Vamo.xml",
       "s_Surfaces_Vamo.xml: "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string opened = c.make();
    // Each case is opened once, and its message and detail are read from the fixture's freshly
    // cleared vectors.
    EXPECT_FALSE(c.folder ? Open(opened) : OpenScanFile(opened));
    ASSERT_EQ(m_Messages, std::vector<std::string>{c.message});
    const std::string& detail = m_Details.front();
    // An empty suffix means the detail names the opened path itself. For example, noScan's detail
    // must begin with the noscan folder and a newline, and contain "_OCT" in quotes after it.
    const std::string failed = opened + c.failed;
    EXPECT_EQ(detail.substr(0, failed.size() + 1), failed + "\n") << detail;
    // The reason is looked for only after the path, so a path that happens to contain the reason
    // text cannot satisfy the check.
    EXPECT_NE(detail.find(c.reason, failed.size()), std::string::npos) << detail;
  }
}

TEST_F(LoadingTest, ScanWithoutResultFilesGetsDefaultObjects)
{
  const std::string folder = File("bare");
  fs::create_directories(folder);
  ASSERT_TRUE(WriteVolume(folder + "/s_OCT.mhd", kX, kY, kZ, 2, false));
  ASSERT_TRUE(Open(folder));
  const LResultSlots& loaded = View().Slots();
  // With no label file present, the slot still carries a default volume that has the scan's voxel
  // count, one byte per voxel, and every voxel 0.
  const LOCTVolume& labels = *loaded.vessel.defaultObject;
  EXPECT_EQ(labels.bytesPerVoxel, 1);
  EXPECT_EQ(labels.sizeX * labels.sizeY * labels.sizeZ, kX * kY * kZ);
  EXPECT_EQ(std::count(labels.Voxels(), labels.Voxels() + labels.VoxelCount(), 0), kX * kY * kZ);
  EXPECT_EQ(loaded.vessel.defaultMesh->GetVertexCount(), 0u);
  // The default grid centre sits in the middle of the scan, at kX / 2 and kZ / 2.
  EXPECT_EQ(loaded.gridCenter.defaultObject->centerX, kX / 2);
  EXPECT_EQ(loaded.gridCenter.defaultObject->centerZ, kZ / 2);
  EXPECT_EQ(loaded.markers.defaultObject->points.size(), 3000u);
  EXPECT_EQ(loaded.splines.defaultObject->count, 0);
  EXPECT_EQ(loaded.gridCenter.defaultObject->header.executableName, "Strataview");
  // Vessel display can be switched on for the default volume, but its combo, which has no files to
  // choose from, stays disabled.
  EXPECT_TRUE(Find("IDC_CHECK_VESSEL")->isEnabled());
  EXPECT_FALSE(Find("IDC_COMBO_VESSEL")->isEnabled());
  EXPECT_FALSE(Find("IDC_CHECK_SURFACES")->isEnabled());
  EXPECT_FALSE(Find("IDC_BUTTON_FLATTENING")->isEnabled());
}

TEST_F(LoadingTest, OlderGridCentreNameIsRenamedButNeverOverAnotherFile)
{
  const std::string folder = WriteFullFolder("legacy");
  // Only the older name is left, so the open renames it to the newer one.
  fs::remove(folder + "/s_GridCenter_Vamo.xml");
  ASSERT_TRUE(WriteGridCenter(folder + "/s_GridCenter.xml"));
  ASSERT_TRUE(Open(folder));
  EXPECT_FALSE(fs::exists(folder + "/s_GridCenter.xml"));
  EXPECT_TRUE(fs::exists(folder + "/s_GridCenter_Vamo.xml"));
  EXPECT_EQ(Items(Combo("IDC_COMBO_GRIDCENTER")), QStringList{"Vamo"});
  EXPECT_EQ(View().GetGridCenterCurSel(), 0);

  // Both names taken: the rename is refused with the system's reason and nothing is loaded.
  ASSERT_TRUE(fixtures::WriteText(folder + "/s_GridCenter.xml", "older"));
  const std::string newer = fixtures::ReadAll(folder + "/s_GridCenter_Vamo.xml");
  const std::string scan = View().GetScanPath();
  EXPECT_FALSE(Open(folder));
  // When both names exist, the single message is the system's text for EEXIST, neither file's
  // content changes, and the scan that was open stays open.
  EXPECT_EQ(m_Messages, std::vector<std::string>{std::strerror(EEXIST)});
  EXPECT_EQ(fixtures::ReadAll(folder + "/s_GridCenter.xml"), "older");
  EXPECT_EQ(fixtures::ReadAll(folder + "/s_GridCenter_Vamo.xml"), newer);
  EXPECT_EQ(View().GetScanPath(), scan);
}

// The suite's own file is kept even where it sorts beyond the hundredth, and the user is
// told which files were left out.
TEST_F(LoadingTest, AKindTakesAtMostAHundredFilesAndKeepsTheSuitesOwn)
{
  // With the full folder's own s_Markers_Vamo.xml, this makes 101 marker files. Markers 1 to 99
  // take slots 0 to 98, Vamo takes slot 99, and "100" is the one left out.
  const std::string folder = WriteFullFolder("many");
  for (int i = 1; i <= 100; ++i)
    ASSERT_TRUE(WriteMarkers(folder + "/s_Markers_" + std::to_string(i) + ".xml"));
  ASSERT_TRUE(Open(folder));
  EXPECT_EQ(View().Slots().markers.count, 100);
  EXPECT_EQ(Combo("IDC_COMBO_MARKERS")->itemText(98), "99");
  EXPECT_EQ(Combo("IDC_COMBO_MARKERS")->itemText(99), "Vamo");
  EXPECT_EQ(View().GetMarkersCurSel(), 99);
  EXPECT_EQ(m_Messages, std::vector<std::string>{"The folder holds 101 'Markers' files; only 100 are loaded. "
                                                 "Not loaded: 's_Markers_100.xml'."});

  for (int i = 101; i <= 111; ++i)
    ASSERT_TRUE(WriteMarkers(folder + "/s_Markers_" + std::to_string(i) + ".xml"));
  m_Messages.clear();
  ASSERT_TRUE(Open(folder));
  EXPECT_EQ(View().GetMarkersCurSel(), 99);
  // With 112 files, twelve are left out (100 to 111). The message names the first ten and counts
  // the other 2.
  EXPECT_EQ(m_Messages, std::vector<std::string>{
                          "The folder holds 112 'Markers' files; only 100 are loaded. Not loaded: 's_Markers_100.xml', "
                          "'s_Markers_101.xml', 's_Markers_102.xml', 's_Markers_103.xml', 's_Markers_104.xml', "
                          "'s_Markers_105.xml', 's_Markers_106.xml', 's_Markers_107.xml', 's_Markers_108.xml', "
                          "'s_Markers_109.xml' and 2 more."});
}

TEST_F(LoadingTest, ThreeDimensionalTiffBecomesAMetaImageScan)
{
  // Python's tifffile writes a 6 by 24 by 16 uint16 stack (z, y, x) holding 0 to 2303 in order,
  // and a 2-D image that must be refused.
  ASSERT_EQ(fixtures::RunCommand("cd '" + m_Dir.Path().string() + "' && /usr/bin/python3 -c \"\n"
                                 "import tifffile, numpy as np\n"
                                 "tifffile.imwrite('a.tif', np.arange(6*24*16, dtype=np.uint16).reshape(6, 24, 16), "
                                 "photometric='minisblack')\n"
                                 "tifffile.imwrite('flat.tif', np.zeros((24, 16), np.uint8))\n\""),
            0);
  // A null x leaves the dialog unanswered, which counts as cancelled. Otherwise the three edits
  // are filled and accepted, but only for a modal CDlgVoxelSize.
  const auto answer = [](const char* x, const char* y, const char* z) {
    return [=](const platform::DialogRequest& request, QDialog* dialog) {
      platform::DialogAnswer a;
      auto* sizes = qobject_cast<CDlgVoxelSize*>(dialog);
      if (request.kind != platform::DialogKind::Modal || !sizes || !x)
        return a;
      sizes->Edit(0)->setText(x);
      sizes->Edit(1)->setText(y);
      sizes->Edit(2)->setText(z);
      sizes->accept();
      a.accepted = sizes->result() == QDialog::Accepted;
      return a;
    };
  };
  const auto open = [&](const std::string& name, const platform::DialogHandler& dialogs) {
    const platform::ScopedDialogHook hook(dialogs);
    m_Messages.clear();
    // This hook takes text only and no detail, and answers kIdOk.
    const platform::ScopedMessageHook messages([this](const std::string& text, unsigned) {
      m_Messages.push_back(text);
      return static_cast<int>(platform::kIdOk);
    });
    return View().OpenOCTFile(File(name));
  };

  // A cancelled size dialog gives no message and leaves no converted header on disk.
  EXPECT_FALSE(open("a.tif", answer(nullptr, nullptr, nullptr)));  // cancelled: no message, no file
  EXPECT_TRUE(m_Messages.empty());
  EXPECT_FALSE(fs::exists(File("a.mhd")));

  EXPECT_FALSE(open("flat.tif", answer("1", "1", "1")));
  EXPECT_EQ(m_Messages, std::vector<std::string>{"This is not a 3D TIFF file."});

  ASSERT_TRUE(open("a.tif", answer("10", "5", "50")));
  EXPECT_TRUE(m_Messages.empty());
  EXPECT_EQ(View().GetScanPath(), File("a.mhd"));
  EXPECT_EQ(View().GetScanFolder(), m_Dir.Path().string());
  const LOCTVolume& scan = View().GetReadVolume();
  EXPECT_EQ(scan.format, FormatMetaImage);
  EXPECT_EQ(scan.sizeX, 16);
  EXPECT_EQ(scan.sizeZ, 6);
  // Each entered size comes back divided by 1000; for example, 10 becomes 0.01 and 50 becomes
  // 0.05.
  EXPECT_FLOAT_EQ(scan.spacingX, 0.01f);
  EXPECT_FLOAT_EQ(scan.spacingY, 0.005f);
  EXPECT_FLOAT_EQ(scan.spacingZ, 0.05f);
  // The last voxel holds its own index, 16 × 24 × 6 − 1 = 2303, so the stack's values arrived in
  // order.
  EXPECT_EQ(scan.Voxels()[16 * 24 * 6 - 1], 16 * 24 * 6 - 1);
  // The profile keeps the entered Y size as written, not the divided spacing.
  EXPECT_EQ(platform::Profile::GetProfileString("VoxelSizeY", ""), "5.000000");
  EXPECT_EQ(View().Slots().surfaces.count, 0);

  // A converted file is never written over what is already there.
  const std::string data = fixtures::ReadAll(File("a.raw"));
  // a.raw is left from the first conversion, so converting again would overwrite it; the open is
  // refused instead, and neither file is restored.
  fs::remove(File("a.mhd"));
  EXPECT_FALSE(open("a.tif", answer("1", "1", "1")));
  EXPECT_EQ(m_Messages, std::vector<std::string>{"File error: 'OCT'"});
  EXPECT_EQ(fixtures::ReadAll(File("a.raw")), data);
  EXPECT_FALSE(fs::exists(File("a.mhd")));
}

TEST_F(LoadingTest, OneResultFileReplacesOnlyItsKind)
{
  const std::string folder = WriteFullFolder("single");
  ASSERT_TRUE(Open(folder));
  ASSERT_TRUE(WriteSurfaces(File("layers.xml")));
  // One column too many in width makes the surfaces file not fit the scan.
  ASSERT_TRUE(WriteSurfaces(File("wrong.xml"), kX + 1, kZ));
  m_Messages.clear();
  const platform::ScopedMessageHook hook([this](const std::string& text, unsigned) {
    m_Messages.push_back(text);
    return static_cast<int>(platform::kIdOk);
  });
  EXPECT_FALSE(View().OpenSurfacesFile(File("wrong.xml")));
  EXPECT_EQ(m_Messages, std::vector<std::string>{"The size of 'Surfaces' is not equal to that of 'OCT'."});
  EXPECT_EQ(Items(Combo("IDC_COMBO_SURFACES")), QStringList{"Vamo"});
  // The loaded file replaces the folder's surfaces. Its entry is named after the file, and other
  // kinds such as markers keep what they had.
  EXPECT_TRUE(View().OpenSurfacesFile(File("layers.xml")));
  EXPECT_EQ(Items(Combo("IDC_COMBO_SURFACES")), QStringList{"layers.xml"});
  EXPECT_EQ(View().GetSurfacesCurSel(), 0);
  EXPECT_EQ(View().Slots().markers.count, 1);
}

TEST_F(LoadingTest, GridFallsBackOnTheEtdrsGridAndRecordsIt)
{
  // The program folder holds only the ETDRS grid, so a missing grid name has that grid to fall
  // back on.
  const TempDir exe;
  fs::create_directories(exe.Path() / "Grid");
  fs::copy_file(std::string(STRATAVIEW_SOURCE_DIR) + "/res/Grid/Grid_Circle_Macula_ETDRS.xml",
                exe.Path() / "Grid/Grid_Circle_Macula_ETDRS.xml");
  const TempDir empty;
  // Setting the executable folder is undone on scope exit, even when an assertion ends the lambda
  // early.
  struct ExeFolder {
    explicit ExeFolder(const std::string& folder) { platform::SetExecutableDirForTests(folder); }
    ~ExeFolder() { platform::SetExecutableDirForTests(STRATAVIEW_SOURCE_DIR "/res"); }
  };
  const auto open = [&](const std::string& exeFolder, std::unique_ptr<CMainFrame>& frame) {
    const ExeFolder folder(exeFolder);
    // The profile names a grid file that is in neither folder before each construction, so every
    // frame starts from the same missing name.
    platform::Profile::WriteProfileString("GridFileName", "Grid_Missing.xml");
    m_Messages.clear();
    const platform::ScopedMessageHook hook([this](const std::string& text, unsigned) {
      m_Messages.push_back(text);
      return static_cast<int>(platform::kIdOk);
    });
    frame = std::make_unique<CMainFrame>();
    // Building a new frame replaces the previous one, and OnInitialUpdate is where the grid is
    // loaded.
    frame->View()->OnInitialUpdate();
  };
  std::unique_ptr<CMainFrame> frame;
  open(exe.Path().string(), frame);
  EXPECT_TRUE(m_Messages.empty());
  EXPECT_TRUE(frame->View()->GetGridDefinition().loaded);
  EXPECT_EQ(frame->View()->Settings().GridFileName, "Grid_Circle_Macula_ETDRS.xml");
  EXPECT_EQ(platform::Profile::GetProfileString("GridFileName", ""), "Grid_Circle_Macula_ETDRS.xml");

  // When no grid can be loaded, the profile keeps the missing name rather than recording the
  // fallback.
  open(empty.Path().string(), frame);
  EXPECT_EQ(m_Messages, std::vector<std::string>{"File error: 'Grid'"});
  EXPECT_FALSE(frame->View()->GetGridDefinition().loaded);
  EXPECT_EQ(platform::Profile::GetProfileString("GridFileName", ""), "Grid_Missing.xml");
}

// Every file on which a toolkit fails, opened as a user would: the scan as one file, a 2-D
// image as the projection of a scan folder. Each is its kind's file error with the reason
// on an "Error: " line, while the scan that was open stays open.
TEST_F(LoadingTest, FilesThatBreakTheToolkitsAreFileErrors)
{
  // Decoder helpers get a 5-second scope for the whole loop.
  const fixtures::ScopedDecoder helper(std::chrono::seconds(5));
  const std::string demo = File("Demo");
  ASSERT_TRUE(fixtures::MakeSmallDemo(demo));
  ASSERT_TRUE(Open(demo));
  View().RefreshAll();
  const std::string scan = demo + "/Demo_OCT.mhd";
  const int sizeX = View().GetReadVolume().sizeX;
  const std::string withProjection = File("WithProjection");
  ASSERT_TRUE(fixtures::MakeSmallDemo(withProjection));

  for (const fixtures::ToolkitFault& fault : fixtures::ToolkitFaultFiles()) {
    // A leak costs only the helper, and its read may well succeed.
    if (!fixtures::FailsInThisBuild(fault))
      continue;
    SCOPED_TRACE(std::string(fault.kind) + "/" + fault.name);
    const std::string path = fixtures::PlaceToolkitFault(m_Dir.Path().string(), fault.kind, fault.name);
    ASSERT_FALSE(path.empty());
    // A 2-D image can only reach the program as a scan folder's projection, so each one in turn
    // overwrites the projection of the second demo folder.
    const bool image = std::string(fault.kind) == "image2d";
    if (image)
      fs::copy_file(path, withProjection + "/Demo_Proj_Vamo.png", fs::copy_options::overwrite_existing);
    bool opened = true;
    std::string out, err;
    {
      // The braces end both captures (standard output and file descriptor 2) before the
      // expectations run, so the test's own output is not swallowed.
      const StdoutCapture outCapture, errCapture(2);
      opened = image ? Open(withProjection) : OpenScanFile(path);
      out = outCapture.Text();
      err = errCapture.Text();
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(m_Messages, std::vector<std::string>{image ? "File error: 'Proj.'" : "File error: 'OCT'"});
    // A decoder that failed is named on an "Error: " line; a file refused before any decoder
    // failed has its reason on standard error, after its path.
    const std::string read = image ? withProjection + "/Demo_Proj_Vamo.png" : path;
    EXPECT_TRUE(out.find("Error: ") != std::string::npos || err.find(read + ": ") != std::string::npos)
        << out << err;
    // After each failure, the demo scan opened at the start must still be the one shown.
    ExpectStillShowing(scan, sizeX);
  }
}

// The helper made to abort, crash, hang or exhaust its memory on request: the scan, a
// label volume and a projection image read through it fail as their kind's file error.
TEST_F(LoadingTest, AFailingDecoderIsTheKindsFileError)
{
  // Topcon scans are read by the program itself, so the fault reaches only the file of
  // the kind under test: a projection image in one folder, a label volume in another.
  const auto topconFolder = [&](const std::string& name) {
    const std::string folder = File(name);
    fs::create_directories(folder);
    // A folder with only a Topcon scan opens without the helper, so the faulted helper is reached
    // only by the one extra file added to each folder.
    fs::rename(fixtures::CopySample("topcon_minimized.fds", folder), folder + "/t_OCT.fds");
    return folder;
  };
  const std::string topcon = topconFolder("topcon"), labelled = topconFolder("labelled");
  const std::string scan = topcon + "/t_OCT.fds";
  ASSERT_TRUE(Open(topcon));
  View().RefreshAll();
  const LOCTVolume& read = View().GetReadVolume();
  const int sizeX = read.sizeX;
  // An 8-bit image of width sizeX and height sizeZ matches the scan, and becomes the Topcon
  // folder's projection.
  FIBITMAP* bitmap = FreeImage_Allocate(read.sizeX, read.sizeZ, 8);
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, (topcon + "/t_Proj_Vamo.png").c_str()));
  FreeImage_Unload(bitmap);
  LOCTVolume labels;
  const int size[3] = {read.sizeX, read.sizeY, read.sizeZ};
  const float spacing[3] = {read.spacingX, read.spacingY, read.spacingZ};
  EXPECT_EQ(labels.CreateVolume(size, FormatMetaImage, spacing, 1, LateralityNA, CenterNA), 0);
  // The label volume is filled with zeros, so both its content and its size fit the Topcon scan.
  std::fill_n(labels.Voxels(), labels.VoxelCount(), static_cast<unsigned short>(0));
  ASSERT_EQ(labels.WriteMetaImage(labelled + "/t_Vessel_Vamo.mhd"), 0);
  // Both folders are opened once while reading still works, and the Topcon folder is opened last,
  // so it is the scan every failure must leave in place.
  ASSERT_TRUE(Open(labelled));
  ASSERT_TRUE(Open(topcon));
  View().RefreshAll();

  const std::string demo = File("Demo");
  ASSERT_TRUE(fixtures::MakeSmallDemo(demo));

  // During the fault loop, helpers run under a 2-second scope.
  const fixtures::ScopedDecoder helper(std::chrono::seconds(2));
  for (const char* fault : {"abort", "crash", "hang", "allocate"}) {
    SCOPED_TRACE(fault);
    // The helper is set to fail in the given way for this iteration only. Each opener then fails
    // with its own kind's error: OCT for the demo scan, Proj. for the image, Vessel for the
    // labels.
    const fixtures::ScopedDecoderFault failing(fault);
    EXPECT_FALSE(Open(demo));
    EXPECT_EQ(m_Messages, std::vector<std::string>{"File error: 'OCT'"});
    ExpectStillShowing(scan, sizeX);

    EXPECT_FALSE(Open(topcon));
    EXPECT_EQ(m_Messages, std::vector<std::string>{"File error: 'Proj.'"});
    ExpectStillShowing(scan, sizeX);

    EXPECT_FALSE(Open(labelled));
    EXPECT_EQ(m_Messages, std::vector<std::string>{"File error: 'Vessel'"});
    ExpectStillShowing(scan, sizeX);
  }
}

}  // namespace
