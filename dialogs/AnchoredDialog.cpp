#include "dialogs/AnchoredDialog.h"

#include <QScreen>
#include <QEvent>
#include <QShowEvent>
#include <QTimerEvent>
#include <QWindow>

#include <algorithm>
#include <utility>

QWidget* AnchoredDialog::Control(int id) const
{
  for (QWidget* control : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (control->property("controlId").toInt() == id)
      return control;
  return nullptr;
}

void AnchoredDialog::RecordLayout()
{
  m_Anchoring.Record(size());
  m_Anchoring.Apply(size());
}

namespace {

// Asked of the window system each time: the widget's own idea of its frame is renewed only
// when it moves or is resized, which a window manager's framing need not cause.
QMargins FrameMarginsOf(const QWidget& window)
{
  const QWindow* handle = window.windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

QSize SizeOf(const QMargins& margins)
{
  return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

}  // namespace

// The window manager tells the frame only once it has framed the window, after it is first
// shown; until then the frame of the window it belongs to (framed by the same window manager)
// stands in for it, so that neither the minimum nor the first size and place put the title
// bar off the screen.
QMargins AnchoredDialog::FrameMargins() const
{
  const QMargins own = FrameMarginsOf(*this);
  if (!own.isNull() || parentWidget() == nullptr)
    return own;
  return FrameMarginsOf(*parentWidget()->window());
}

void AnchoredDialog::FitMinimumToFrame()
{
  SetMinimumWindowSize(*this, m_MinimumWindow, SizeOf(FrameMargins()));
}

// The first size keeps the frame within the screen's work area as far as the minimum allows.
void AnchoredDialog::FitSizeOnScreen()
{
  if (screen() == nullptr)
    return;
  const QSize room = screen()->availableGeometry().marginsRemoved(FrameMargins()).size();
  if (width() > room.width() || height() > room.height())
    resize(size().boundedTo(room).expandedTo(minimumSize()));
}

// Where the dialog was placed (centred over its owner), its frame is moved onto the work
// area, the title bar first; again once the frame it really has is known.
void AnchoredDialog::KeepFrameOnScreen()
{
  if (screen() == nullptr)
    return;
  const QRect room = screen()->availableGeometry().marginsRemoved(FrameMargins());
  QPoint place = geometry().topLeft();
  place.setX(std::max(std::min(place.x(), room.right() + 1 - width()), room.left()));
  place.setY(std::max(std::min(place.y(), room.bottom() + 1 - height()), room.top()));
  if (place == geometry().topLeft())
    return;
  setGeometry(QRect(place, size()));
  setAttribute(Qt::WA_Moved, false);  // placed by the program, centred again next time
}

void AnchoredDialog::showEvent(QShowEvent* event)
{
  FitMinimumToFrame();
  if (!std::exchange(m_Fitted, true))
    FitSizeOnScreen();
  QDialog::showEvent(event);  // centres the dialog over its owner
  if (event->spontaneous())
    return;
  KeepFrameOnScreen();
  m_PlacedForFrame = !FrameMarginsOf(*this).isNull();
  m_TitleBarReturns = 0;
  if (!m_PlacedForFrame) {
    m_FrameWaits = 0;
    m_FrameWatch.start(kFrameWatchInterval, this);
  }
}

// The window manager frames the window after it is shown, telling Qt no event of it: the
// frame is looked for a few times a second until it is known (or the window manager draws
// none), then the minimum and the place are set for the frame the window really has.
void AnchoredDialog::timerEvent(QTimerEvent* event)
{
  if (event->timerId() != m_FrameWatch.timerId()) {
    QDialog::timerEvent(event);
    return;
  }
  const bool framed = !FrameMarginsOf(*this).isNull();
  if (!framed && ++m_FrameWaits < kFrameWaits)
    return;
  m_FrameWatch.stop();
  if (!framed || !isVisible())
    return;
  FitMinimumToFrame();
  KeepFrameOnScreen();
}

// The window manager may tell the frame before the window is first drawn: the minimum it then
// maps the window with holds the frame already.
// Framing the window moves it (a busy machine's window manager may frame it only after the
// frame was last looked for), so the first move with its real frame known places it again.
bool AnchoredDialog::event(QEvent* event)
{
  if (event->type() == QEvent::Paint || event->type() == QEvent::Move)
    FitMinimumToFrame();
  if (event->type() == QEvent::Move && isVisible()) {
    if (!m_PlacedForFrame && !FrameMarginsOf(*this).isNull()) {
      m_PlacedForFrame = true;
      KeepFrameOnScreen();
    } else if (TitleBarAboveScreen() && m_TitleBarReturns < kTitleBarReturns) {
      ++m_TitleBarReturns;
      KeepFrameOnScreen();
    }
  }
  return QDialog::event(event);
}

// No user can take hold of a title bar above the work area, but the window manager may put
// one there when it frames the window after the program placed it.
bool AnchoredDialog::TitleBarAboveScreen() const
{
  return screen() != nullptr && geometry().top() - FrameMargins().top() < screen()->availableGeometry().top();
}

void AnchoredDialog::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  m_Anchoring.Apply(size());
  update();
}
