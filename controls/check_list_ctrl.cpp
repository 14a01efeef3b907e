/*
 * Keeps a list of tickable rows and a header box that agrees with them. Ticks written by the user,
 * by SetChecked or by the header all reach OnItemChanged through the model's dataChanged signal,
 * which updates the unticked_ set, emits RowCheckChanged and then refreshes the header.
 * Insertions, removals and resets keep the same set in step, so the header's state is read from
 * whether it is empty. The header picture stays untouched until InitHeaderCheck has run.
 */
#include "controls/check_list_ctrl.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QToolTip>
#include <algorithm>

#include "controls/check_head_ctrl.h"
#include "controls/grid_line_delegate.h"

namespace {

// A row without a tick box counts as ticked, as the list view's own test does.
bool row_unticked(const QTreeWidgetItem* item) {
  const QVariant state = item->data(0, Qt::CheckStateRole);
  return state.isValid() && state.toInt() == Qt::Unchecked;
}

}  // namespace

CCheckListCtrl::CCheckListCtrl(QWidget* parent) : base(parent) {
  setColumnCount(kColumnCount);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSortingEnabled(false);
  setItemDelegate(new GridLineDelegate(this));

  // The header object is in place from the start so that column widths set
  // before InitHeaderCheck stay; it shows its box only once installed.
  head_ = new CCheckHeadCtrl(this);
  // The old header's settings must be read before setHeader, which deletes the header it replaces.
  const QHeaderView* old = header();
  head_->setStretchLastSection(old->stretchLastSection());
  head_->setDefaultAlignment(old->defaultAlignment());
  head_->setSectionsMovable(false);
  head_->setSortIndicatorShown(false);
  setHeader(head_);

  connect(model(), &QAbstractItemModel::dataChanged, this, &CCheckListCtrl::OnItemChanged);
  connect(model(), &QAbstractItemModel::rowsInserted, this, &CCheckListCtrl::OnRowsInserted);
  connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &CCheckListCtrl::OnRowsAboutToBeRemoved);
  // A reset, as from Clear, announces no single row removals, so the whole set is dropped here.
  connect(model(), &QAbstractItemModel::modelReset, this, [this] { unticked_.clear(); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CCheckListCtrl::OnSelectionChanged);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          &CCheckListCtrl::OnSelectionChanged);
}

CCheckListCtrl::~CCheckListCtrl() {
  // The model outlives the members: it empties itself in the base destructor.
  disconnect(model(), nullptr, this, nullptr);
}

bool CCheckListCtrl::InitHeaderCheck() {
  // Rows inserted earlier are already in the count, but Attach starts with an empty box; the next
  // tick or selection change brings it in line with them.
  if (header_ready_) return true;
  head_->Attach();
  header_ready_ = true;
  return true;
}

CCheckHeadCtrl* CCheckListCtrl::HeaderCheck() const { return header_ready_ ? head_ : nullptr; }

void CCheckListCtrl::SetColumnHeading(int column, const QString& heading) {
  headerItem()->setText(column, heading);
}

QString CCheckListCtrl::ColumnHeading(int column) const { return headerItem()->text(column); }

int CCheckListCtrl::InsertRow(int index, const QStringList& texts, bool checked) {
  // An index past the end appends: 9 in a list of three rows becomes 3, and 3 is returned. Texts
  // beyond the eighth column are dropped.
  index = std::clamp(index, 0, RowCount());
  auto* item = new QTreeWidgetItem;
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                 Qt::ItemNeverHasChildren);
  for (int column = 0; column < std::min(static_cast<int>(texts.size()), kColumnCount); ++column)
    item->setText(column, texts[column]);
  // The row goes in before its tick because an item outside the tree signals no change. A ticked
  // row therefore emits RowCheckChanged twice, false and then true, before this method returns.
  insertTopLevelItem(index, item);
  // A new row's box appears empty, then takes its tick: both are tick changes.
  item->setData(0, Qt::CheckStateRole, static_cast<int>(Qt::Unchecked));
  if (checked) item->setData(0, Qt::CheckStateRole, static_cast<int>(Qt::Checked));
  return index;
}

int CCheckListCtrl::RowCount() const { return topLevelItemCount(); }

QString CCheckListCtrl::Text(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->text(column) : QString();
}

void CCheckListCtrl::SetText(int row, int column, const QString& text) {
  if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(column, text);
}

