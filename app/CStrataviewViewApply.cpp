// Handing what the workspace shows to the panes: the displayed volume, flattened on a
// reference surface or not, and each kind's displayed copy moved by the same shift.
#include "app/CDlgData.h"
#include "app/CDlgMenu.h"
#include "app/CStrataviewView.h"
#include "app/LButton.h"
#include "data/SurfaceTable.h"
#include "model/ScanFolderScan.h"
#include "panes/CChildWnd.h"
#include "panes/L3D.h"
#include "panes/LOCTImage.h"
#include "panes/LProjImage.h"
#include "platform/ColorRefQt.h"
#include "platform/Profile.h"
#include "platform/WaitCursor.h"

#include <QComboBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <new>

namespace {

// Hands the workspace's displayed scan and result objects to the three slice panes, the projection
// pane and the 3-D pane, and fills the data and menu panels to match. RefreshAll and
// RebuildDisplay run a full rebuild: the panes reserve their canvases inside the workspace's
// flattening, and then HandDisplayToPanes gives them the volume first and every shown kind after
// it. Each Apply method goes through the workspace for one kind and does nothing until
// PanesCreated holds. The Select methods read a file combo box and then show the chosen file.
// Combo boxes and scroll bars are set under signal blockers so that filling them does not call
// back into the view.
constexpr int kOrientationOfSlice[kSlicePaneCount] = {OrientationXY, OrientationZY, OrientationXZ};

const char* const kShowScanTask = "show the scan";

// The plane of a projection or disc image: 8-bit images give their plane, colour images
// their red one (or all three), other depths give nothing.
bool IsGreyImage(const LImage2D& image)
{
  // A grey image needs exactly 8 bits per pixel and a plane behind them.
  return image.GetBitsPerPixel() == 8 && image.GetPlane8();
}
bool IsColourImage(const LImage2D& image)
{
  const int bits = image.GetBitsPerPixel();
  // A colour image needs 24 or 32 bits per pixel and all three planes; with any plane missing it
  // counts as neither grey nor colour.
  return (bits == 24 || bits == 32) && image.GetRedPlane() && image.GetGreenPlane() && image.GetBluePlane();
}

int* PointsOf(LSurfaces& surfaces)
{
  // Point3i is three int32 in a row: the panes read the grid as int triples.
  static_assert(sizeof(Point3i) == 3 * sizeof(int32_t), "points are int triples");
  // An empty grid gives nullptr instead of the address of a first point that does not exist.
  return surfaces.points.empty() ? nullptr : &surfaces.points.front().x;
}

}  // namespace

// The panes exist from the first shown scan on; before it a kind has nothing to go to (its
// selection is applied by the refresh that shows the scan).
bool CStrataviewView::PanesCreated() const
{
  // Only the first slice pane is checked; the slice panes are taken to be created together.
  return m_ProjPane && m_3DPane && m_SlicePanes[0];
}

bool CStrataviewView::RefreshAll()
{
  // The rebuild runs only once the user has let any unsaved edits of the editable kinds go;
  // refusing leaves the display as it is and returns false.
  return MayDropEdits(EditableKinds()) && RebuildDisplay();
}

