// The message boxes as the user sees them: the real QMessageBox of every button set, its
// buttons, the default one and what pressing each returns. The box is found and answered from
// a timer while it runs its own event loop.
#include "platform/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Pressed {
  std::vector<std::string> buttons;  // as labelled on screen, in the box's order
  std::string defaultButton;
  std::string text;
  std::string detail;
};

std::string Label(const QAbstractButton* button)
{
  return button->text().remove(QLatin1Char('&')).toStdString();
}

QMessageBox* ShownBox()
{
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
      return box;
  return nullptr;
}

// Shows a real box of the type and presses the button labelled `press` once it is on screen;
// `answer` receives what ShowMessage returned.
Pressed ShowAndPress(unsigned type, const std::string& press, int& answer, const std::string& detail = {})
{
  Pressed seen;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QMessageBox* box = ShownBox();
    if (box == nullptr)
      return;
    poll.stop();
    seen.text = box->text().toStdString();
    seen.detail = box->informativeText().toStdString();
    QAbstractButton* target = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      seen.buttons.push_back(Label(button));
      if (Label(button) == press)
        target = button;
    }
    if (box->defaultButton() != nullptr)
      seen.defaultButton = Label(box->defaultButton());
    if (target != nullptr)
      target->click();
    else
      QTest::keyClick(box, Qt::Key_Escape);
  });
  poll.start();
  answer = platform::ShowMessage("Question?", type, detail);
  return seen;
}

std::vector<std::string> Sorted(std::vector<std::string> labels)
{
  std::sort(labels.begin(), labels.end());
  return labels;
}

TEST(MessageBox, EachButtonSetShowsExactlyItsButtonsAndEachReturnsItsAnswer)
{
  // Without a hook, ShowMessage shows the real box.
  const platform::ScopedMessageHook realBoxes{platform::DetailedMessageHandler()};
  const struct {
    unsigned type;
    std::vector<std::string> buttons;  // sorted
    std::string defaultButton;         // "" where the style picks one
    std::vector<std::pair<std::string, int>> answers;
  } cases[] = {
    {platform::kMbOk, {"OK"}, "", {{"OK", platform::kIdOk}}},
    {platform::kMbOkCancel, {"Cancel", "OK"}, "", {{"OK", platform::kIdOk}, {"Cancel", platform::kIdCancel}}},
    {platform::kMbYesNoCancel,
     {"Cancel", "No", "Yes"},
     "",
     {{"Yes", platform::kIdYes}, {"No", platform::kIdNo}, {"Cancel", platform::kIdCancel}}},
    {platform::kMbYesNo, {"No", "Yes"}, "", {{"Yes", platform::kIdYes}, {"No", platform::kIdNo}}},
    {platform::kMbSaveDiscardCancel,
     {"Cancel", "Discard", "Save"},
     "Save",
     {{"Save", platform::kIdSave}, {"Discard", platform::kIdDiscard}, {"Cancel", platform::kIdCancel}}},
    {platform::kMbOverwriteCancel,
     {"Cancel", "Overwrite"},
     "Cancel",
     {{"Overwrite", platform::kIdOverwrite}, {"Cancel", platform::kIdCancel}}},
  };
  for (const auto& c : cases) {
    for (const auto& [press, expected] : c.answers) {
      SCOPED_TRACE(std::to_string(c.type) + " " + press);
      int answer = -1;
      const Pressed seen = ShowAndPress(c.type, press, answer);
      EXPECT_EQ(Sorted(seen.buttons), c.buttons);
      if (!c.defaultButton.empty())
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
      EXPECT_EQ(answer, expected);
    }
  }
}

TEST(MessageBox, ClosingTheChangedOnDiskQuestionWithoutAButtonWritesNothing)
{
  const platform::ScopedMessageHook realBoxes{platform::DetailedMessageHandler()};
  int answer = -1;
  const Pressed seen = ShowAndPress(platform::kMbOverwriteCancel, "", answer, "/data/p1_Surfaces.xml");
  EXPECT_EQ(answer, platform::kIdCancel) << "Escape or the close box cancel";
  EXPECT_EQ(seen.text, "Question?");
  EXPECT_EQ(seen.detail, "/data/p1_Surfaces.xml");
}

}  // namespace
