// A dialog shown before the window manager has told its frame (a busy machine's may take
// seconds to frame it) fits the screen's work area with that frame, title bar included, once
// told, and its minimum then holds the frame. The test tells the frame on the dialog's window
// as a window manager does (_NET_FRAME_EXTENTS), on a display where none runs.
#include "dialogs/CDlgOpen.h"
#include "fixtures/DemoView.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/WindowWaits.h"

#include <QScreen>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

void TellFrame(const QWidget& window, const QMargins& frame)
{
  const std::string extents = std::to_string(frame.left()) + "," + std::to_string(frame.right()) + "," +
                              std::to_string(frame.top()) + "," + std::to_string(frame.bottom());
  std::string output;
  ASSERT_EQ(fixtures::RunCommand("xprop -id " + std::to_string(window.winId()) +
                                     " -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS " + extents,
                                 &output),
            0)
      << output;
}

TEST(DialogFrame, TheOpenDialogAsTallAsTheWorkAreaFitsItWithTheFrameToldAfterItsShow)
{
  const fixtures::DemoView demo;
  CDlgOpen& dialog = *demo.View().OpenDialog();
  const QRect room = dialog.screen()->availableGeometry();
  dialog.resize(dialog.width(), room.height());
  demo.View().ShowOpenDialog();
  ASSERT_TRUE(fixtures::WaitExposed(dialog));

  const QMargins frame(1, 20, 1, 5);
  TellFrame(dialog, frame);
  const auto frameOnScreen = [&] { return room.contains(dialog.geometry().marginsAdded(frame)); };
  EXPECT_TRUE(fixtures::WaitUntil(frameOnScreen)) << "the dialog at " << dialog.geometry().y() << ", "
                                                  << dialog.height() << " high, on a work area "
                                                  << room.height() << " high";
  EXPECT_EQ(std::make_pair(dialog.minimumWidth(), dialog.minimumHeight()), std::make_pair(682 - 2, 705 - 25))
      << "the smallest window with its frame";
}

}  // namespace
