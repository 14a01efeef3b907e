#pragma once
// A push button drawn from bitmaps: the normal image, the hover image while
// the pointer is over it, the pressed image while it is held down, its text
// as a caption over the image once it has a caption box, and a dotted focus
// frame while it has the keyboard focus. Its disabled state is never drawn.
#include <QAbstractButton>
#include <QPixmap>
#include <optional>

#include "resources/skin_caption.h"

class CControlButton : public QAbstractButton {
  Q_OBJECT

 public:
  using base = QAbstractButton;

  // Runs PreSubclassWindow, so the button draws itself from the start.
  explicit CControlButton(QWidget* parent = nullptr);

  // Takes over the drawing: mouse tracking on, no background of its own,
  // reached by Tab. Safe to call again.
  void PreSubclassWindow();

  // Loads the four images by resource number (":/bitmaps/<n>"), replacing the
  // old ones; returns whether the hover image loaded. A missing number leaves
  // that image empty. The images are drawn at the button's device pixel
  // ratio, and again when it changes (the window moved to another screen).
  bool SetStateBitmaps(quint16 hover, quint16 normal, quint16 pressed, quint16 spare);

  // Where on the images the text is drawn; without one it is not drawn.
  void SetCaptionBox(const corvane::resources::CaptionBox& box);

  // Paints the current look: the hover or normal image one to one from the
  // top-left corner, cut to rect, then the pressed image over it when
  // pressed, then the caption.
  void DrawItem(QPainter& painter, const QRect& rect, bool pressed) const;

  bool IsHovering() const { return hover_; }
  const QPixmap& HoverImage() const { return hover_image_; }
  const QPixmap& SpareImage() const { return spare_; }

  // The normal image's size, so layouts give the button its picture's size.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Enter presses the button as Space does.
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void LoadImages();

  quint16 ids_[4] = {};  // hover, normal, pressed, spare
  qreal ratio_ = 1;
  QPixmap normal_;
  QPixmap pressed_;
  QPixmap spare_;
  QPixmap hover_image_;
  std::optional<corvane::resources::CaptionBox> caption_;
  bool hover_ = false;
};
