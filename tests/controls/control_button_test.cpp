/*
 * Checks a button that is drawn wholly from bitmaps, by grabbing it and comparing the result pixel
 * for pixel with the bitmap loaded by its number. Before each test init builds a window with one
 * button in it and gives it four pictures: hover, normal, pressed and a spare. Tests then move the
 * pointer, press keys or swap the pictures, and compare again. Loaded and grabbed images both use
 * the screen's ratio, so the same tests can run on a screen of ratio 2.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "controls/control_button.h"
#include "resources/resource_images.h"
#include "resources/skin_pictures.h"

namespace {

// Distinct pictures for the three looks, so each one can be told apart.
constexpr quint16 kHover = 336;
constexpr quint16 kNormal = 178;
constexpr quint16 kPressed = 331;
// No look uses the spare picture, so it must not turn up in any grab.
constexpr quint16 kSpare = 339;

// At the screen's ratio, as the button shows it.
QImage picture(quint16 id) {
  // Brought to one pixel format, as the grab is, so that a comparison tells only whether the
  // pixels differ.
  return corvane::resources::load_bitmap(id, qApp->devicePixelRatio()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage shown(QWidget& button) {
  return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TestControlButton : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(300, 200);
    // The window owns the button and deletes it in cleanup, so button_ is valid only until then.
    button_ = new CControlButton(window_.get());
    // Any text drawn over the picture would spoil every comparison below.
    button_->setText(QStringLiteral("never drawn"));
    button_->setGeometry(10, 10, 115, 52);
    QVERIFY(button_->SetStateBitmaps(kHover, kNormal, kPressed, kSpare));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() { window_.reset(); }

  void eachLookShowsItsImageOneToOne() {
    QCOMPARE(shown(*button_), picture(kNormal));

    QTest::mouseMove(button_, QPoint(50, 20));
    // The button learns of the pointer through the event loop, so this waits instead of checking
    // once.
    QTRY_VERIFY(button_->IsHovering());
    QCOMPARE(shown(*button_), picture(kHover));

    QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(50, 20));
    QCOMPARE(shown(*button_), picture(kPressed));
    QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(50, 20));
    // The pointer is still over the button after the release, so the look goes back to hover and
    // not to normal.
    QCOMPARE(shown(*button_), picture(kHover));

    QTest::mouseMove(window_.get(), QPoint(250, 150));
    QTRY_VERIFY(!button_->IsHovering());
    QCOMPARE(shown(*button_), picture(kNormal));
  }

  // The painter draws each bitmap as compiled in at a ratio of 1, and with
  // twice the pixels (not the bitmap blown up) at a ratio of 2.
  void picturesArePaintedAtTheDevicePixelRatio() {
    using namespace corvane::resources;
    for (quint16 id : skin_picture_ids()) {
      const QImage bitmap = load_bitmap(id).toImage().convertToFormat(QImage::Format_RGB32);
      if (id != kHeaderCheckBitmap)  // kept as 8 bits
        QCOMPARE(skin_picture(id, 1).convertToFormat(QImage::Format_RGB32), bitmap);
      const QImage sharp = load_bitmap(id, 2).toImage().convertToFormat(QImage::Format_RGB32);
      QCOMPARE(sharp.size(), bitmap.size() * 2);
      QCOMPARE(sharp.devicePixelRatio(), 2.0);
      // A blown-up bitmap would only repeat its pixels, so being equal to one would mean no finer
      // drawing took place.
      QVERIFY(sharp != bitmap.scaled(bitmap.size() * 2));
    }
  }

  // On a screen of twice the pixels the button shows its picture drawn at
  // that ratio (run by control_button_test_scale_2).
  void buttonIsDrawnAtTheScreensRatio() {
    if (button_->devicePixelRatioF() == 1) QSKIP("the screen's ratio is 1");
    const QImage shown_image = shown(*button_);
    QCOMPARE(shown_image.size(), QSize(115, 52) * button_->devicePixelRatioF());
    QCOMPARE(shown_image, picture(kNormal));
  }

  void clickReachesTheOwner() {
    QSignalSpy clicks(button_, &QAbstractButton::clicked);
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(50, 20));
    QCOMPARE(clicks.count(), 1);
  }

  void enterAndSpacePressTheButton() {
    QSignalSpy clicks(button_, &QAbstractButton::clicked);
    button_->setFocus();
    QTest::keyClick(button_, Qt::Key_Space);
    QCOMPARE(clicks.count(), 1);
    QTest::keyClick(button_, Qt::Key_Return);
    // Unlike Space, the click from Enter may arrive a little later, so the count is waited for.
    QTRY_COMPARE(clicks.count(), 2);
    QTest::keyClick(button_, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(clicks.count(), 3);
    // With a modifier Enter is someone else's.
    QTest::keyClick(button_, Qt::Key_Return, Qt::ControlModifier);
    // Gives a late click time to arrive; checking at once could miss it.
    QTest::qWait(300);
    QCOMPARE(clicks.count(), 3);
  }

  void disabledLooksLikeEnabled() {
    button_->setEnabled(false);
    QCOMPARE(shown(*button_), picture(kNormal));
  }

  void imageLargerThanTheButtonIsCutNotScaled() {
    button_->resize(60, 30);
    const qreal ratio = button_->devicePixelRatioF();
    // The cut keeps the top left corner, measured in device pixels: 60x30 at ratio 1, 120x60 at
    // ratio 2.
    QCOMPARE(shown(*button_), picture(kNormal).copy(QRectF(0, 0, 60 * ratio, 30 * ratio).toRect()));
  }

  void newImagesReplaceTheOld() {
    // The order is hover, normal, pressed, spare, so at rest the button must show 335. The size
    // hint follows the new pictures.
    QVERIFY(button_->SetStateBitmaps(337, 335, 335, 337));
    button_->resize(65, 35);
    QCOMPARE(shown(*button_), picture(335));
    QCOMPARE(button_->SpareImage().toImage().convertToFormat(QImage::Format_RGB32), picture(337));
    QCOMPARE(button_->sizeHint(), QSize(65, 35));
  }

  void missingImageNumberLeavesThatImageEmpty() {
    // Number 1 has no bitmap, so the call returns false, yet the numbers that do exist are still
    // taken and the normal look is drawn.
    QVERIFY(!button_->SetStateBitmaps(1, kNormal, kNormal, 1));
    QVERIFY(button_->HoverImage().isNull());
    QCOMPARE(shown(*button_), picture(kNormal));
  }

 private:
  std::unique_ptr<QWidget> window_;
  CControlButton* button_ = nullptr;
};

QTEST_MAIN(TestControlButton)
#include "control_button_test.moc"
