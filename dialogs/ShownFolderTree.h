#pragma once
// The open dialog's folder tree: the file system from "/" down, in a tree view. The model is
// told of changes on disk only while the view is on screen; a hidden tree (the dialog closed,
// another tab chosen) watches no folder, so that an idle program does no work when files
// change elsewhere. When it is shown again, it lists the file system afresh.
#include <QObject>

#include <functional>
#include <string>

class QFileSystemModel;
class QModelIndex;
class QTreeView;

class ShownFolderTree : public QObject {
public:
  using CurrentChanged = std::function<void(const QModelIndex& current)>;
  // `currentChanged` is told of each change of the view's current folder.
  ShownFolderTree(QTreeView& view, CurrentChanged currentChanged);

  QFileSystemModel* Model() const { return m_Model; }
  bool Watching() const { return m_Watching; }
  // Lists the file system afresh from "/", the home folder's branch opened, and makes
  // `folder` the current one ("" for none).
  void Reread(const std::string& folder);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Watch(bool watch);

  QTreeView& m_View;
  CurrentChanged m_CurrentChanged;
  QFileSystemModel* m_Model = nullptr;  // a child of this object; replaced by each Reread
  bool m_Watching = false;
};
