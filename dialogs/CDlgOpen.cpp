/*
 * Builds the Open dialog's controls in dialog units, anchors them to the dialog's edges and turns
 * each user action into calls on the owner (ScanActions), which does every open. The constructor
 * creates the controls and records their layout. OnInitDialog must then run to restore the tab and
 * "Auto Hide" from the profile and to fill the sample and folder trees. The File tab's rows keep
 * their paths in m_Paths, one per Row. The result rows' browse buttons are enabled only once the
 * OCT row holds a path. The Folder tab keeps the selected folder in m_FolderPath, which enables
 * its batch buttons and, when the folder holds a scan, Open.
 */
#include "dialogs/CDlgOpen.h"

#include "dialogs/ScanActions.h"
#include "platform/DialogUnits.h"
#include "platform/Dialogs.h"
#include "platform/Profile.h"
#include "platform/WaitCursor.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// Filters are kept in the "description|patterns|...||" list form, with patterns separated by ';',
// and QtFilter turns them into Qt's form when a browse dialog opens. The first entry lists every
// scan extension at once.
const char* const kScanFilter =
  "All OCT Files (*.*)|*.img;*.raw;*.fds;*.vol;*.OCT;*.dicom;*.ScanParameters.dat;*.DICOM;*.dcm;*.mhd;*.mha;*.hdr;"
  "*.nii;*.nii.gz;*.tif;*.tiff|Zeiss Files (*.img;*.raw)|*.img;*.raw|Topcon Files (*.fds)|*.fds|Heidelberg Files "
  "(*.vol)|*.vol|Optovue Files (*.OCT)|*.OCT|Bioptigen Files (*.OCT)|*.OCT|Optos Files (*.dicom)|*.dicom|Canon "
  "Files (*.ScanParameters.dat)|*.ScanParameters.dat|Vamo DICOM Files (*.DICOM)|*.DICOM|Vienna DICOM Files "
  "(*.dcm)|*.dcm|MetaImage Files (*.mhd;*.mha)|*.mhd;*.mha|Analyze Files (*.hdr)|*.hdr|NIFTI Files "
  "(*.nii;*.nii.gz)|*.nii;*.nii.gz|TIFF Files (*.tif;*.tiff)|*.tif;*.tiff||";
const char* const kXmlFilter = "XML Files (*.xml)|*.xml||";
const char* const kImageFilter =
  "All Image Files (*.*)|*.tif;*.tiff;*.bmp;*.gif;*.jpg;*.jpeg;*.png|TIFF Files (*.tif;*.tiff)|*.tif;*.tiff|BMP "
  "Files (*.bmp)|*.bmp|GIF Files (*.gif)|*.gif|JPEG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG Files (*.png)|*.png||";
const char* const kMetaImageFilter = "MetaImage Files (*.mhd)|*.mhd||";

// Indexed by the Tab values. The chosen name is what is stored under "OpenTabCurSel" and matched
// back in OnInitDialog.
const char* const kTabNames[3] = {"Sample", "File", "Folder"};
const QSize kMinimumWindow(682, 705);  // pixels, frame included

// Extensions of the scan files that make a folder openable, lower case.
const char* const kFolderScanEndings[] = {".img", ".raw", ".fds", ".vol", ".oct", ".dicom", ".scanparameters.dat",
                                          ".dcm", ".mhd", ".mha", ".hdr", ".nii.gz"};

// One File tab row. The three ids become the "controlId" properties that AnchoredDialog::Control
// looks up. The filter is used by the row's browse dialog, and the kind is handed to the owner
// when a result file is opened.
struct RowSpec {
  const char* caption;
  int groupId;
  int editId;
  int browseId;
  const char* name;  // the row's part of its controls' names
  const char* filter;
  ResultKind kind;
};

