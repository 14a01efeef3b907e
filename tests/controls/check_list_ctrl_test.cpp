/*
 * Drives a list with tick boxes through real mouse and key events and through its row calls, and
 * checks that the box in its header keeps in step with the rows. QtTest runs init before each test
 * and cleanup after it, so every test starts from a new, shown, empty list. The header box exists
 * only once InitHeaderCheck has run, and tests call that before or after adding rows on purpose,
 * since the box starts empty and changes with later row changes. Tool tips, the menu keys and the
 * shortening of long paths are checked on the same list.
 */
#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "controls/check_head_ctrl.h"
#include "controls/check_list_ctrl.h"
#include "controls/grid_line_delegate.h"
#include "controls/path_elision.h"

namespace {

// Which picture the header shows tells its state; before InitHeaderCheck the index is -1, neither
// of these two.
constexpr int kEmpty = CCheckHeadCtrl::kEmptyBoxImage;
constexpr int kTicked = CCheckHeadCtrl::kTickedBoxImage;

// Reaches the header even while HeaderCheck() still returns null. The cast is unchecked, so it
// relies on the list having a CCheckHeadCtrl as its header from the start.
CCheckHeadCtrl* head_of(CCheckListCtrl& list) { return static_cast<CCheckHeadCtrl*>(list.header()); }

void click_header(CCheckListCtrl& list, int section) {
  QHeaderView* head = list.header();
  // The section's viewport position takes scrolling into account, and its middle is well away from
  // the edges, where a press would begin a column resize.
  const QPoint middle(head->sectionViewportPosition(section) + head->sectionSize(section) / 2,
                      head->height() / 2);
  QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, middle);
}

// Clicks a row's own tick box where the style places it.
void click_row_box(CCheckListCtrl& list, int row) {
  QTreeWidgetItem* item = list.topLevelItem(row);
  QStyleOptionViewItem option;
  option.initFrom(list.viewport());
  option.rect = list.visualItemRect(item);
  // The item's rectangle spans all the columns, while the tick box is placed within the first, so
  // the width is cut to that column.
  option.rect.setWidth(list.columnWidth(0));
  // The style has to be told that the cell has a tick box and a text, or it would not work out the
  // place of the box.
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = item->text(0);
  const QRect box =
      list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
}

// Gives the tick of each row from top to bottom, so a test can compare the whole list at once.
QList<bool> ticks(const CCheckListCtrl& list) {
  QList<bool> states;
  for (int row = 0; row < list.RowCount(); ++row) states.append(list.IsChecked(row));
  return states;
}

}  // namespace