bool CCheckListCtrl::IsChecked(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  // False for a row that does not exist, and for one without a tick state, although row_unticked
  // does not count the latter as empty.
  return item && item->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void CCheckListCtrl::SetChecked(int row, bool checked) {
  if (QTreeWidgetItem* item = topLevelItem(row))
    item->setData(0, Qt::CheckStateRole, static_cast<int>(checked ? Qt::Checked : Qt::Unchecked));
}

// Taking the item out fires rowsAboutToBeRemoved first, so the set forgets the pointer before the
// delete. An index out of range yields null, which delete ignores.
void CCheckListCtrl::RemoveRow(int row) { delete takeTopLevelItem(row); }

QList<int> CCheckListCtrl::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.append(index.row());
  // The selection model gives rows in no promised order, so they are sorted here.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CCheckListCtrl::Clear() { clear(); }

bool CCheckListCtrl::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return base::viewportEvent(event);
  // A cell's tip is its own tooltip (a failure's reason, say), else its whole
  // text; away from the cells, the list's own tip.
  const auto* help = static_cast<QHelpEvent*>(event);
  // The event belongs to the viewport, so its position is already in the coordinates indexAt
  // expects.
  const QModelIndex index = indexAt(help->pos());
  QString tip;
  if (index.isValid()) {
    tip = index.data(Qt::ToolTipRole).toString();
    if (tip.isEmpty()) tip = index.data(Qt::DisplayRole).toString();
  }
  if (tip.isEmpty()) tip = toolTip();
  if (tip.isEmpty()) {
    QToolTip::hideText();
  } else {
    // Passing the cell's rectangle makes the tip vanish once the pointer leaves that cell, so the
    // next cell can show its own.
    QToolTip::showText(help->globalPos(), tip, viewport(), index.isValid() ? visualRect(index) : QRect());
  }
  return true;
}

void CCheckListCtrl::keyPressEvent(QKeyEvent* event) {
  const bool menu_key = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
  const bool shift_f10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if (!menu_key && !shift_f10) return base::keyPressEvent(event);
  event->accept();
  const QTreeWidgetItem* item = currentItem();
  // The centre of the current row is in viewport coordinates, like the position of a mouse
  // request; (-1, -1) stands for no current row.
  const QPoint at = item ? visualItemRect(item).center() : QPoint(-1, -1);
  QContextMenuEvent ask(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at), event->modifiers());
  // sendEvent returns only after the event is handled, so it can live on the stack.
  QCoreApplication::sendEvent(viewport(), &ask);
}

void CCheckListCtrl::SetBackgroundColor(const QColor& color) {
  QPalette colours = palette();
  colours.setColor(QPalette::Base, color);
  setPalette(colours);
}

// Safe to repeat for the same row: adding or erasing the same pointer twice leaves the set as it
// was, so no tally can drift.
void CCheckListCtrl::CountRow(const QTreeWidgetItem* item) {
  if (row_unticked(item)) {
    unticked_.insert(item);
  } else {
    unticked_.erase(item);
  }
}

void CCheckListCtrl::OnItemChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QList<int>& roles) {
  // Only tick changes count: text and other data leave the header alone.
  if (roles != QList<int>{Qt::CheckStateRole} || topLeft.column() != 0 || topLeft.parent().isValid()) return;
  for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
    CountRow(topLevelItem(row));
    emit RowCheckChanged(row, IsChecked(row));
  }
  UpdateHeaderCheck();
}

void CCheckListCtrl::OnRowsInserted(const QModelIndex& parent, int first, int last) {
  if (parent.isValid()) return;
  for (int row = first; row <= last; ++row) CountRow(topLevelItem(row));
}

void CCheckListCtrl::OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
  if (parent.isValid()) return;
  // This must run before the removal, while topLevelItem still finds the items that are leaving.
  for (int row = first; row <= last; ++row) unticked_.erase(topLevelItem(row));
}

void CCheckListCtrl::OnSelectionChanged() { UpdateHeaderCheck(); }

void CCheckListCtrl::UpdateHeaderCheck() {
  if (!header_ready_) return;
  // An empty set also means an empty list, which shows as ticked. SetImageIndex changes only the
  // picture and writes to no row, so this cannot loop back into the ticks.
  const int image = unticked_.empty() ? CCheckHeadCtrl::kTickedBoxImage : CCheckHeadCtrl::kEmptyBoxImage;
  if (head_->ImageIndex() != image) head_->SetImageIndex(image);
}