// Indexed by the Row enum, so the entries must stay in the order of its values.
const RowSpec kRows[CDlgOpen::kRowCount] = {
  {"OCT Path Name", 912, 1042, 947, "OCT", kScanFilter, ResultKind::OCT},
  {"Ref. Surf. Path Name", 914, 1045, 949, "REFSURF", kXmlFilter, ResultKind::RefSurf},
  {"Surfaces Path Name", 915, 1048, 951, "SURFACES", kXmlFilter, ResultKind::Surfaces},
  {"Proj. Path Name", 917, 1051, 953, "PROJ", kImageFilter, ResultKind::Proj},
  {"Disc Path Name", 920, 1053, 955, "DISC", kImageFilter, ResultKind::Disc},
  {"Vessel Path Name", 922, 1056, 958, "VESSEL", kMetaImageFilter, ResultKind::Vessel},
  {"SEAD Path Name", 924, 1058, 960, "SEAD", kMetaImageFilter, ResultKind::SEAD},
  {"Grid Center Path Name", 926, 1061, 962, "GRIDCENTER", kXmlFilter, ResultKind::GridCenter},
  {"Markers Path Name", 928, 1063, 964, "MARKERS", kXmlFilter, ResultKind::Markers},
  {"Splines Path Name", 930, 1066, 966, "SPLINES", kXmlFilter, ResultKind::Splines},
};

// "desc|pat;pat|...||" becomes "desc (pat pat);;...". Qt takes the patterns from the last
// parenthesised group, so each description gets its real pattern list appended.
QString QtFilter(const char* listFilter)
{
  // SkipEmptyParts drops the empty pieces left by the closing "||", so the parts alternate
  // description and patterns. For example, "XML Files (*.xml)|*.xml||" gives {"XML Files (*.xml)",
  // "*.xml"} and then "XML Files (*.xml) (*.xml)".
  const QStringList parts = QString::fromLatin1(listFilter).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList filters;
  // Stepping two at a time with i + 1 < size drops a trailing description that has no pattern
  // part.
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                 QLatin1Char(')');
  return filters.join(QStringLiteral(";;"));
}

bool IsFolderScanName(const std::string& name)
{
  // The check for "_OCT" is case-sensitive and done on the name as given; only names that pass it
  // are lower-cased for the extension test.
  if (name.find("_OCT") == std::string::npos)
    return false;
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return std::any_of(std::begin(kFolderScanEndings), std::end(kFolderScanEndings), [&lower](const char* ending) {
    const std::string tail(ending);
    // Suffix match against the lower-cased name, so "x_OCT.ScanParameters.dat" matches
    // ".scanparameters.dat".
    return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
  });
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const char* name, int id, const QRect& place)
{
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  // The id that Button() and AnchoredDialog::Control identify the button by.
  button->setProperty("controlId", id);
  button->setGeometry(place);
  return button;
}

}  // namespace

// A window of its own; as the view's child Qt deletes it with the view.
CDlgOpen::CDlgOpen(QWidget& parent, ScanActions& owner)
  : AnchoredDialog(&parent, kMinimumWindow), m_Owner(owner)
{
  setObjectName(QStringLiteral("CDlgOpen"));
  setWindowTitle(QStringLiteral("Open"));
  setModal(false);
  // The controls must exist at their laid-out places before AnchorControls records them;
  // RecordLayout takes the current positions as the reference.
  CreateControls();
  AnchorControls();
}

// The tab's area grows with the dialog, the path rows widen, and the buttons on the right
// follow the right edge; "Close" keeps to the bottom-right corner. A control added to a tab
// takes its rule here, before the layout is recorded.
void CDlgOpen::AnchorControls()
{
  Anchoring().Add(m_Tabs, AnchorRules::kStretchAcross);
  for (QWidget* area : {static_cast<QWidget*>(m_SampleTree), static_cast<QWidget*>(m_FileFrame),
                        static_cast<QWidget*>(m_FolderTree)})
    Anchoring().Add(area, AnchorRules::kStretchBoth);
  // The download's status line stays under the growing sample tree.
  Anchoring().Add(m_SampleStatus, AnchorRules::kBottomAcross);
  Anchoring().Add(m_CancelDownload, AnchorRules::kBottomRight);
  for (int row = 0; row < kRowCount; ++row) {
    Anchoring().Add(m_Groups[row], AnchorRules::kStretchAcross);
    Anchoring().Add(m_Edits[row], AnchorRules::kStretchAcross);
  }
  for (QWidget* browse : m_Browse)
    Anchoring().Add(browse, AnchorRules::kRight);
  for (QWidget* button : {m_ImportButton, m_AutoHideButton, m_OpenButton, m_RefreshButton, m_ExecutablesButton,
                          m_ThicknessButton})
    Anchoring().Add(button, AnchorRules::kRight);
  Anchoring().Add(m_CloseButton, AnchorRules::kBottomRight);
  RecordLayout();
}

