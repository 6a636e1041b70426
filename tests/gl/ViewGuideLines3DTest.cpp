// Stepping through the demo scan's B-scans and columns by their scroll bars, the 3-D pane
// draws only the guide-line cells whose colour changed since its last paint and that can
// show over its kept picture: each picture must be the one drawn with every guide-line cell.
#include "DemoWithGuideLines.h"
#include "PictureChecks.h"
#include "fixtures/DemoFolder.h"
#include "fixtures/TempDir.h"

#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TEST(ViewGuideLines3D, ScrollBarStepsShowEveryGuideLinePixel)
{
  fixtures::DemoView demo;
  ASSERT_TRUE(OpenDemoWithGuideLines(demo));
  CStrataviewView& view = demo.View();
  L3D& pane = *view.Get3DPane();
  for (int s = 0; s < pane.SurfaceCount(); ++s)
    pane.ShowSurface(s, true);
  ASSERT_FALSE(pane.RenderToImage().isNull());  // the kept picture with every surface shown
  QScrollBar* bscans = view.findChild<QScrollBar*>("IDC_SCROLL_OCTXY");
  QScrollBar* columns = view.findChild<QScrollBar*>("IDC_SCROLL_OCTZY");
  ASSERT_TRUE(bscans && columns);
  // Each step is painted as the user sees it; a walk paints every value on the way, so that
  // each paint goes on from the one before.
  const struct {
    const char* what;
    QScrollBar* bar;
    int to;
    bool walk;
  } steps[] = {
      {"the first B-scan", bscans, bscans->minimum(), false},
      {"the next B-scan", bscans, bscans->minimum() + 1, false},
      {"the B-scan after", bscans, bscans->minimum() + 2, false},
      {"the B-scan before", bscans, bscans->minimum() + 1, false},
      {"six B-scans on, one at a time", bscans, bscans->minimum() + 7, true},
      {"the last B-scan", bscans, bscans->maximum(), false},
      {"the first column", columns, columns->minimum(), false},
      {"the next column", columns, columns->minimum() + 1, false},
      {"four columns on, one at a time", columns, columns->minimum() + 5, true},
      {"the last column", columns, columns->maximum(), false},
      {"the column before", columns, columns->maximum() - 1, false},
      {"a middle B-scan", bscans, (bscans->minimum() + bscans->maximum()) / 2, false},
  };
  size_t leftOut = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    do {
      step.bar->setValue(step.walk ? step.bar->value() + 1 : step.to);
      QTest::qWait(20);
    } while (step.bar->value() < step.to);
    EXPECT_TRUE(pane.LastFrameKept());
    leftOut += ExpectLeftOutCellsChangeNoPixel(pane);
  }
  EXPECT_GT(leftOut, 0u);
}

// The frame a paint goes on from belongs to the scan it was drawn for: after a smaller scan
// and the first one again, each opened where the guide lines of the one before lay beyond its
// grid, stepping shows every guide-line pixel again, each step going on from the one before.
TEST(ViewGuideLines3D, StepsAfterAScanOfAnotherSizeShowEveryGuideLinePixel)
{
  fixtures::DemoView demo;
  ASSERT_TRUE(OpenDemoWithGuideLines(demo));
  const TempDir smaller;
  ASSERT_TRUE(fixtures::MakeDemoOfSize(smaller.Path().string(), 40, 60, 9));
  CStrataviewView& view = demo.View();
  QScrollBar* bscans = view.findChild<QScrollBar*>("IDC_SCROLL_OCTXY");
  QScrollBar* columns = view.findChild<QScrollBar*>("IDC_SCROLL_OCTZY");
  ASSERT_TRUE(bscans && columns);
  const auto stepAndCompare = [&] {
    for (QScrollBar* bar : {bscans, bscans, columns}) {
      bar->setValue(bar->value() < bar->maximum() ? bar->value() + 1 : bar->minimum());
      QTest::qWait(20);
    }
    L3D& pane = *view.Get3DPane();
    EXPECT_TRUE(pane.LastFrameKept());
    ExpectLeftOutCellsChangeNoPixel(pane);
  };
  {
    SCOPED_TRACE("the demo, at its last B-scan and column");
    bscans->setValue(bscans->maximum() - 3);
    columns->setValue(columns->maximum() - 1);
    QTest::qWait(20);
    stepAndCompare();
  }
  for (const std::string& folder : {smaller.Path().string(), demo.Folder()}) {
    SCOPED_TRACE(folder);
    ASSERT_TRUE(demo.OpenFolder(folder));
    L3D& pane = *view.Get3DPane();
    pane.Show3DAll(true);
    pane.ShowSurfaces(true);
    pane.ShowGuideLines(true);
    QTest::qWait(20);
    stepAndCompare();
  }
}

}  // namespace
