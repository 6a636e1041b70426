#pragma once
// A dialog whose controls follow its edges as it is resized, and which cannot be made smaller
// than its minimum window size (frame included). A derived dialog adds its controls to
// Anchoring() with their rules once they stand at the size they were laid out for, then
// calls RecordLayout(); one laid out by a Qt layout that already behaves so adds none.
#include "dialogs/DialogAnchoring.h"

#include <QBasicTimer>
#include <QDialog>

class AnchoredDialog : public QDialog {
  Q_OBJECT
public:
  // The control with the resource id among the dialog's own children, or null.
  QWidget* Control(int id) const;

protected:
  AnchoredDialog(QWidget* parent, QSize minimumWindow) : QDialog(parent), m_MinimumWindow(minimumWindow) {}

  DialogAnchoring& Anchoring() { return m_Anchoring; }
  // Takes the controls' places at the current size and applies them.
  void RecordLayout();

  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool event(QEvent* event) override;

private:
  // The minimum and the first size for the frame the window has, or will have.
  void FitMinimumToFrame();
  void FitSizeOnScreen();
  void KeepFrameOnScreen();
  bool TitleBarAboveScreen() const;
  QMargins FrameMargins() const;

  QSize m_MinimumWindow;
  static constexpr int kFrameWatchInterval = 100;  // milliseconds
  static constexpr int kFrameWaits = 300;          // thirty seconds: a busy machine's window manager
  bool m_Fitted = false;  // the first show fitted the window to the screen
  bool m_PlacedForFrame = false;  // this show placed the window for the frame it really has
  // A title bar put above the screen is brought back a few times a show, not fought over
  // with a window manager that keeps it there.
  static constexpr int kTitleBarReturns = 3;
  int m_TitleBarReturns = 0;
  QBasicTimer m_FrameWatch;
  int m_FrameWaits = 0;
  DialogAnchoring m_Anchoring;
};