void CDlgOpen::CreateControls()
{
  const DialogUnits du;
  // The dialog is sized before any control is placed, so the recorded layout matches the size the
  // rules were written for.
  resize(du.X(505), du.Y(345));
  m_Tabs = new QTabBar(this);
  m_Tabs->setObjectName(QStringLiteral("IDC_TAB_OPEN"));
  m_Tabs->setProperty("controlId", 902);
  m_Tabs->setGeometry(du.Rect(7, 7, 437, 12));
  m_Tabs->setExpanding(false);
  // Each tab's data holds its Tab value, so a shown index is mapped back to a Tab in
  // OnSelChangeTab and OnInitDialog.
  for (const int tab : {kSampleTab, kFileTab, kFolderTab})
    m_Tabs->setTabData(m_Tabs->addTab(QString::fromLatin1(kTabNames[tab])), tab);
  connect(m_Tabs, &QTabBar::currentChanged, this, &CDlgOpen::OnSelChangeTab);

  m_FileFrame = new QGroupBox(this);
  m_FileFrame->setObjectName(QStringLiteral("IDC_STATIC_FILE"));
  m_FileFrame->setProperty("controlId", 910);
  m_FileFrame->setGeometry(du.Rect(7, 15, 436, 323));
  // Created after the frame group box, so the rows are stacked above it as later siblings.
  for (int row = 0; row < kRowCount; ++row)
    CreatePathRow(Row(row));
  CreateSampleControls();

  m_FolderTree = new QTreeView(this);
  m_FolderTree->setObjectName(QStringLiteral("IDC_TREE_FOLDER"));
  m_FolderTree->setProperty("controlId", 901);
  m_FolderTree->setGeometry(du.Rect(7, 19, 436, 319));
  m_FolderTree->setHeaderHidden(true);
  // The tree's model calls back with the new current index whenever the selection moves.
  m_Folders = new ShownFolderTree(*m_FolderTree, [this](const QModelIndex& current) { OnSelChangedFolderTree(current); });

  m_AutoHideButton = MakeButton(this, QStringLiteral("Auto Hide"), "IDC_CHECK_AUTOHIDE", kAutoHide,
                                du.Rect(448, 7, 50, 14));
  m_AutoHideButton->setCheckable(true);
  connect(m_AutoHideButton, &QAbstractButton::clicked, this, &CDlgOpen::OnAutoHide);
  auto* open = MakeButton(this, QStringLiteral("Open"), "IDOK", kOpen, du.Rect(448, 25, 50, 28));
  // As the default button, Open is triggered by Enter.
  open->setDefault(true);
  m_OpenButton = open;
  connect(m_OpenButton, &QAbstractButton::clicked, this, &CDlgOpen::accept);
  m_RefreshButton = MakeButton(this, QStringLiteral("Refresh"), "IDC_BUTTON_REFRESH", kRefresh,
                               du.Rect(448, 57, 50, 28));
  connect(m_RefreshButton, &QAbstractButton::clicked, this, &CDlgOpen::OnRefresh);
  m_CloseButton = MakeButton(this, QStringLiteral("Close"), "IDCANCEL", kClose, du.Rect(448, 310, 50, 28));
  connect(m_CloseButton, &QAbstractButton::clicked, this, &CDlgOpen::reject);
  CreateFolderToolButtons();
}

