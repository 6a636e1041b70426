#pragma once
// A dialog whose controls follow its edges as it is resized, and which cannot be made smaller
// than its minimum window size (frame included). A derived dialog adds its controls to
// Anchoring() with their rules once they stand at the size they were laid out for, then
// calls RecordLayout(); one laid out by a Qt layout that already behaves so adds none.
#include "dialogs/DialogAnchoring.h"

#include <QBasicTimer>
#include <QDialog>
#include <QMargins>
#include <optional>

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
  // The frame the window has, or will have: its own once the window manager has told it;
  // until then the largest of its owner's, of every frame told before and, where a window
  // manager runs, of a usual title bar and border, so that the window fits the screen with
  // the frame it gets.
  QMargins FrameMargins() const;
  void FitMinimumToFrame();
  void FitSizeOnScreen();
  void KeepFrameOnScreen();
  bool TitleBarAboveScreen() const;
  // Looks whether the window manager has told the window's frame; the first time it has, the
  // window is fitted to it: minimum, size and place.
  bool FrameTold();
  // Keeps the frame the window manager told, if it told one.
  void KeepToldFrame(const std::optional<QMargins>& told);

  QSize m_MinimumWindow;
  // How long the first show waits for the window manager's answer to which frame it will give.
  static constexpr int kFrameAskPatience = 200;    // milliseconds
  static constexpr int kFrameWatchInterval = 100;  // milliseconds
  static constexpr int kFrameWaits = 300;          // thirty seconds: a busy machine's window manager
  static const QMargins kUsualFrame;
  static QMargins s_LargestFrame;  // of the frames told so far, each side's largest
  bool m_Fitted = false;  // the first show fitted the window to the screen
  std::optional<QMargins> m_Frame;  // as the window manager told it
  // A title bar put above the screen is brought back a few times a show, not fought over
  // with a window manager that keeps it there.
  static constexpr int kTitleBarReturns = 3;
  int m_TitleBarReturns = 0;
  QBasicTimer m_FrameWatch;
  int m_FrameWaits = 0;
  DialogAnchoring m_Anchoring;
};