class TestCheckListCtrl : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    list_ = std::make_unique<CCheckListCtrl>();
    list_->resize(600, 300);
    for (int column = 0; column < CCheckListCtrl::kColumnCount; ++column)
      list_->SetColumnHeading(column, QStringLiteral("c%1").arg(column));
    list_->show();
    // Clicks and visual rectangles need a window that is on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
  }
  void cleanup() { list_.reset(); }

  void rowChangesBeforeInstallLeaveTheHeaderAlone() {
    list_->InsertRow(0, {"a"});
    list_->SetChecked(0, false);
    QCOMPARE(list_->HeaderCheck(), nullptr);
    QCOMPARE(head_of(*list_)->ImageIndex(), -1);
    QVERIFY(list_->InitHeaderCheck());
    QVERIFY(list_->HeaderCheck());
    // The only row is unticked here, so this does not show whether installing looks at the rows;
    // textChangeLeavesTheHeaderAlone settles that with ticked ones.
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kEmpty);
    QVERIFY(list_->InitHeaderCheck());  // a second install changes nothing
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kEmpty);
  }

  void headerShowsItsPictureFromBitmap292() {
    list_->InitHeaderCheck();
    const CCheckHeadCtrl* head = list_->HeaderCheck();
    for (int index : {kEmpty, kTicked}) {
      const QImage cell = head->Image(index).toImage();
      QCOMPARE(cell.size(), QSize(16, 16));
      QCOMPARE(qAlpha(cell.pixel(0, 0)), 0);          // magenta corner is transparent
      QVERIFY(qGray(cell.pixel(4, 10)) > 235);        // white inside the box
    }
    QVERIFY(head->Image(kEmpty).toImage() != head->Image(kTicked).toImage());
    // The picture must also come out of the model's header data for column 0, not only from the
    // header object.
    const QVariant shown = list_->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole);
    QVERIFY(shown.canConvert<QIcon>());
  }

  void headerFollowsRowClicks() {
    list_->InitHeaderCheck();
    // InsertRow ticks a row unless told otherwise, so three plain inserts leave the header ticked.
    for (int row = 0; row < 3; ++row) list_->InsertRow(row, {QString::number(row)});
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kTicked);

    // One empty box among three is enough to empty the header's.
    click_row_box(*list_, 1);
    QCOMPARE(ticks(*list_), (QList<bool>{true, false, true}));
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kEmpty);

    click_row_box(*list_, 1);
    QCOMPARE(ticks(*list_), (QList<bool>{true, true, true}));
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kTicked);
  }

  void headerClickTicksThenUnticksEveryRow() {
    list_->InitHeaderCheck();
    // Only row 1 starts ticked, so the first header click has to change rows 0 and 2 and leave row
    // 1 as it is.
    for (int row = 0; row < 3; ++row) list_->InsertRow(row, {QString::number(row)}, row == 1);
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kEmpty);
    // The spy is set up after the inserts, so it counts only what the header click changes.
    QSignalSpy changes(list_.get(), &CCheckListCtrl::RowCheckChanged);

    click_header(*list_, 0);
    QCOMPARE(ticks(*list_), (QList<bool>{true, true, true}));
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kTicked);
    QCOMPARE(changes.count(), 2);  // only the rows that changed

    click_header(*list_, 0);
    QCOMPARE(ticks(*list_), (QList<bool>{false, false, false}));
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kEmpty);
  }

  void clickOnAnotherSectionChangesNothingAndNeverSorts() {
    list_->InitHeaderCheck();
    // These names are in neither rising nor falling order, so a sort in either direction would
    // move them. They go into column 1 as well, since that is the section clicked.
    const QStringList names = {"b", "c", "a"};
    for (int row = 0; row < names.size(); ++row) list_->InsertRow(row, {names[row], names[row]}, false);
    // Two clicks, because a sorting header would turn its direction round on the second.
    click_header(*list_, 1);
    click_header(*list_, 1);
    QCOMPARE(ticks(*list_), (QList<bool>{false, false, false}));
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kEmpty);
    for (int row = 0; row < names.size(); ++row) QCOMPARE(list_->Text(row, 1), names[row]);
    QVERIFY(!list_->isSortingEnabled());
    QVERIFY(!list_->header()->isSortIndicatorShown());
  }

  void headerClickOnEmptyListFlipsOnlyTheBox() {
    list_->InitHeaderCheck();
    // With no rows to tick, the box still turns from empty to ticked and back with each click.
    click_header(*list_, 0);
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kTicked);
    QCOMPARE(list_->RowCount(), 0);
    click_header(*list_, 0);
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kEmpty);
  }

  void rowWithoutBoxCountsAsTicked() {
    list_->InitHeaderCheck();
    // Added past InsertRow, so the item has no check state at all. It must not count as an empty
    // box, or the header would stay empty when the ticked row follows.
    list_->addTopLevelItem(new QTreeWidgetItem(QStringList{"no box"}));
    list_->InsertRow(1, {"ticked"});
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kTicked);
  }

  void textChangeLeavesTheHeaderAlone() {
    list_->InsertRow(0, {"a"});
    list_->InsertRow(1, {"b"});
    list_->InitHeaderCheck();  // every row ticked, yet the box starts empty
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kEmpty);
    // Both rows are ticked, so if a text change made the header look at the rows again, its box
    // would turn ticked.
    list_->SetText(0, 6, QStringLiteral("done"));
    list_->SetText(1, 0, QStringLiteral("renamed"));
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kEmpty);
    QCOMPARE(list_->Text(0, 6), QStringLiteral("done"));

    // A real change of a tick does bring the header up to date: off and on again leaves no empty
    // box.
    list_->SetChecked(1, false);
    list_->SetChecked(1, true);
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kTicked);
  }

  // The header follows a count of empty boxes: rows removed or cleared away
  // must leave it.
  void headerCountFollowsRowsThatGo() {
    list_->InitHeaderCheck();
    list_->InsertRow(0, {"a"});
    list_->InsertRow(1, {"b"}, false);
    list_->InsertRow(2, {"c"});
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kEmpty);
    list_->RemoveRow(1);  // the one empty box goes
    // Unticking and ticking row 0 makes the header act on its count. The right count goes from 0
    // to 1 and back to 0, ticked; if the removed row were still counted it would go 1, 2, 1 and
    // the box would stay empty.
    list_->SetChecked(0, false);
    list_->SetChecked(0, true);
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kTicked);
    // Row 0 is left empty when the list is cleared, so the count has to return to 0 for the ticked
    // "d" to tick the header.
    list_->SetChecked(0, false);
    list_->Clear();
    list_->InsertRow(0, {"d"});
    QCOMPARE(list_->HeaderCheck()->ImageIndex(), kTicked);
  }

  void cellTipsShowTheWholeTextOrTheCellsOwnTip() {
    // Over 200 characters, far too wide for its column, so the cell cannot show it whole.
    const QString path = "/media/" + QString(200, 'x') + "/holiday.mp4";
    list_->InsertRow(0, {path, "mp4", "", "", "", "", "Failed"});
    list_->topLevelItem(0)->setData(6, Qt::ToolTipRole, "No video stream");
    list_->setToolTip("Drop files here");
    // The path gives way in its middle, the other columns at their end.
    struct Options : GridLineDelegate {
      using GridLineDelegate::GridLineDelegate;
      using GridLineDelegate::initStyleOption;
    } options(nullptr);
    for (int column : {0, 6}) {
      QStyleOptionViewItem option;
      options.initStyleOption(&option, list_->model()->index(0, column));
      QCOMPARE(option.textElideMode, column == 0 ? Qt::ElideMiddle : Qt::ElideRight);
    }
    // Sends the event a resting pointer would cause and returns the text of the tip then showing,
    // which is empty if there is none.
    const auto tip_at = [&](const QPoint& at) {
      QHelpEvent help(QEvent::ToolTip, at, list_->viewport()->mapToGlobal(at));
      QApplication::sendEvent(list_->viewport(), &help);
      return QToolTip::text();
    };
    const QRect first = list_->visualRect(list_->model()->index(0, 0));
    QCOMPARE(tip_at(first.center()), path);
    QCOMPARE(tip_at(list_->visualRect(list_->model()->index(0, 6)).center()), QStringLiteral("No video stream"));
    // Five pixels above the bottom of the viewport is below the only row, so no cell is hit and
    // the list's own tip must show.
    QCOMPARE(tip_at(QPoint(first.center().x(), list_->viewport()->height() - 5)), QStringLiteral("Drop files here"));
  }

  // As a right click on the current row asks, whatever the pointer's place.
  void menuKeyAndShiftF10AskForTheCurrentRowsMenu() {
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy asks(list_.get(), &QWidget::customContextMenuRequested);
    for (int row = 0; row < 3; ++row) list_->InsertRow(row, {QStringLiteral("row %1").arg(row)});
    list_->setFocus();
    // The middle row is made current, so an answer for the first or last row would be noticed.
    list_->setCurrentItem(list_->topLevelItem(1));
    QTest::keyClick(list_.get(), Qt::Key_Menu);
    QTest::keyClick(list_.get(), Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(asks.count(), 2);
    // The signal carries a point in the viewport, and the menu's owner finds the row from it, so
    // the point must lie on the current row.
    for (const QList<QVariant>& ask : asks) QCOMPARE(list_->itemAt(ask.at(0).toPoint()), list_->topLevelItem(1));
    // F10 without Shift must not ask for a menu.
    QTest::keyClick(list_.get(), Qt::Key_F10);
    QCOMPARE(asks.count(), 2);
  }

  // The file's name stays whole; the folder gives way in its middle.
  void longPathsKeepTheFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("room");  // a text as wide as the room
    QTest::addColumn<QString>("ends");
    QTest::addColumn<QString>("starts");
    const QString path = "/home/someone/videos/2024/summer holiday/trip_a.mp4";
    // With the whole path expected at both ends, nothing may be cut when the room is just enough.
    QTest::newRow("fits") << path << path << path << path;
    // Only the first few characters are pinned, as how many of the folder's letters fit depends on
    // the font.
    QTest::newRow("folder shortened") << path << "/home/som…/trip_a.mp4"
                                      << "/trip_a.mp4"
                                      << "/ho";
    QTest::newRow("folder gone") << path << "…/trip_a.mp4"
                                 << "…/trip_a.mp4"
                                 << "…/trip_a.mp4";
    QTest::newRow("name cut in its middle") << path << "…/tr….mp4"
                                            << ".mp4"
                                            << "…";
    QTest::newRow("no folder") << "trip_of_the_summer.mp4"
                               << "trip_o….mp4"
                               << ".mp4"
                               << "trip";
  }
  void longPathsKeepTheFileName() {
    QFETCH(QString, path);
    QFETCH(QString, room);
    QFETCH(QString, ends);
    QFETCH(QString, starts);
    const QFontMetrics metrics(list_->font());
    // The room is measured in the list's own font, so the cases hold on any machine; the extra
    // pixel lets a text of exactly that width fit.
    const int width = metrics.horizontalAdvance(room) + 1;
    const QString shown = elided_path(path, metrics, width);
    QVERIFY2(shown.endsWith(ends) && shown.startsWith(starts), qPrintable(shown));
    QVERIFY(metrics.horizontalAdvance(shown) <= width);
  }

  void rowApiKeepsRowsInOrder() {
    list_->InsertRow(0, {"first", "ext"});
    list_->InsertRow(5, {"last"});  // past the end: appended
    // Pushes "last" from row 1 to row 2.
    list_->InsertRow(1, {"middle"}, false);
    QCOMPARE(list_->RowCount(), 3);
    QCOMPARE(list_->Text(1, 0), QStringLiteral("middle"));
    QCOMPARE(list_->Text(0, 1), QStringLiteral("ext"));
    QCOMPARE(ticks(*list_), (QList<bool>{true, false, true}));

    // Selected from the bottom up, yet SelectedRows must give the rows in rising order.
    list_->topLevelItem(2)->setSelected(true);
    list_->topLevelItem(0)->setSelected(true);
    QCOMPARE(list_->SelectedRows(), (QList<int>{0, 2}));

    list_->RemoveRow(1);
    QCOMPARE(list_->Text(1, 0), QStringLiteral("last"));
    list_->Clear();
    QCOMPARE(list_->RowCount(), 0);
    // Clearing takes the rows but leaves the headings that init set.
    QCOMPARE(list_->ColumnHeading(3), QStringLiteral("c3"));
  }

 private:
  std::unique_ptr<CCheckListCtrl> list_;
};

// Supplies main with a QApplication. The .moc file has to be included after the class, because a
// Q_OBJECT class defined in a .cpp file gets its generated code that way.
QTEST_MAIN(TestCheckListCtrl)
#include "check_list_ctrl_test.moc"