void CDlgOpen::CreatePathRow(Row row)
{
  const DialogUnits du;
  const RowSpec& spec = kRows[row];
  // The OCT row sits at 24 dialog units, and the others start at 54 with 30 between them. For
  // example, kSurfaces (2) is at 84 and kSplines (9) at 294.
  const int top = row == kOCT ? 24 : 54 + 30 * (row - 1);
  const QString name = QString::fromLatin1(spec.name);
  m_Groups[row] = new QGroupBox(QString::fromLatin1(spec.caption), this);
  m_Groups[row]->setObjectName(QStringLiteral("IDC_STATIC_") + name);
  m_Groups[row]->setProperty("controlId", spec.groupId);
  m_Groups[row]->setGeometry(du.Rect(12, top, 426, 27));
  m_Edits[row] = new QLineEdit(this);
  m_Edits[row]->setObjectName(QStringLiteral("IDC_EDIT_") + name);
  m_Edits[row]->setProperty("controlId", spec.editId);
  m_Edits[row]->setReadOnly(true);
  // The OCT row's edit is 14 units narrower and its browse button sits 14 units further left,
  // which leaves room for the import button at x 418 and y 34, i.e. top + 10.
  m_Edits[row]->setGeometry(du.Rect(18, top + 10, row == kOCT ? 386 : 400, 12));
  m_Browse[row] = MakeButton(this, QStringLiteral("..."), ("IDC_BUTTON_" + name).toLatin1().constData(),
                             spec.browseId, du.Rect(row == kOCT ? 404 : 418, top + 10, 14, 12));
  // The row is captured by value, so each button opens its own row's browse.
  connect(m_Browse[row], &QAbstractButton::clicked, this, [this, row] { OnBrowse(row); });
}

void CDlgOpen::CreateFolderToolButtons()
{
  const DialogUnits du;
  m_ImportButton = MakeButton(this, QStringLiteral("\\"), "IDC_BUTTON_OCT_SEQUENCE", kImportSequence,
                              du.Rect(418, 34, 14, 12));
  m_ImportButton->setToolTip(QStringLiteral("Import Image Stack"));
  connect(m_ImportButton, &QAbstractButton::clicked, this, &CDlgOpen::ImportImageSequence);
  m_ExecutablesButton = MakeButton(this, QStringLiteral("Executables"), "IDC_BUTTON_EXECUTABLES", kExecutables,
                                   du.Rect(448, 89, 50, 28));
  connect(m_ExecutablesButton, &QAbstractButton::clicked, this, &CDlgOpen::OnExecutables);
  m_ThicknessButton = MakeButton(this, QStringLiteral("Thickness\nAnalysis"), "IDC_BUTTON_THICKNESS_ANALYSIS",
                                 kThicknessAnalysis, du.Rect(448, 121, 50, 28));
  connect(m_ThicknessButton, &QAbstractButton::clicked, this, &CDlgOpen::OnThicknessAnalysis);
}

QAbstractButton* CDlgOpen::Button(int id) const
{
  switch (id) {
  case kOpen: return m_OpenButton;
  case kClose: return m_CloseButton;
  case kRefresh: return m_RefreshButton;
  case kAutoHide: return m_AutoHideButton;
  case kExecutables: return m_ExecutablesButton;
  case kThicknessAnalysis: return m_ThicknessButton;
  case kImportSequence: return m_ImportButton;
  default: return nullptr;
  }
}

void CDlgOpen::OnInitDialog()
{
  const platform::WaitCursor busy;
  // Any stored text that matches no tab name leaves the Sample tab chosen.
  const QString stored = platform::Profile::GetProfileString(QStringLiteral("OpenTabCurSel"), QStringLiteral("Sample"));
  m_TabIndex = kSampleTab;
  for (int tab = kSampleTab; tab <= kFolderTab; ++tab)
    if (stored == QLatin1String(kTabNames[tab]))
      m_TabIndex = tab;
  {
    // Blocking the tab bar's signals keeps OnSelChangeTab from running, and so from writing the
    // profile back, while the stored tab is restored.
    const QSignalBlocker quiet(m_Tabs);
    for (int shown = 0; shown < m_Tabs->count(); ++shown)
      if (m_Tabs->tabData(shown).toInt() == m_TabIndex)
        m_Tabs->setCurrentIndex(shown);
  }
  ShowTabControls();
  UpdateOpenButtons();
  BuildSampleTree();
  m_Folders->Reread(m_FolderPath);
  // Any non-zero stored value reads as 1, so m_AutoHide is only ever 0 or 1.
  m_AutoHide = platform::Profile::GetProfileInt(QStringLiteral("DlgOpenAutoHide"), 1) != 0 ? 1 : 0;
  m_AutoHideButton->setChecked(m_AutoHide == 1);
  ShowPaths();
}