bool CStrataviewView::RebuildDisplay()
{
  // Without a loaded scan there is nothing to show, and nothing is reopened either.
  if (!m_Workspace.GetReadVolume().loaded)
    return false;
  const platform::WaitCursor busy;
  // Set only when Flatten returns true; the catch uses it to tell a failure before the takeover
  // from one during the handover.
  bool takenOver = false;
  try {
    CreatePanes();
    // ReservePanes runs inside Flatten, so the workspace takes the flattened result only if every
    // pane could reserve its memory first.
    takenOver = m_Workspace.Flatten([this] { return ReservePanes(); });
    if (takenOver) {
      HandDisplayToPanes();
      return true;
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out while the panes were being handed the new scan: they may hold half of it, so
    // they are emptied and the old scan is not reopened.
    if (takenOver) {
      EmptyPanesForMemory();
      return false;
    }
    // Memory ran out before the takeover: the message names the task, and the code below reopens
    // the replaced scan.
    ShowMemoryMessage(kShowScanTask);
  }
  // The panes still show what they showed; the scan an open replaced is open with it again.
  ReopenReplacedScan();
  return false;
}

bool CStrataviewView::ReservePanes()
{
  const LOCTVolume& read = m_Workspace.GetReadVolume();
  const int size[3] = {read.sizeX, read.sizeY, read.sizeZ};
  // Canvas sizes per slice pane, using the same order as ApplyOCT: XY is sizeX by sizeY, ZY is
  // sizeZ by sizeY, XZ is sizeX by sizeZ. For a 512×496×128 scan ZY is 128×496.
  const int paneSize[kSlicePaneCount][2] = {{read.sizeX, read.sizeY}, {read.sizeZ, read.sizeY}, {read.sizeX, read.sizeZ}};
  for (int slice = 0; slice < kSlicePaneCount; ++slice)
    if (!m_SlicePanes[slice]->ReserveCanvas(paneSize[slice][0], paneSize[slice][1]))
      return false;
  // The projection pane looks down the Y axis, so its canvas is sizeX by sizeZ; the first pane
  // that fails stops the rest from reserving.
  return m_ProjPane->ReserveCanvas(read.sizeX, read.sizeZ) && m_3DPane->ReservePlanes(size);
}

void CStrataviewView::HandDisplayToPanes()
{
  {
    // The layout and the toggles handed over again store their settings: the profile is
    // written once, not once for each.
    const platform::Profile::WriteBatch storeOnce;
    // Nearly every step below asks for the 2-D pictures again; they are drawn once, at the end.
    const RedrawHold drawOnce{m_SlicePanes[0].get(), m_SlicePanes[1].get(), m_SlicePanes[2].get(),
                              m_ProjPane.get()};
    // Flattening made every kind's displayed object along with the scan: the panes take them.
    ApplyOCT();
    // The reference surface is always handed over, so that with none chosen the panes hide what
    // they showed before.
    HandRefSurfToPanes(m_Workspace.ShowsChosenFile(ResultKind::RefSurf));
    if (m_Workspace.ShowsChosenFile(ResultKind::Surfaces))
      HandSurfacesToPanes();
    ApplyProj(m_Workspace.Slots().proj.selected);
    ApplyDisc(m_Workspace.Slots().disc.selected);
    // Vessel and SEAD take the same path and differ only in the kind.
    for (const ResultKind kind : {ResultKind::Vessel, ResultKind::SEAD})
      if (m_Workspace.ShowsLabels(kind))
        HandLabelsToPanes(kind);
    HandMarkersToPanes();
    HandSplinesToPanes();
    // The new panes start from their own defaults: hand them the stored mouse mode and display
    // toggles again, so that the controls show what the panes do from the first frame.
    SelectMouseMode(m_Workspace.Settings().Mouse);
    ReapplyDisplayToggles();
  }
  // Runs after both guards are gone, so every pending redraw and profile write has happened; any
  // playback or Save All that was still walking slices of the old scan ends here.
  StopSliceMotion();
}

void CStrataviewView::EmptyPanesForMemory()
{
  // Each pane is checked because the memory may have run out before every pane was created.
  for (auto& pane : m_SlicePanes)
    if (pane)
      pane->ForgetScan();
  if (m_ProjPane)
    m_ProjPane->ForgetScan();
  if (m_3DPane)
    m_3DPane->ForgetVolume();
  // Telling takes memory too; when even that cannot be had the panes stay empty all the same.
  try {
    // Repainting the hosts shows the emptied panes; a bad_alloc during the repaint is swallowed so
    // the message below still appears.
    for (CChildWnd* host : m_PaneHosts)
      host->update();
  } catch (const std::bad_alloc&) {
  }
  // No task is named because the scan was already taken over.
  ShowMemoryMessage(nullptr);
}

void CStrataviewView::ApplyOCT()
{
  // The workspace readies the displayed volume first; sizes, spacing and laterality below come
  // from the read volume, and voxels come from the displayed one.
  m_Workspace.ApplyOCT();
  const LOCTVolume& read = m_Workspace.GetReadVolume();
  const LOCTVolume& displayed = m_Workspace.GetDisplayedVolume();
  const int size[3] = {read.sizeX, read.sizeY, read.sizeZ};
  const float spacing[3] = {read.spacingX, read.spacingY, read.spacingZ};
  // Each pane is given the same position array, so all panes work from the workspace's single
  // current voxel.
  int* position = m_Workspace.Position();
  LSettings& settings = m_Workspace.Settings();
  const int paneSize[kSlicePaneCount][2] = {{read.sizeX, read.sizeY}, {read.sizeZ, read.sizeY}, {read.sizeX, read.sizeZ}};
  // The slice count each scroll bar spans is the size along the axis its pane moves through: XY
  // moves along z, ZY along x, XZ along y.
  const int range[kSlicePaneCount] = {read.sizeZ, read.sizeX, read.sizeY};
  // The starting values use the same axis order as range: z for XY, x for ZY, y for XZ.
  const int value[kSlicePaneCount] = {position[2], position[0], position[1]};
  const std::string caption = scanfolder::FileName(m_Workspace.GetScanPath());
  for (int slice = 0; slice < kSlicePaneCount; ++slice) {
    LOCTImage& pane = *m_SlicePanes[slice];
    pane.CreatePane(paneSize[slice][0], paneSize[slice][1], DibColors24Bit, m_PaneHosts[slice]);
    pane.SetVolume(size, displayed.Voxels(), spacing, read.bytesPerVoxel);
    pane.SetOrientation(kOrientationOfSlice[slice]);
    pane.SetPosition(position);
    pane.SetGridCenter(m_Workspace.Slots().gridCenter.gridCenter);
    // The addresses of the settings' window centre and width are passed, not copies of their
    // values.
    pane.SetWindowLevel(&settings.WindowCenter, &settings.WindowWidth);
    pane.SetCaption(caption);
    pane.SetLaterality(read.laterality);
    QScrollBar* bar = m_ScrollBars[slice];
    // Without the blocker, setValue would fire valueChanged, which writes the coordinate and
    // renders a slice while the other panes are still being set up.
    const QSignalBlocker block(bar);
    // Range ends at the last slice index, and never below zero: a size of 0 gives range 0 to 0.
    bar->setRange(0, std::max(range[slice] - 1, 0));
    bar->setValue(value[slice]);
    bar->setEnabled(true);
  }
  m_ProjPane->CreatePane(read.sizeX, read.sizeZ, DibColors24Bit, m_PaneHosts[PaneProj]);
  m_ProjPane->SetVolume(size, displayed.Voxels(), spacing, read.bytesPerVoxel);
  m_ProjPane->SetPosition(position);
  m_ProjPane->SetGridCenter(m_Workspace.Slots().gridCenter.gridCenter);
  HandGridToProjPane();
  m_3DPane->CreatePane(m_PaneHosts[Pane3D]->width(), m_PaneHosts[Pane3D]->height(), m_PaneHosts[Pane3D]);
  m_3DPane->SetVolume(size, displayed.Voxels(), spacing, read.bytesPerVoxel);
  m_3DPane->SetPosition(position);
  m_3DPane->SetGridCenter(m_Workspace.Slots().gridCenter.gridCenter);
  m_3DPane->SetWindowLevel(&settings.WindowCenter, &settings.WindowWidth);
  m_3DPane->SetLaterality(read.laterality);

  // With volume and position in place, the stored settings are pushed, and then every pane draws
  // once.
  PushSettingsToPanes();
  ForEachSlicePane([](LOCTImage& pane) { pane.Render(); });
  m_ProjPane->ShowGuideLines(settings.ShowGuideLines);
  m_ProjPane->ShowOverlay(settings.ShowOverlay);
  m_ProjPane->Compose();
  m_3DPane->UpdateProjection();
  RunLayout(settings.Layout);

  m_DisplayedLaterality = read.laterality;
  // Combo items run OD, OS, then one item for any other laterality: OD is 0, OS is 1, anything
  // else is 2.
  const int lateralityItem = read.laterality == LateralityOD ? 0 : (read.laterality == LateralityOS ? 1 : 2);
  QComboBox* laterality = m_DataPanel->Combo(CDlgData::kLaterality);
  const QSignalBlocker block(laterality);
  laterality->setCurrentIndex(lateralityItem);
}

void CStrataviewView::ApplyRefSurf(int selection)
{
  // Before the panes exist only the workspace is left unchanged; the full rebuild applies the
  // selection later.
  if (PanesCreated())
    HandRefSurfToPanes(m_Workspace.ApplyRefSurf(selection));
}

// Without a shown reference surface ("None") the panes hide theirs.
void CStrataviewView::HandRefSurfToPanes(bool shown)
{
  if (!shown) {
    // Only visibility is switched off; no surface is handed over in this case.
    ForEachSlicePane([](LOCTImage& pane) { pane.ShowRefSurface(false); });
    m_3DPane->ShowRefSurface(false);
    return;
  }
  LRefSurfSlot& slot = m_Workspace.Slots().refSurf;
  // A shown surface is still drawn only when the ShowRefSurf toggle is on.
  const bool show = m_Workspace.Settings().ShowRefSurf;
  ForEachSlicePane([&](LOCTImage& pane) {
    pane.SetRefSurface(slot.displayedObject.get());
    pane.ShowRefSurface(show);
  });
  // The 3-D pane gets the raw point array, while the slice panes get the whole surface object.
  m_3DPane->SetRefSurface(slot.displayedObject->points.data());
  m_3DPane->ShowRefSurface(show);
}

void CStrataviewView::ApplyGridCenter(int selection)
{
  // Only the workspace changes here; SelectGridCenter redraws the thickness map.
  m_Workspace.ApplyGridCenter(selection);
}

void CStrataviewView::ApplySurfaces(int selection)
{
  // The panes are handed over only when the workspace reports a change.
  if (PanesCreated() && m_Workspace.ApplySurfaces(selection))
    HandSurfacesToPanes();
}

void CStrataviewView::HandSurfacesToPanes()
{
  auto& slot = m_Workspace.Slots().surfaces;
  LSurfaces& shown = *slot.displayedObject;
  const int count = shown.surfaceCount;
  // The settings hold a fixed number of per-surface toggles, so the loops stop at that number even
  // when the file has more surfaces; any surface past it keeps the pane's own default.
  const int flags = std::min(count, kSettingsSurfaceCount);
  const LSettings& s = m_Workspace.Settings();
  // Every pane lets go of the surfaces it showed before anything here takes memory.
  ForEachSlicePane([&](LOCTImage& pane) { pane.SetSurfaces(count, PointsOf(shown), shown.undefinedMask.data()); });
  m_ProjPane->SetSurfaces(count, PointsOf(shown), shown.undefinedMask.data());
  // The 3-D pane takes the points as Point3i data, while the 2-D panes take them as int triples
  // through PointsOf.
  m_3DPane->SetSurfaces(count, shown.points.data(), shown.undefinedMask.data());
  // The panes' caption shows the selected file's name, without its folder.
  const std::string fileName = scanfolder::FileName(slot.pathList.GetAt(slot.selected));
  ForEachSlicePane([&](LOCTImage& pane) {
    pane.SetSurfacesFileName(fileName);
    pane.SetSurfacesModifier(shown.header.modifier);
    pane.SetSurfacesApproval(shown.header.approval);
    pane.ShowSurfaces(s.ShowSurfaces);
    for (int i = 0; i < flags; ++i) {
      pane.ShowSurface(i, s.ShowSurface[i]);
      pane.ShowUndefinedSurface(i, s.ShowUndefinedSurface[i]);
    }
    pane.ShowUndefinedRegion(s.ShowUndefinedRegion);
  });
  // The projection pane only takes the undefined-region toggle; the per-surface toggles go to the
  // slice and 3-D panes.
  m_ProjPane->ShowUndefinedRegion(s.ShowUndefinedRegion);
  m_3DPane->ShowSurfaces(s.ShowSurfaces);
  for (int i = 0; i < flags; ++i) {
    m_3DPane->ShowSurface(i, s.ShowSurface[i]);
    m_3DPane->ShowUndefinedSurface(i, s.ShowUndefinedSurface[i]);
  }
  // Thickness, the boxes and the choices come after the handover because they use the new surface
  // count.
  ShowThicknessInPanes();
  ShowSurfaceBoxes(shown);
  ShowSurfaceChoices(count);
}

// The menu panel's grid mode and the two surface pairs, listed for the surfaces shown.
void CStrataviewView::ShowSurfaceChoices(int surfaceCount)
{
  QStringList numbers;
  // Items are the 1-based surface numbers "1" to "N"; with no surfaces each pair of combos is left
  // empty.
  for (int i = 1; i <= surfaceCount; ++i)
    numbers << QString::number(i);
  const auto fill = [](QComboBox* combo, const QStringList& items, int selected) {
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    // The stored setting is used as the item index, so each settings field counts from 0.
    combo->setCurrentIndex(selected);
  };
  const LSettings& s = m_Workspace.Settings();
  // The grid list is refilled every time, together with the surface pairs.
  fill(m_MenuPanel->Combo(CDlgMenu::kGrid), {"None", "Quality", "Quantity"}, s.GridMode);
  fill(m_MenuPanel->Combo(CDlgMenu::kThicknessFrom), numbers, s.ThicknessSurfaceFrom);
  fill(m_MenuPanel->Combo(CDlgMenu::kThicknessTo), numbers, s.ThicknessSurfaceTo);
  fill(m_MenuPanel->Combo(CDlgMenu::kCreateProjFrom), numbers, s.CreateProjSurfaceFrom);
  fill(m_MenuPanel->Combo(CDlgMenu::kCreateProjTo), numbers, s.CreateProjSurfaceTo);
}

// The thickness map and the projection between surfaces, as the settings ask for them.
void CStrataviewView::ShowThicknessInPanes()
{
  const LSettings& s = m_Workspace.Settings();
  ForEachSlicePane([&s](LOCTImage& pane) {
    pane.SetThicknessSurfaces(s.ThicknessSurfaceFrom, s.ThicknessSurfaceTo);
    pane.SetProjectionSurfaces(s.CreateProjSurfaceFrom, s.CreateProjSurfaceTo);
    pane.SetShowCreateProj(s.ShowCreateProj);
    pane.ShowThickness(s.ShowThickness);
  });
  if (s.ShowCreateProj) {
    // The projection between two surfaces is computed only when it is asked for; otherwise the
    // projection pane keeps the image it has.
    m_ProjPane->ComputeProjection(s.CreateProjSurfaceFrom, s.CreateProjSurfaceTo);
    m_ProjPane->ShowProjection(s.ShowProj);
  }
  // Thickness is computed only when it is shown, but the show flag is always passed so that
  // turning it off hides the map.
  if (s.ShowThickness)
    m_ProjPane->ComputeThickness(s.ThicknessSurfaceFrom, s.ThicknessSurfaceTo);
  m_ProjPane->ShowThickness(s.ShowThickness);
  // A single Compose at the end draws the projection pane after both changes.
  m_ProjPane->Compose();
}

void CStrataviewView::ShowSurfaceBoxes(const LSurfaces& surfaces)
{
  const QColor buttonFace = m_DataPanel->palette().color(QPalette::Button);
  const LSettings& settings = m_Workspace.Settings();
  for (int b = 0; b < CDlgData::kSurfaceBoxCount; ++b) {
    LButton* box = m_DataPanel->SurfaceBox(b);
    // Boxes past the surface count show only their number and are disabled.
    if (b >= surfaces.surfaceCount) {
      box->setText(QString::number(b + 1));
      box->setEnabled(false);
      continue;
    }
    std::string name = SurfaceTable::At(surfaces.nameIndex[b]).name;
    const size_t open = name.find('(');
    // The closing bracket is looked for only after the opening one: "Layer (A)" gives "A", and the
    // box reads "3. A" for b = 2. A name without both brackets stays whole.
    const size_t close = name.find(')', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos)
      name = name.substr(open + 1, close - open - 1);
    box->setText(QStringLiteral("%1. %2").arg(b + 1).arg(QString::fromStdString(name)));
    // A hidden surface's box takes the panel's button colour instead of the surface colour.
    box->SetColor(settings.ShowSurface[b] ? settings.ColorSurface[b] : platform::ToColorRef(buttonFace));
    box->setEnabled(true);
  }
}

void CStrataviewView::ApplyProj(int selection)
{
  if (!PanesCreated())
    return;
  const LImage2D* image = m_Workspace.ChosenImage(ResultKind::Proj, selection);
  if (!image)
    return;
  // When the workspace drops a projection that was computed between surfaces it no longer has, the
  // menu's create button is unchecked to match.
  if (m_Workspace.DropCreatedProjectionWithoutSurfaces())
    if (QAbstractButton* button = m_MenuPanel->Button(CDlgMenu::kCreateProj))
      button->setChecked(false);
  // A projection computed between surfaces stays.
  if (m_Workspace.Settings().ShowCreateProj)
    return;
  if (IsGreyImage(*image))
    m_ProjPane->SetProjectionImage(image->GetPlane8(), image->GetPlane8(), image->GetPlane8());
  else if (IsColourImage(*image))
    m_ProjPane->SetProjectionImage(image->GetRedPlane(), image->GetGreenPlane(), image->GetBluePlane());
  else
    return;
  const bool show = m_Workspace.Settings().ShowProj;
  m_ProjPane->ShowProjection(show);
  // The 3-D pane takes its planes from the projection pane, so it shows the same picture as the
  // projection pane, whether grey or colour.
  m_3DPane->SetProjectionImage(m_ProjPane->GetRedPlane(), m_ProjPane->GetGreenPlane(), m_ProjPane->GetBluePlane());
  m_3DPane->ShowProjection(show);
}

void CStrataviewView::ApplyDisc(int selection)
{
  if (!PanesCreated())
    return;
  const LImage2D* image = m_Workspace.ChosenImage(ResultKind::Disc, selection);
  if (!image)
    return;
  // The disc is a single-plane mask: the grey plane, or a colour image's red plane; any other
  // depth stops here and the panes are left unchanged.
  const uint8_t* mask = IsGreyImage(*image) ? image->GetPlane8() : (IsColourImage(*image) ? image->GetRedPlane() : nullptr);
  if (!mask)
    return;
  const bool show = m_Workspace.Settings().ShowDisc;
  ForEachSlicePane([&](LOCTImage& pane) {
    pane.SetDiscMask(mask);
    pane.ShowDisc(show);
  });
  m_ProjPane->SetDiscMask(mask);
  m_ProjPane->ShowDisc(show);
  m_3DPane->SetDiscMask(mask);
  m_3DPane->ShowDisc(show);
}

void CStrataviewView::ApplyLabels(ResultKind kind, int selection)
{
  if (PanesCreated() && m_Workspace.ApplyLabels(kind, selection))
    HandLabelsToPanes(kind);
}

void CStrataviewView::HandLabelsToPanes(ResultKind kind)
{
  // Any kind other than Vessel is treated as SEAD.
  const bool vessel = kind == ResultKind::Vessel;
  LLabelSlot& slot = vessel ? m_Workspace.Slots().vessel : m_Workspace.Slots().sead;
  LabelLayer* layer = slot.displayedLayer.get();
  const bool show = vessel ? m_Workspace.Settings().ShowVessel : m_Workspace.Settings().ShowSEAD;
  // The slice panes get the label volume and the mesh; the 3-D pane gets only the mesh.
  const size_t corners = slot.displayedMesh->GetTriangleVertexCount();
  const float* cornerList = slot.displayedMesh->GetTriangleVertices();
  ForEachSlicePane([&](LOCTImage& pane) {
    if (vessel) {
      pane.SetVesselVolume(layer);
      pane.SetVesselMesh(corners, cornerList);
      pane.ShowVessel(show);
    } else {
      pane.SetSEADVolume(layer);
      pane.SetSEADMesh(corners, cornerList);
      pane.ShowSEAD(show);
    }
  });
  if (vessel) {
    m_3DPane->SetVesselMesh(corners, cornerList);
    m_3DPane->ShowVessel(show);
  } else {
    m_3DPane->SetSEADMesh(corners, cornerList);
    m_3DPane->ShowSEAD(show);
  }
}

void CStrataviewView::ApplyVessel(int selection)
{
  ApplyLabels(ResultKind::Vessel, selection);
}

void CStrataviewView::ApplySEAD(int selection)
{
  ApplyLabels(ResultKind::SEAD, selection);
}

void CStrataviewView::ApplyMarkers(int selection)
{
  if (PanesCreated() && m_Workspace.ApplyMarkers(selection))
    HandMarkersToPanes();
}

void CStrataviewView::HandMarkersToPanes()
{
  LMarkers& shown = *m_Workspace.Slots().markers.displayedObject;
  const bool show = m_Workspace.Settings().ShowMarkers;
  ForEachSlicePane([&](LOCTImage& pane) {
    pane.SetMarkers(&shown);
    pane.ShowMarkers(show);
  });
  // The 3-D pane takes the address of the count as well as the markers themselves.
  m_3DPane->SetMarkers(&shown.count, &shown);
  m_3DPane->ShowMarkers(show);
}

void CStrataviewView::ApplySplines(int selection)
{
  if (PanesCreated() && m_Workspace.ApplySplines(selection))
    HandSplinesToPanes();
}

void CStrataviewView::HandSplinesToPanes()
{
  LSplineSet& shown = *m_Workspace.Slots().splines.displayedObject;
  const bool show = m_Workspace.Settings().ShowSplines;
  ForEachSlicePane([&](LOCTImage& pane) {
    // The slice panes and the 3-D pane share the view's spline hit rectangles.
    pane.SetSplines(&shown, &m_SplineHitRects);
    pane.ShowSplines(show);
  });
  m_3DPane->SetSplines(&shown.count, &shown, &m_SplineHitRects);
  m_3DPane->ShowSplines(show);
}

// A file combo box's index is the kind's chosen file (for the reference surface index 0 is
// "None"); the kind is shown with it.
void CStrataviewView::SelectFromCombo(ResultKind kind, int comboId)
{
  QComboBox* combo = m_DataPanel->Combo(comboId);
  // The index is read before MayDropEdits, because saving may add a file to the box.
  const int chosen = combo->currentIndex();
  // Saving first may add the saved file to the box; the file chosen keeps its index.
  const bool goOn = MayDropEdits({kind});
  {
    const QSignalBlocker block(combo);
    // If the user keeps the edits, the box goes back to the workspace's current selection; the
    // blocker stops the reset from calling back into the view.
    combo->setCurrentIndex(goOn ? chosen : m_Workspace.Selected(kind));
  }
  if (!goOn)
    return;
  const platform::WaitCursor busy;
  // The busy cursor stays up while the file loads and is shown.
  m_Workspace.Select(kind, chosen);
  ShowChosenFile(kind);
}

void CStrataviewView::SelectRefSurf()
{
  SelectFromCombo(ResultKind::RefSurf, CDlgData::kRefSurfCombo);
}

void CStrataviewView::SelectSurfaces()
{
  SelectFromCombo(ResultKind::Surfaces, CDlgData::kSurfacesCombo);
}

void CStrataviewView::SelectGridCenter()
{
  SelectFromCombo(ResultKind::GridCenter, CDlgData::kGridCenterCombo);
  // Before the scan is shown there is no map to redraw: the refresh computes it.
  const LSettings& s = m_Workspace.Settings();
  // Grid mode 0 is "None", so the map is recomputed only when a grid is drawn over a shown
  // thickness between surfaces.
  if (PanesCreated() && m_Workspace.Slots().surfaces.count > 0 && s.ShowThickness && s.GridMode != 0) {
    const platform::WaitCursor busy;
    m_ProjPane->ComputeThickness(s.ThicknessSurfaceFrom, s.ThicknessSurfaceTo);
    m_ProjPane->Compose();
  }
}

void CStrataviewView::SelectProj()
{
  SelectFromCombo(ResultKind::Proj, CDlgData::kProjCombo);
}

void CStrataviewView::SelectDisc()
{
  SelectFromCombo(ResultKind::Disc, CDlgData::kDiscCombo);
}

void CStrataviewView::SelectVessel()
{
  SelectFromCombo(ResultKind::Vessel, CDlgData::kVesselCombo);
}

void CStrataviewView::SelectSEAD()
{
  SelectFromCombo(ResultKind::SEAD, CDlgData::kSEADCombo);
}

void CStrataviewView::SelectMarkers()
{
  SelectFromCombo(ResultKind::Markers, CDlgData::kMarkersCombo);
}

void CStrataviewView::SelectSplines()
{
  SelectFromCombo(ResultKind::Splines, CDlgData::kSplinesCombo);
}
