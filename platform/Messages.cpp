#include "platform/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

DetailedMessageHandler& Hook()
{
  static DetailedMessageHandler hook;
  return hook;
}

QMessageBox::StandardButtons ButtonsOf(unsigned type)
{
  switch (type) {
    case kMbOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case kMbYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case kMbYesNo: return QMessageBox::Yes | QMessageBox::No;
    case kMbSaveDiscardCancel: return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    case kMbOverwriteCancel: return QMessageBox::Cancel;  // Overwrite is added by its own text
    default: return QMessageBox::Ok;
  }
}

int AnswerOf(QMessageBox::StandardButton pressed)
{
  switch (pressed) {
    case QMessageBox::Cancel: return kIdCancel;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    case QMessageBox::Save: return kIdSave;
    case QMessageBox::Discard: return kIdDiscard;
    default: return kIdOk;
  }
}

int ShowBox(const std::string& text, unsigned type, const std::string& detail)
{
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Strataview"), QString::fromStdString(text), ButtonsOf(type),
                  QApplication::activeWindow());
  // What failed and why, below the text; selectable, so that it can be quoted in a report.
  if (!detail.empty()) {
    box.setInformativeText(QString::fromStdString(detail));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Wide enough that a path is not broken at every "/".
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
      label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 60);
  }
  if (type == kMbSaveDiscardCancel)
    box.setDefaultButton(QMessageBox::Save);
  QPushButton* overwrite = nullptr;
  if (type == kMbOverwriteCancel) {
    overwrite = box.addButton(QStringLiteral("Overwrite"), QMessageBox::AcceptRole);
    // Writing over someone else's change is never what Enter alone does.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  }
  box.exec();
  if (overwrite && box.clickedButton() == overwrite)
    return kIdOverwrite;
  // A box closed without a button (its close box, Escape) answers as its escape button does.
  return AnswerOf(box.standardButton(box.clickedButton()));
}

}  // namespace

int ShowMessage(const std::string& text, unsigned type, const std::string& detail)
{
  if (Hook())
    return Hook()(text, detail, type);
  return ShowBox(text, type, detail);
}

ScopedMessageHook::ScopedMessageHook(MessageHandler handler)
    : ScopedMessageHook(DetailedMessageHandler(
          [handler = std::move(handler)](const std::string& text, const std::string&, unsigned type) {
            return handler(text, type);
          }))
{
}

ScopedMessageHook::ScopedMessageHook(DetailedMessageHandler handler) : m_Previous(std::move(Hook()))
{
  Hook() = std::move(handler);
}

ScopedMessageHook::~ScopedMessageHook()
{
  Hook() = std::move(m_Previous);
}

}  // namespace platform