void CDlgOpen::OnSelChangeTab(int tab)
{
  m_TabIndex = m_Tabs->tabData(tab).toInt();
  ShowTabControls();
  UpdateOpenButtons();
  platform::Profile::WriteProfileString(QStringLiteral("OpenTabCurSel"), QString::fromLatin1(kTabNames[m_TabIndex]));
}

void CDlgOpen::OnSelChangedFolderTree(const QModelIndex& current)
{
  // An invalid index, meaning the selection was cleared, empties the folder path; that disables
  // the Executables and Thickness Analysis buttons.
  m_FolderPath = current.isValid() ? m_Folders->Model()->filePath(current).toStdString() : std::string();
  UpdateOpenButtons();
}

void CDlgOpen::OnRefresh()
{
  const platform::WaitCursor busy;
  if (m_TabIndex == kSampleTab) {
    BuildSampleTree();
  } else if (m_TabIndex == kFileTab) {
    // Clears only the shown rows; nothing the owner has open is closed.
    for (std::string& path : m_Paths)
      path.clear();
    ShowPaths();
  } else if (m_TabIndex == kFolderTab) {
    m_FolderPath.clear();
    m_Folders->Reread(std::string());
  }
  UpdateOpenButtons();
}

void CDlgOpen::OnAutoHide()
{
  m_AutoHide = m_AutoHideButton->isChecked() ? 1 : 0;
  platform::Profile::WriteProfileInt(QStringLiteral("DlgOpenAutoHide"), m_AutoHide);
}

void CDlgOpen::OnBrowse(Row row)
{
  platform::DialogRequest request;
  request.kind = platform::DialogKind::OpenFile;
  request.filter = QtFilter(kRows[row].filter).toStdString();
  // Beside the row's file while the rows describe the shown scan; otherwise beside the shown
  // scan, whichever road opened it (this tab, the Folder tab, the command line).
  const bool rowsShowTheScan = !m_Paths[kOCT].empty() && m_Paths[kOCT] == m_Owner.GetScanPath();
  request.folder = rowsShowTheScan && !m_Paths[row].empty()
                       ? std::filesystem::path(m_Paths[row]).parent_path().string()
                       : m_Owner.GetScanFolder();
  const platform::DialogAnswer answer = platform::GetOpenFileName(nullptr, request);
  if (!answer.accepted)
    return;
  const platform::WaitCursor busy;
  // A path is kept only once it is open, so the rows always name what the view shows and
  // the result rows are offered only for an open scan.
  if (row == kOCT) {
    if (!OpenScan(answer.path))
      return;
    // A newly opened scan invalidates every result row, so all rows are emptied before the OCT
    // path is set.
    m_Paths.fill(std::string());
  } else if (!OpenResultFile(row, answer.path)) {
    return;
  }
  m_Paths[row] = answer.path;
  ShowPaths();
  UpdateOpenButtons();
}

bool CDlgOpen::OpenScan(const std::string& path)
{
  return m_Owner.OpenOCTFile(path) && ShowOpenedScan();
}

bool CDlgOpen::OpenFolder(const std::string& path)
{
  return m_Owner.ScanFolder(path) && ShowOpenedScan();
}

bool CDlgOpen::ShowOpenedScan()
{
  // The dialog is brought back in front whether or not the owner managed to show the scan.
  const bool shown = m_Owner.RefreshAll();
  KeepInFront();
  return shown;
}

// A main window not shown ready for the 3-D pane is made anew for it with the first scan
// shown, and comes to the front: a dialog that stays open after an open is put back in front.
void CDlgOpen::KeepInFront()
{
  if (!isVisible())
    return;
  raise();
  activateWindow();
}

