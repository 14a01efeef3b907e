/*
 * Checks how a text label turns its style into drawing flags and where its text lands. The flag
 * table calls the style function directly; the other tests paint a label and measure the rectangle
 * of pixels that differ from the background. That measure depends on init giving each new label a
 * known background colour and a font of fixed pixel size.
 */
#include <QTest>
#include <memory>

#include "controls/label.h"
#include "controls/static_style.h"

namespace {

const QColor kBackground(240, 240, 240);
const QColor kText(0, 0, 0);

// The smallest rectangle holding every pixel that is not background.
QRect ink_of(QWidget& widget) {
  const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Starts as a null rectangle, and uniting with one yields the other operand, so the first
  // differing pixel sets the bounds. A label that paints nothing but background returns QRect().
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != kBackground) ink |= QRect(x, y, 1, 1);
  return ink;
}

}  // namespace

class TestLabel : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    label_ = std::make_unique<CLabel>();
    label_->resize(300, 60);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    label_->setFont(font);
    label_->SetBackgroundColor(kBackground);
    label_->SetTextColor(kText);
    label_->show();
    QVERIFY(QTest::qWaitForWindowExposed(label_.get()));
  }
  void cleanup() { label_.reset(); }

  void formatFollowsTheStyle_data() {
    using namespace static_style;
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::newRow("left") << kLeft << "a" << int(Qt::AlignLeft | Qt::TextWordWrap | Qt::AlignTop);
    QTest::newRow("centre") << kCenter << "a" << int(Qt::AlignHCenter | Qt::TextWordWrap | Qt::AlignTop);
    QTest::newRow("right") << kRight << "a" << int(Qt::AlignRight | Qt::TextWordWrap | Qt::AlignTop);
    QTest::newRow("no wrap") << kLeftNoWordWrap << "a" << int(Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("tab") << kLeft << "a\tb"
                         << int(Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignTop);
    // The centre image style overrides kRight, and text without a line break becomes a single
    // line, without wrapping or tab expansion.
    QTest::newRow("centre image, one line")
        << (kRight | kCenterImage) << "a\tb"
        << int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine);
    // A line break in the text rules out the single line form, so it starts at the top but stays
    // centred across.
    QTest::newRow("centre image, two lines")
        << (kLeft | kCenterImage) << "a\r\nb" << int(Qt::AlignHCenter | Qt::AlignTop);
  }
  void formatFollowsTheStyle() {
    QFETCH(unsigned, style);
    QFETCH(QString, text);
    QFETCH(int, flags);
    QCOMPARE(static_style::text_flags(style, text), flags);
  }

  void tabIsExpanded() {
    label_->setText(QStringLiteral("a b"));
    const QRect spaced = ink_of(*label_);
    label_->setText(QStringLiteral("a\tb"));
    const QRect tabbed = ink_of(*label_);
    // Both texts begin with the same letter, so equal left edges show that the difference lies in
    // the gap.
    QCOMPARE(tabbed.left(), spaced.left());
    QVERIFY2(tabbed.right() > spaced.right() + 20,
             qPrintable(QStringLiteral("tab ends at %1, space at %2").arg(tabbed.right()).arg(spaced.right())));
  }

  void centreImageLabelIsCentredOnOneLine() {
    label_->SetStaticStyle(static_style::kCenterImage);
    label_->setText(QStringLiteral("Converting clip.avi"));
    const QRect ink = ink_of(*label_);
    QVERIFY(!ink.isEmpty());
    // QRect::right() is the last column inside, hence the -1: in a width of 300, ink from 100 to
    // 199 leaves 100 columns on both sides. The tolerances here and below allow for glyph shapes
    // that do not fill their cells evenly.
    QVERIFY(qAbs(ink.left() - (label_->width() - 1 - ink.right())) <= 3);
    QVERIFY(qAbs(ink.top() - (label_->height() - 1 - ink.bottom())) <= 4);
    // At a font size of 14 pixels one line stays under 20 rows of ink and two lines go above it.
    QVERIFY(ink.height() < 20);  // one line

    label_->setText(QStringLiteral("Converting\r\nclip.avi"));
    const QRect two_lines = ink_of(*label_);
    QVERIFY(two_lines.top() < ink.top());  // no longer centred vertically
    QVERIFY(two_lines.height() > 20);
  }

  void paintsItsColoursOverTheWholeArea() {
    label_->setText(QString());
    QCOMPARE(ink_of(*label_), QRect());
    label_->setText(QStringLiteral("abc"));
    const QImage image = label_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The search stops at the first pixel of the exact text colour.
    bool text_colour = false;
    for (int y = 0; y < image.height() && !text_colour; ++y)
      for (int x = 0; x < image.width() && !text_colour; ++x)
        text_colour = image.pixelColor(x, y) == kText;
    QVERIFY(text_colour);
  }

 private:
  std::unique_ptr<CLabel> label_;
};

QTEST_MAIN(TestLabel)
#include "label_test.moc"
