#include "app/CMainFrame.h"

#include "app/CStrataviewView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QOpenGLWidget>

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), m_View(new CStrataviewView(this))
{
  setWindowTitle(QStringLiteral("Strataview"));
  setMinimumSize(512, 384);
  menuBar()->hide();
  setCentralWidget(m_View);
  qApp->installEventFilter(this);
}

// Qt gives a top-level window's native window its kind (raster or OpenGL) when it makes it,
// from the widgets inside it then, and keeps it. The 3-D pane, an OpenGL widget, comes with
// the first scan: put into a window of the raster kind, it makes Qt destroy the native window
// and make a new one, which costs the open the driver's loading and is mapped without the
// maximised state, so that the window manager shows a window of the screen's size with its
// title bar above the screen. A hidden OpenGL widget inside the window while it is first
// shown gives it the OpenGL kind from the start.
void CMainFrame::ShowMaximizedReadyFor3DPane()
{
  QOpenGLWidget forTheKindOfWindow(this);
  forTheKindOfWindow.hide();
  showMaximized();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
  if (m_View->MayDropEdits(EditableKinds()))
    event->accept();
  else
    event->ignore();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
      !static_cast<QKeyEvent*>(event)->isAutoRepeat() && m_View->GetSurfacesCount() > 0)
    m_View->ToggleShowSurfaces();
  return QMainWindow::eventFilter(watched, event);
}