bool CDlgOpen::OpenResultFile(Row kind, const std::string& path)
{
  const RowSpec& spec = kRows[kind];
  // The OCT row goes through the scan path, which does not call ApplyChosenFile.
  if (kind == kOCT)
    return OpenScan(path);
  if (!m_Owner.OpenResultFile(spec.kind, path))
    return false;
  // Called only after the owner accepted the file; on failure nothing is applied and the row keeps
  // its old path.
  m_Owner.ApplyChosenFile(spec.kind);
  if (kind == kGridCenter)
    RecomputeThicknessSectors();
  KeepInFront();
  return true;
}

// The sector statistics of a shown thickness map follow the new grid centre: the thickness
// display is turned on again, which recomputes the map around it.
void CDlgOpen::RecomputeThicknessSectors()
{
  const LSettings& settings = m_Owner.Settings();
  // Only when surfaces exist, thickness is shown and a grid mode is set. Switching off and
  // toggling back on recomputes the map around the new centre.
  if (m_Owner.GetSurfacesCount() > 0 && settings.ShowThickness && settings.GridMode != 0) {
    m_Owner.SetShowThickness(false);
    m_Owner.ToggleShowThickness();
  }
}

void CDlgOpen::accept()
{
  const platform::WaitCursor busy;
  bool opened = false;
  if (m_TabIndex == kSampleTab)
    opened = OpenSample();
  else if (m_TabIndex == kFileTab)
    opened = OpenScan(m_Paths[kOCT]);
  else if (m_TabIndex == kFolderTab)
    opened = OpenFolder(m_FolderPath);
  // The dialog hides only after a successful open, and only with "Auto Hide" on.
  if (opened && m_AutoHide == 1) {
    setFocus();
    hide();
  }
}

void CDlgOpen::reject()
{
  hide();
}

void CDlgOpen::UpdateOpenButtons()
{
  const bool scanChosen = !m_Paths[kOCT].empty();
  // Rows from kRefSurf onward need a chosen scan, since results belong to an open one.
  for (int row = kRefSurf; row < kRowCount; ++row)
    m_Browse[row]->setEnabled(scanChosen);
  m_Browse[kOCT]->setEnabled(true);
  m_ImportButton->setEnabled(true);
  m_ExecutablesButton->setEnabled(!m_FolderPath.empty());
  m_ThicknessButton->setEnabled(!m_FolderPath.empty());
  if (m_TabIndex == kSampleTab)
    m_OpenButton->setEnabled(m_SampleDepth == 3);
  else if (m_TabIndex == kFileTab)
    m_OpenButton->setEnabled(false);
  else if (m_TabIndex == kFolderTab)
    m_OpenButton->setEnabled(FolderHoldsScan());
}

void CDlgOpen::ShowTabControls()
{
  const bool file = m_TabIndex == kFileTab;
  m_FileFrame->setVisible(file);
  for (int row = 0; row < kRowCount; ++row) {
    m_Groups[row]->setVisible(file);
    m_Edits[row]->setVisible(file);
    m_Browse[row]->setVisible(file);
  }
  m_ImportButton->setVisible(file);
  m_FolderTree->setVisible(m_TabIndex == kFolderTab);
  m_SampleTree->setVisible(m_TabIndex == kSampleTab);
  m_SampleStatus->setVisible(m_TabIndex == kSampleTab);
  m_ExecutablesButton->setVisible(m_TabIndex == kFolderTab);
  m_ThicknessButton->setVisible(m_TabIndex == kFolderTab);
  // "Auto Hide" cannot be changed on the File tab; its value is kept, not reset.
  m_AutoHideButton->setEnabled(!file);
}

void CDlgOpen::ShowPaths()
{
  for (int row = 0; row < kRowCount; ++row)
    m_Edits[row]->setText(QString::fromStdString(m_Paths[row]));
}

// Only the folder's own files count, not those of its subfolders.
bool CDlgOpen::FolderHoldsScan() const
{
  if (m_FolderPath.empty())
    return false;
  std::error_code error;
  // Any error, either when opening the folder or when advancing, ends the listing silently; an
  // unreadable folder therefore counts as holding no scan.
  for (std::filesystem::directory_iterator it(m_FolderPath, error), end; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    // If an entry's kind cannot be read, is_directory returns false, so the entry is judged by its
    // name alone.
    if (!it->is_directory(kindError) && IsFolderScanName(it->path().filename().string()))
      return true;
  }
  return false;
}
