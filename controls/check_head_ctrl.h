#pragma once
// Header of the file list whose first section shows a tick box (images 1 and
// 2 of bitmap 292). A click on that section, or Space while the header has
// the keyboard focus, flips the box and ticks or unticks every row of the
// list; the list sets the box back from its rows.
#include <QHeaderView>
#include <QPixmap>
#include <array>

class CCheckHeadCtrl : public QHeaderView {
  Q_OBJECT

 public:
  using base = QHeaderView;
  // Image indexes of bitmap 292, matching the rows' tick states.
  static constexpr int kBlankImage = 0;
  static constexpr int kEmptyBoxImage = 1;
  static constexpr int kTickedBoxImage = 2;

  explicit CCheckHeadCtrl(QWidget* parent = nullptr);

  // The image shown on section 0 (1 or 2 once installed, -1 for none).
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  // The cell of bitmap 292 at index, magenta made transparent; null when the
  // bitmap could not be loaded.
  QPixmap Image(int index) const;
  // Flips the box and writes its state into every row; nothing before it is installed.
  void Toggle();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class CCheckListCtrl;
  // Starts showing the box (empty) and answering clicks on section 0.
  void Attach();
  void OnSectionClicked(int logicalIndex);

  bool attached_ = false;

  std::array<QPixmap, 3> images_;
  int image_index_ = -1;
};
