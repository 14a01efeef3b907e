#pragma once
// A static text that paints itself through an off-screen picture: its text
// colour and background fill, laid out by its style value (static_style.h).
#include <QColor>
#include <QFont>
#include <QLabel>

#include "controls/static_style.h"

class CLabel : public QLabel {
  Q_OBJECT

 public:
  using base = QLabel;

  // Runs PreSubclassWindow. The text colour is the palette's window-text
  // colour as found now; the background is the palette's button colour.
  explicit CLabel(QWidget* parent = nullptr);
  explicit CLabel(const QString& text, QWidget* parent = nullptr);

  // Takes the label's font from the widget's current font.
  void PreSubclassWindow();

  // Style value of static_style.h; kLeft at construction.
  void SetStaticStyle(unsigned style);

  void SetTextColor(const QColor& color);
  void SetBackgroundColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QColor text_color_;
  QColor background_;
  bool own_background_ = false;  // set by SetBackgroundColor; palette changes keep it
  QFont font_;
  unsigned style_ = static_style::kLeft;
};
