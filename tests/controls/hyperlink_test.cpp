/*
 * Runs the link control against a fake desktop that records what was opened, shown and beeped, and
 * lets a test choose the opener's answer. Most tests call PreSubclassWindow first, since that step
 * fits the link to its text and sets its pointer and tooltip. They then move the pointer, click or
 * press keys, and check both the link's state and the record. The fake lives as long as the test
 * object, so init clears it before building a new window and link.
 */
#include <QAccessible>
#include <QCursor>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "controls/hyperlink.h"
#include "controls/hyperlink_error_text.h"
#include "support/fake_desktop.h"

namespace {

using corvane::platform::MessageIcon;

const QColor kLink(0, 0, 238);
const QColor kVisited(85, 26, 139);
const QColor kHover(255, 0, 0);

// One exact match is enough. Smoothed glyph edges blend with the background, so the pure colour
// shows up just where a pixel is fully covered, as in a stem or an underline.
bool shows_color(QWidget& widget, const QColor& color) {
  const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == color) return true;
  return false;
}

}  // namespace

class TestHyperLink : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    services_.clear();
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 200);
    // The window owns the link, so link_ is valid from here until cleanup resets window_.
    link_ = new CHyperLink(window_.get());
    link_->setGeometry(20, 20, 200, 60);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // A size in pixels rather than points keeps the text's measurements independent of the
    // screen's resolution.
    font.setPixelSize(16);
    link_->setFont(font);
    link_->setText(QStringLiteral("How to use"));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() {
    window_.reset();
  }

  void attachFitsTextAndSetsTooltipAndCursor() {
    link_->PreSubclassWindow();
    QCOMPARE(link_->Target(), QStringLiteral("How to use"));  // no target: its own text
    QCOMPARE(link_->toolTip(), QStringLiteral("How to use"));
    QFont underlined = link_->font();
    underlined.setUnderline(true);
    // The top left corner stays at (20, 20) while the 200x60 box shrinks to the text. The size is
    // measured with the underlined font, whatever underline the link shows at rest.
    QCOMPARE(link_->geometry(),
             QRect(QPoint(20, 20), QFontMetrics(underlined).size(0, link_->text())));
    QCOMPARE(link_->cursor().shape(), Qt::PointingHandCursor);

    link_->SetTarget(QStringLiteral("https://example.test/help"));
    QCOMPARE(link_->toolTip(), QStringLiteral("https://example.test/help"));
    // A target set after attaching changes the tooltip but leaves the visible text alone.
    QCOMPARE(link_->text(), QStringLiteral("How to use"));
    link_->SetPointerCursor(QCursor(Qt::CrossCursor));
    QCOMPARE(link_->cursor().shape(), Qt::CrossCursor);
  }

  void emptyTextTakesTheTarget() {
    link_->setText(QString());
    // The target has to be set before PreSubclassWindow here, because attaching is the moment when
    // an empty text is filled from it.
    link_->SetTarget(QStringLiteral("https://example.test/"));
    link_->PreSubclassWindow();
    QCOMPARE(link_->text(), QStringLiteral("https://example.test/"));
  }

  void colorsFollowHoverAndVisit() {
    link_->PreSubclassWindow();
    QCOMPARE(link_->CurrentColor(), kLink);
    QVERIFY(shows_color(*link_, kLink));

    hover();
    QCOMPARE(link_->CurrentColor(), kHover);
    QVERIFY(shows_color(*link_, kHover));

    QTest::mouseClick(link_, Qt::LeftButton, {}, QPoint(5, 5));
    // No target was set, so the link opens its own text.
    QCOMPARE(services_.opened, std::vector<std::string>{"How to use"});
    QVERIFY(link_->IsVisited());
    QVERIFY(!link_->IsHovering());  // a click ends the hover at once
    QCOMPARE(link_->CurrentColor(), kVisited);
    QVERIFY(shows_color(*link_, kVisited));
    QCOMPARE(services_.beeps, 0);
    QVERIFY(services_.messages.empty());
  }

  // Each row gives a mode with the underline expected at rest and under the pointer: -1 underlines
  // during hover, 0 at no time, 1 in both states.
  void underlinePerMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("atRest");
    QTest::addColumn<bool>("hovered");
    QTest::newRow("while hovering") << -1 << false << true;
    QTest::newRow("never") << 0 << false << false;
    QTest::newRow("always") << 1 << true << true;
  }
  void underlinePerMode() {
    QFETCH(int, mode);
    QFETCH(bool, atRest);
    QFETCH(bool, hovered);
    link_->PreSubclassWindow();
    link_->SetUnderlineMode(mode);
    QCOMPARE(link_->UnderlineMode(), mode);
    QCOMPARE(link_->font().underline(), atRest);
    hover();
    QCOMPARE(link_->font().underline(), hovered);
    // The window is 400x200 and the link sits near its top left corner, so (390, 190) is clear of
    // the link. The hover is not dropped at once, hence the wait that follows.
    QCursor::setPos(window_->mapToGlobal(QPoint(390, 190)));
    QTRY_VERIFY_WITH_TIMEOUT(!link_->IsHovering(), 10000);
    QCOMPARE(link_->font().underline(), atRest);
  }

  void hoverEndsSoonAfterThePointerLeaves() {
    link_->PreSubclassWindow();
    // The timer is found by its object name, so renaming it in the control breaks this test.
    auto* watch = link_->findChild<QTimer*>("pointerWatch");
    QVERIFY(watch);
    QSignalSpy looks(watch, &QTimer::timeout);
    hover();
    // Two timeouts with the pointer still inside show that a tick by itself does not end the
    // hover; the pointer must also have left.
    QTRY_VERIFY_WITH_TIMEOUT(looks.count() >= 2, 10000);
    QVERIFY(link_->IsHovering());  // still over it: the watch keeps the hover
    // The pointer jumps away without any event reaching the link.
    QCursor::setPos(window_->mapToGlobal(QPoint(390, 190)));
    QTRY_VERIFY_WITH_TIMEOUT(!link_->IsHovering(), 10000);
    QCOMPARE(link_->CurrentColor(), kLink);
  }

  // The lines are compared to the letter, including the trailing space and the line break inside
  // the text. Codes 7 and 25 have no line of their own and get the general one with the number
  // filled in.
  void failedOpenBeepsAndNamesTheReason_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("not found") << 2 << "The specified file was not found.";
    QTest::newRow("sharing") << 26 << "A sharing violation occurred. ";
    QTest::newRow("no handler") << 31
                                << "There is no application associated\nwith the given filename extension.";
    QTest::newRow("unknown 7") << 7 << "Unknown Error (7) occurred.";
    QTest::newRow("unknown 25") << 25 << "Unknown Error (25) occurred.";
  }
  void failedOpenBeepsAndNamesTheReason() {
    QFETCH(int, code);
    QFETCH(QString, line);
    // Sets the answer the fake gives to the next open.
    services_.result = code;
    link_->PreSubclassWindow();
    link_->SetTarget(QStringLiteral("https://example.test/"));
    QTest::mouseClick(link_, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(services_.opened, std::vector<std::string>{"https://example.test/"});
    QCOMPARE(services_.beeps, 1);
    // Comparing the whole list also proves that exactly one message was shown.
    QCOMPARE(services_.messages,
             std::vector<std::string>{"Unable to open hyperlink:\n\n" + line.toStdString()});
    QCOMPARE(services_.icons, std::vector<MessageIcon>{MessageIcon::Warning});
    QVERIFY(!link_->IsVisited());
    QCOMPARE(link_->CurrentColor(), kLink);
  }

  // The opener answers after the click returns: no visited look until it
  // says it worked; a failure gives the message.
  void linkWaitsForTheOpenersAnswer() {
    // With defer set, the fake records the open but holds back its answer until answer() is
    // called, so the state in between can be checked.
    services_.defer = true;
    link_->PreSubclassWindow();
    QTest::mouseClick(link_, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(services_.opened.size(), size_t{1});
    QVERIFY(!link_->IsVisited());
    services_.answer(31);
    QVERIFY(!link_->IsVisited());
    QCOMPARE(services_.messages,
             std::vector<std::string>{"Unable to open hyperlink:\n\n" + hyperlink_error_line(31)});
    QTest::mouseClick(link_, Qt::LeftButton, {}, QPoint(5, 5));
    // 42 counts as success: the link turns visited, and the message count stays at the one left by
    // the earlier 31.
    services_.answer(42);
    QVERIFY(link_->IsVisited());
    QCOMPARE(services_.messages.size(), size_t{1});
  }

  void keyboardReachesAndOpensTheLink() {
    link_->PreSubclassWindow();
    // Tab focus is tested as a bit, so a policy that also accepts clicks passes.
    QVERIFY(link_->focusPolicy() & Qt::TabFocus);
    link_->setFocus();
    QTRY_VERIFY(link_->hasFocus());
    QTest::keyClick(link_, Qt::Key_Return);
    QTest::keyClick(link_, Qt::Key_Space);
    // Return and Space each open the link once; having been opened already does not block the
    // second.
    QCOMPARE(services_.opened.size(), size_t{2});
    // Screen readers meet a link they can press.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(link_);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::Link);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("How to use"));
    QVERIFY(reader->state().focusable);
    // Pressing through the accessibility interface takes the same route to the opener, which
    // brings the count from 2 to 3.
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(services_.opened.size(), size_t{3});
  }

  void everyCodeHasALine() {
    QCOMPARE(hyperlink_error_line(0), std::string("The operating system is out\nof memory or resources."));
    QCOMPARE(hyperlink_error_line(32), std::string("The specified dynamic-link library was not found."));
    // A negative code falls to the general line with its sign kept.
    QCOMPARE(hyperlink_error_line(-5), std::string("Unknown Error (-5) occurred."));
  }

 private:
  // Moves the real cursor as well as sending move events. The events start the hover, but the link
  // drops it once the cursor is found elsewhere, so a cursor left outside would end the hover
  // early.
  void hover() {
    const QPoint inside(5, 5);
    QCursor::setPos(link_->mapToGlobal(inside));
    // Two moves: a move to where the last test left the mouse is dropped.
    QTest::mouseMove(link_, inside + QPoint(2, 2));
    QTest::mouseMove(link_, inside);
    QTRY_VERIFY(link_->IsHovering());
  }

  // Declared before window_, so it is destroyed after it and is still there while the link is
  // being torn down.
  corvane::test::FakeDesktop services_;
  std::unique_ptr<QWidget> window_;
  CHyperLink* link_ = nullptr;
};

QTEST_MAIN(TestHyperLink)
#include "hyperlink_test.moc"
