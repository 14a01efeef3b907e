#pragma once
// A static text turned into a link: coloured, underlined per its mode, a hand
// pointer, a tooltip with the address, and opening the address with the
// desktop's default action when clicked, or when Enter or Space is pressed
// while it has the keyboard focus (shown by a focus frame).
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <string>

#include "controls/static_style.h"

class CHyperLink : public QLabel {
  Q_OBJECT

 public:
  using base = QLabel;
  // Underline modes.
  static constexpr int kUnderlineHover = -1;
  static constexpr int kUnderlineNever = 0;
  static constexpr int kUnderlineAlways = 1;

  explicit CHyperLink(QWidget* parent = nullptr);
  ~CHyperLink() override;

  // Attach step, after the owner has given the text and font: an empty target
  // becomes the text (and an empty text the target), the plain and underlined
  // fonts are taken from the widget's font, the widget fits its text, the
  // pointer cursor and the tooltip are set.
  void PreSubclassWindow();

  void SetTarget(const QString& target);
  QString Target() const { return target_; }
  // -1 underline while hovering, 0 never, 1 always.
  void SetUnderlineMode(int mode);
  int UnderlineMode() const { return underline_mode_; }
  // The cursor shown over the link; Qt::PointingHandCursor until set.
  void SetPointerCursor(const QCursor& cursor);
  // Style value of static_style.h (alignment, how fitting keeps the place);
  // static_style::kLeft at construction.
  void SetStaticStyle(unsigned style);

  // The colour the text is drawn in now.
  QColor CurrentColor() const;
  // Background filled behind the text; the palette's button colour until set.
  void SetBackgroundColor(const QColor& color);

  // The message for an open that failed, from the opener's result;
  // hyperlink_error_message until set.
  void SetErrorMessage(std::function<std::string(int)> message);

  bool IsHovering() const { return pointer_over_; }
  bool IsVisited() const { return visited_; }

  // Opens the target as a click does. When the opener has answered: visited
  // look on success, otherwise the warning beep and the reason in a message
  // box. Returns at once when the desktop services open without blocking.
  void OpenTarget();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnOpened(int result);
  void FitToText();
  void CheckPointerLeft();
  void UseFont(const QFont& font);

  QColor link_color_{0, 0, 238};
  QColor visited_color_{85, 26, 139};
  QColor hover_color_{255, 0, 0};
  QColor background_;
  bool pointer_over_ = false;
  bool visited_ = false;
  bool pressed_ = false;
  int underline_mode_ = kUnderlineHover;
  unsigned style_ = static_style::kLeft;
  bool attached_ = false;
  QString target_;
  std::function<std::string(int)> error_message_;
  QFont underlined_font_;
  QFont plain_font_;
  QCursor pointer_cursor_{Qt::PointingHandCursor};
  QTimer pointer_watch_;
};
