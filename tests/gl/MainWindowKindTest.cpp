// The main window shown as the program shows it gets its 3-D pane, an OpenGL widget, with the
// first scan without Qt making its native window again: a window made again costs the open the
// driver's loading, and the window manager maps it anew, without the maximised state.
#include "dialogs/CDlgOpen.h"
#include "fixtures/DemoView.h"
#include "fixtures/OpenDialogSteps.h"
#include "fixtures/WindowWaits.h"
#include "panes/L3D.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MainWindowKind, TheFirstScanOpenedThroughTheOpenDialogKeepsTheShownWindow)
{
  const fixtures::DemoView demo;
  ASSERT_TRUE(demo.MakeDemo());
  demo.Frame().ShowMaximizedReadyFor3DPane();
  ASSERT_TRUE(fixtures::WaitExposed(demo.Frame()));
  const WId shown = demo.Frame().winId();

  CDlgOpen& dialog = *demo.View().OpenDialog();
  demo.View().ShowOpenDialog();
  fixtures::ChooseTab(dialog, CDlgOpen::kFileTab);
  const std::string scan = demo.Folder() + "/Demo_OCT.mhd";
  const platform::ScopedDialogHook chooseScan(
      [&scan](const platform::DialogRequest&, QDialog*) { return platform::DialogAnswer{true, scan}; });
  dialog.BrowseButton(CDlgOpen::kOCT)->click();
  QApplication::processEvents();

  ASSERT_EQ(demo.View().GetScanPath(), scan);
  ASSERT_NE(demo.View().Get3DPane(), nullptr);
  EXPECT_TRUE(demo.View().Get3DPane()->isVisible());
  EXPECT_EQ(demo.Frame().winId(), shown) << "the main window's native window was made again";
  EXPECT_TRUE(demo.Frame().isMaximized());
}

}  // namespace
