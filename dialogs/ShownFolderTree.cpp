#include "dialogs/ShownFolderTree.h"

#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QTreeView>

#include <memory>
#include <utility>

ShownFolderTree::ShownFolderTree(QTreeView& view, CurrentChanged currentChanged)
  : QObject(&view), m_View(view), m_CurrentChanged(std::move(currentChanged))
{
  m_View.installEventFilter(this);
  Reread(std::string());
}

void ShownFolderTree::Reread(const std::string& folder)
{
  auto* model = new QFileSystemModel(this);
  model->setOption(QFileSystemModel::DontWatchForChanges, !m_Watching);
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model->setRootPath(QStringLiteral("/"));
  // The old model goes once the view has let go of it (its selection model goes with it).
  const std::unique_ptr<QFileSystemModel> old(std::exchange(m_Model, model));
  m_View.setModel(model);
  for (int column = 1; column < model->columnCount(); ++column)
    m_View.hideColumn(column);
  connect(m_View.selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { m_CurrentChanged(current); });
  m_View.expand(model->index(QStringLiteral("/")));
  const QModelIndex current = folder.empty() ? QModelIndex() : model->index(QString::fromStdString(folder));
  if (current.isValid())
    m_View.setCurrentIndex(current);
  m_View.scrollTo(current.isValid() ? current : model->index(QDir::homePath()));
}

bool ShownFolderTree::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == &m_View && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
    Watch(event->type() == QEvent::Show);
  return QObject::eventFilter(watched, event);
}

void ShownFolderTree::Watch(bool watch)
{
  if (watch == m_Watching)
    return;
  m_Watching = watch;
  if (!watch) {
    m_Model->setOption(QFileSystemModel::DontWatchForChanges, true);  // lets go of every watch
    return;
  }
  // What changed while nothing was watched is read anew; from now on each listed folder is
  // watched.
  const QModelIndex current = m_View.currentIndex();
  Reread(current.isValid() ? m_Model->filePath(current).toStdString() : std::string());
}
