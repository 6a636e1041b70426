#include "dialogs/AnchoredDialog.h"

#include <QScreen>
#include <QEvent>
#include <QShowEvent>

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

QMargins FrameMarginsOf(const QWidget& window)
{
  const QRect inside = window.geometry();
  const QRect frame = window.frameGeometry();
  return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                  frame.bottom() - inside.bottom());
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
  m_PlacedInFrame = !FrameMarginsOf(*this).isNull();
}

// Once the window is framed, the frame it really has sets the minimum. The window manager
// frames it before it is first drawn; it may not move it.
bool AnchoredDialog::event(QEvent* event)
{
  const QEvent::Type type = event->type();
  if (type == QEvent::Move || type == QEvent::Paint || type == QEvent::ActivationChange) {
    FitMinimumToFrame();
    if (!m_PlacedInFrame && !FrameMarginsOf(*this).isNull()) {
      m_PlacedInFrame = true;
      KeepFrameOnScreen();
    }
  }
  return QDialog::event(event);
}

void AnchoredDialog::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  m_Anchoring.Apply(size());
  update();
}
