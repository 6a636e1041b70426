/*
 * Checks a freshly built main frame and its view at 1280 by 800. The tests cover the initial
 * selections and the enabled and disabled controls before any scan is open, how the panes are laid
 * out once the frame is shown and after the layout combo changes them, and that the space bar
 * leaves the surfaces setting alone while nothing is loaded. Each test gets its own DemoView and
 * frame from the fixture.
 */
#include "app/CDlgData.h"
#include "app/CDlgMenu.h"
#include "app/CMainFrame.h"
#include "app/CStrataviewView.h"
#include "fixtures/DemoView.h"
#include "fixtures/WindowWaits.h"
#include "platform/Profile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class ViewTest : public ::testing::Test {
protected:
  // Looks widgets up by object name anywhere under the frame; the result is null when no widget
  // has that name.
  QWidget* Find(const char* name) const { return m_Frame.findChild<QWidget*>(QString::fromLatin1(name)); }

  // m_Demo is declared before m_Frame, so it is built first and the reference is bound to a frame
  // that already exists.
  const fixtures::DemoView m_Demo{fixtures::DemoViewOptions().FrameSize(1280, 800).KeepMessageHook()};
  CMainFrame& m_Frame = m_Demo.Frame();
};

TEST_F(ViewTest, FreshViewHasNoScanAndOnlyOpenOptionsAboutEnabled)
{
  // Every selection getter reports -1 before a scan is open, except the reference surface and the
  // flattening index, which both start at 0.
  const CStrataviewView& view = *m_Frame.View();
  EXPECT_TRUE(view.IsInitialised());
  EXPECT_EQ(view.GetRefSurfCurSel(), 0);
  EXPECT_EQ(view.GetFlatteningIndex(), 0);
  EXPECT_EQ(view.GetSurfacesCount(), 0);
  for (const int selected : {view.GetSurfacesCurSel(), view.GetProjCurSel(), view.GetDiscCurSel(),
                             view.GetVesselCurSel(), view.GetSEADCurSel(), view.GetGridCenterCurSel(),
                             view.GetMarkersCurSel(), view.GetSplinesCurSel()})
    EXPECT_EQ(selected, -1);
  EXPECT_FALSE(view.GetDisplayedVolume().loaded);

  // Only Open, Options and About are usable before a scan is loaded. The ASSERT stops the test
  // before a missing widget would be dereferenced.
  for (const char* name : {"IDC_BUTTON_OPEN", "IDC_BUTTON_OPTIONS", "IDC_BUTTON_ABOUT"}) {
    ASSERT_NE(Find(name), nullptr) << name;
    EXPECT_TRUE(Find(name)->isEnabled()) << name;
  }
  for (const char* name : {"IDC_BUTTON_SAVE", "IDC_COMBO_LAYOUT", "IDC_COMBO_MOUSE", "IDC_CHECK_THICKNESS",
                           "IDC_BUTTON_EXECUTABLES", "IDC_CHECK_SURFACES", "IDC_COMBO_REFSURF",
                           "IDC_BUTTON_FLATTENING", "IDC_BUTTON_SURFACE20", "IDC_SCROLL_OCTXZ",
                           "IDC_BUTTON_3D_OCTXZ", "IDC_BUTTON_PROJ_THICKNESSOPTIONS"}) {
    ASSERT_NE(Find(name), nullptr) << name;
    EXPECT_FALSE(Find(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(Find("IDC_BUTTON_ADDSPLINE")->isHidden());
  EXPECT_TRUE(Find("IDC_COMBO_SURFACES_MARGIN")->isHidden());
  // Only direct children are counted, so the scroll bars inside the view's own child widgets are
  // not included.
  EXPECT_EQ(m_Frame.View()->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
  EXPECT_EQ(Find("IDC_BUTTON_OCTXY_SAVEALL")->toolTip(), "Save All");
  EXPECT_EQ(Find("IDC_BUTTON_3D_SHOWALL")->toolTip(), "Show/Hide All");
  // The minimum size is checked before the frame is ever shown.
  EXPECT_EQ(m_Frame.minimumSize(), QSize(512, 384));
  EXPECT_EQ(m_Frame.windowTitle(), "Strataview");
}

TEST_F(ViewTest, PanesAreLaidOutAndTheLayoutIsRecorded)
{
  m_Frame.show();
  // The pane sizes are only meaningful once the window is exposed, so the test stops here if that
  // never happens.
  ASSERT_TRUE(fixtures::WaitExposed(m_Frame));
  const QWidget* xy = Find("PaneHostXY");
  ASSERT_NE(xy, nullptr);
  EXPECT_GT(xy->width(), 100);
  EXPECT_GT(xy->height(), 100);
  // Showing the frame stores the default layout name in the profile.
  EXPECT_EQ(platform::Profile::GetProfileString("Layout", ""), "Horizontal");

  auto* layout = qobject_cast<QComboBox*>(Find("IDC_COMBO_LAYOUT"));
  // The combo starts disabled on a view with no scan, so it is enabled by hand before it is
  // driven.
  layout->setEnabled(true);
  layout->setCurrentIndex(4);
  // In Qt, setCurrentIndex alone does not emit activated, so the signal the view reacts to is
  // emitted by hand with the same index.
  emit layout->activated(4);  // "OCT XY"
  EXPECT_EQ(platform::Profile::GetProfileString("Layout", ""), "OCTXY");
  EXPECT_EQ(Find("PaneHostZY")->width(), 0);
  // The ZY pane is collapsed to zero width, and the XY pane takes more than half the width of its
  // parent.
  EXPECT_GT(Find("PaneHostXY")->width(), xy->parentWidget()->width() / 2);
}

TEST_F(ViewTest, SpaceBarDoesNothingWithoutSurfaces)
{
  // The setting is recorded before the key is pressed, so the test holds whatever the initial
  // value is.
  const bool before = m_Frame.View()->Settings().ShowSurfaces;
  QTest::keyClick(m_Frame.View(), Qt::Key_Space);
  EXPECT_EQ(m_Frame.View()->Settings().ShowSurfaces, before);
}

}  // namespace
