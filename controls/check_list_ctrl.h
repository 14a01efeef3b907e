#pragma once
// The file list: a report view of eight columns whose rows each carry a tick
// box in column 0, with a tick box of its own in the first column's header
// (CCheckHeadCtrl) that shows whether every row is ticked. A path too long
// for its cell gives way in the middle; each cell's tip is its whole text
// unless the cell has a tooltip of its own.
#include <QList>
#include <QStringList>
#include <QTreeWidget>
#include <unordered_set>

class CCheckHeadCtrl;

class CCheckListCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  using base = QTreeWidget;
  static constexpr int kColumnCount = 8;

  explicit CCheckListCtrl(QWidget* parent = nullptr);
  ~CCheckListCtrl() override;

  // Installs the header tick box on column 0; a second call changes nothing.
  // Always true.
  bool InitHeaderCheck();
  // The header tick box, or null before InitHeaderCheck.
  CCheckHeadCtrl* HeaderCheck() const;

  void SetColumnHeading(int column, const QString& heading);
  QString ColumnHeading(int column) const;

  // Inserts a row at index (clamped to 0..RowCount()) with up to eight texts,
  // its box empty, then ticks it if asked; returns the row's index.
  int InsertRow(int index, const QStringList& texts, bool checked = true);
  int RowCount() const;
  QString Text(int row, int column) const;
  void SetText(int row, int column, const QString& text);
  bool IsChecked(int row) const;
  void SetChecked(int row, bool checked);
  void RemoveRow(int row);
  // Rows selected, in ascending order.
  QList<int> SelectedRows() const;
  // Removes every row.
  void Clear();

  void SetBackgroundColor(const QColor& color);

 signals:
  // A row's tick box changed (by the user, the header or the owner).
  void RowCheckChanged(int row, bool checked);

 protected:
  bool viewportEvent(QEvent* event) override;
  // The Menu key and Shift+F10 ask for the current row's menu, as a right click on it does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnItemChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles);
  void OnRowsInserted(const QModelIndex& parent, int first, int last);
  void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
  void OnSelectionChanged();
  void CountRow(const QTreeWidgetItem* item);
  // Shows whether every row is ticked, from the count: no rescan of the rows.
  void UpdateHeaderCheck();

  // Rows whose box is empty; the header is ticked when there are none. Rows
  // leave it as they go, so it never holds a deleted row.
  std::unordered_set<const QTreeWidgetItem*> unticked_;
  bool header_ready_ = false;
  CCheckHeadCtrl* head_ = nullptr;
};
