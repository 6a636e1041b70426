#include "dialogs/AnchoredDialog.h"

#include "platform/WindowFrame.h"

#include <QScreen>
#include <QEvent>
#include <QShowEvent>
#include <QTimerEvent>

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

QSize SizeOf(const QMargins& margins)
{
  return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QMargins Larger(const QMargins& one, const QMargins& other)
{
  return QMargins(std::max(one.left(), other.left()), std::max(one.top(), other.top()),
                  std::max(one.right(), other.right()), std::max(one.bottom(), other.bottom()));
}

}  // namespace

const QMargins AnchoredDialog::kUsualFrame(4, 30, 4, 4);
QMargins AnchoredDialog::s_LargestFrame;

// The window manager tells the frame once it frames the window, or before when asked; until
// then (a busy machine's may take seconds) a frame no smaller than the one it will most
// likely get stands in for it: its minimum and size can only be a little small for a while.
QMargins AnchoredDialog::FrameMargins() const
{
  if (m_Frame)
    return *m_Frame;
  QMargins likely = s_LargestFrame;
  if (parentWidget() != nullptr)
    likely = Larger(likely, platform::ToldFrame(*parentWidget()).value_or(QMargins()));
  if (platform::WindowManagerTellsFrames(*this))
    likely = Larger(likely, kUsualFrame);
  return likely;
}

void AnchoredDialog::FitMinimumToFrame()
{
  SetMinimumWindowSize(*this, m_MinimumWindow, SizeOf(FrameMargins()));
}

// The size keeps the frame within the screen's work area as far as the minimum allows.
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

void AnchoredDialog::KeepToldFrame(const std::optional<QMargins>& told)
{
  m_Frame = told;
  if (told)
    s_LargestFrame = Larger(s_LargestFrame, *told);
}

bool AnchoredDialog::FrameTold()
{
  if (m_Frame)
    return true;
  KeepToldFrame(platform::ToldFrame(*this));
  if (!m_Frame)
    return false;
  if (isVisible()) {
    FitMinimumToFrame();
    FitSizeOnScreen();
    KeepFrameOnScreen();
  }
  return true;
}

// The window manager asked before the window is first mapped usually tells its frame at
// once: the window is then mapped with its minimum, size and place for it. It is asked once:
// one that does not answer is waited for at one show only.
void AnchoredDialog::showEvent(QShowEvent* event)
{
  if (!event->spontaneous() && !m_Frame && !m_Fitted)
    KeepToldFrame(platform::AskFrame(*this, kFrameAskPatience));
  FitMinimumToFrame();
  if (!std::exchange(m_Fitted, true))
    FitSizeOnScreen();
  QDialog::showEvent(event);  // centres the dialog over its owner
  if (event->spontaneous())
    return;
  KeepFrameOnScreen();
  m_TitleBarReturns = 0;
  if (!m_Frame) {
    m_FrameWaits = 0;
    m_FrameWatch.start(kFrameWatchInterval, this);
  }
}

// Otherwise the window manager tells the frame when it frames the window after it is shown,
// telling Qt no event of it: the frame is looked for a few times a second until it is told (or
// the window manager tells none).
void AnchoredDialog::timerEvent(QTimerEvent* event)
{
  if (event->timerId() != m_FrameWatch.timerId()) {
    QDialog::timerEvent(event);
    return;
  }
  if (FrameTold() || ++m_FrameWaits >= kFrameWaits)
    m_FrameWatch.stop();
}

// Framing the window moves it: the first move with its frame told fits it to that frame.
bool AnchoredDialog::event(QEvent* event)
{
  if (event->type() == QEvent::Move && isVisible()) {
    const bool toldNow = !m_Frame && FrameTold();  // fitted and placed for it
    if (!toldNow && TitleBarAboveScreen() && m_TitleBarReturns < kTitleBarReturns) {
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
