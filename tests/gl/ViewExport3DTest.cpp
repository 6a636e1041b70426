// The 3-D pane's Save button on a shown window: the picture goes beside the scan under its
// export name, with no dialog.
#include "app/CStrataviewView.h"
#include "fixtures/DemoView.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/WindowWaits.h"
#include "panes/CChildWnd.h"

#include <QAbstractButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TEST(ViewExport3D, SaveWritesThePictureBesideTheScanWithoutADialog)
{
  // Counting dialog requests lets the test check further down that the save asked for none.
  const fixtures::DemoView demo{fixtures::DemoViewOptions().CountDialogs()};
  ASSERT_TRUE(demo.MakeDemo());
  demo.Frame().show();
  ASSERT_TRUE(fixtures::WaitExposed(demo.Frame()));
  ASSERT_TRUE(demo.OpenFolder(demo.Folder()));
  // Lets events queued by the open run before the button is pressed.
  QTest::qWait(50);
  CStrataviewView& view = demo.View();
  const std::vector<std::string>& messages = demo.Messages();

  // A text file already under the export name: the save must replace it without asking, or the
  // TIFF read below fails.
  const std::string older = demo.Scan().File("Demo_Image_3D.tif");
  ASSERT_TRUE(fixtures::WriteText(older, "older export"));
  view.findChild<QAbstractButton*>("IDC_BUTTON_3D_SAVE")->click();
  EXPECT_EQ(demo.DialogRequests(), 0);
  // The streamed text is built only when the expectation fails, so front() is read only from a
  // list that is not empty.
  EXPECT_TRUE(messages.empty()) << messages.front();
  const QSize host = view.findChild<CChildWnd*>("PaneHost3D")->size();
  std::string out;
  ASSERT_EQ(fixtures::RunCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + older +
                                     "'); print(im.format, im.size[0], im.size[1])\"",
                                 &out),
            0);
  // The expected width is the host's rounded down to a multiple of 4, e.g. 643 gives 640; the
  // height is kept.
  EXPECT_EQ(out, "TIFF " + std::to_string(host.width() / 4 * 4) + " " + std::to_string(host.height()) + "\n");
}

}  // namespace
