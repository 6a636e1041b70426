#pragma once
// The frame the window manager draws around a top-level window, in its own word on the X
// display (_NET_FRAME_EXTENTS). Qt's QWindow::frameMargins() may be a guess it takes from the
// window tree while the window manager is still framing the window (a frame without its
// title bar, say), which no size or minimum may be fitted to.
#include <QMargins>
#include <optional>

class QWidget;

namespace platform {

// The frame the window manager has given the top-level window (left, top, right, bottom), or
// has said it will give it; none while it has not told it. Off X, Qt's own idea of the frame,
// once it has one.
std::optional<QMargins> ToldFrame(const QWidget& window);

// Asks the window manager which frame it will give the window, which must have its native
// window and need not be mapped yet, and waits at most patienceMs milliseconds for the answer.
// None when it has not told it by then, or cannot be asked.
std::optional<QMargins> AskFrame(const QWidget& window, int patienceMs);

// Whether a window manager runs on the window's screen that frames windows and tells their
// frames: until it has told a window's frame, the window will have one.
bool WindowManagerTellsFrames(const QWidget& window);

}  // namespace platform
