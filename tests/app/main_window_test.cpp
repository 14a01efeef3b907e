// The main window without conversions: start-up texts and choices, the
// closing sequence, the keys, the list commands and the Start checks.
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTranslator>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

#include "app/interface_language.h"
#include "app/velmora_dlg.h"
#include "controls/check_head_ctrl.h"
#include "controls/check_list_ctrl.h"
#include "controls/hyperlink.h"
#include "engine/run/job_record.h"
#include "presets/text_catalogue.h"
#include "support/clips.h"
#include "support/program_folder.h"
#include "support/window_test.h"
#include "ui_main_window.h"
#include "ui_progress_dialog.h"

namespace pf = program_folder;
using corvane::test::kChineseSettings;

namespace {

// Works on UTF-16 units and stops at the first one in three blocks: the CJK ideographs, the CJK
// punctuation and the full-width forms. Punctuation alone is therefore enough: a text whose only
// such character is a full-width colon (U+FF1A) counts as Chinese. An empty text gives false.
bool has_chinese(const QString& text) {
  for (const QChar c : text) {
    if ((c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) || (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) ||
        (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF))
      return true;
  }
  return false;
}

// Rows of a data-driven test: the language file, in each language.
void both_languages() {
  // The column name has to match the QFETCH variable in the tests that use these rows. Columns and
  // rows go into the table of the test being prepared, so this may be called only from a _data
  // function.
  QTest::addColumn<QByteArray>("file");
  QTest::newRow("English") << QByteArray("English.ini");
  QTest::newRow("Chinese") << QByteArray("Chinese.ini");
}

}  // namespace

class MainWindowTest : public corvane::test::WindowTest {
  Q_OBJECT

 private slots:

  // No settings are written here, so these are the texts and choices of the window as the fixture
  // sets it up. The quality, size and frame-rate lists start on "same as source"; the two audio
  // lists start on fixed values.
  void opensWithTheLanguageTextsAndDefaultChoices() {
    CVelmoraDlg dlg;
    dlg.show();
    auto& ui = dlg.Controls();
    QCOMPARE(dlg.windowTitle(), QString("Corvane 视频转换器 V1.0"));
    QCOMPARE(ui.fileList->ColumnHeading(0), QString("源文件"));
    QCOMPARE(ui.fileList->ColumnHeading(4), QString());  // no key feeds the bit-rate heading
    QCOMPARE(ui.fileList->ColumnHeading(7), QString("profile"));
    QCOMPARE(ui.howToLink->text(), QString("使用帮助"));
    QCOMPARE(ui.howToLink->Target(), QString("https://corvane.example/help"));
    QCOMPARE(ui.formatList->currentText(), QString("MP4 - (H264 AAC) AVC(*.mp4)"));
    QCOMPARE(ui.videoQualityList->currentText(), QString("与源文件相同"));
    QCOMPARE(ui.sizeList->currentText(), QString("与源文件相同"));
    QCOMPARE(ui.frameRateList->currentText(), QString("与源文件相同"));
    QCOMPARE(ui.sampleRateList->currentText(), QString("44100 Hz"));
    QCOMPARE(ui.audioQualityList->currentText(), QString("64 kbps"));
    QCOMPARE(ui.addFileButton->toolTip(), QString("添加视频文件"));
    QCOMPARE(ui.fileList->toolTip(), QString("拖放文件到这里"));
    QCOMPARE(ui.removeAllButton->toolTip(), QString("删除所有文件"));
    QCOMPARE(ui.optionsGroup->title(), QString("设置视频参数"));
    QCOMPARE(ui.formatLabel->text(), QString("视频格式:"));
    QCOMPARE(ui.outputFolderLabel->text(), QString("输出目录"));
    QCOMPARE(ui.addFileButton->text(), QString("添加"));
  }

  // Two ways of having no usable language file: the settings name none, or they name one that does
  // not exist. Each row gives the locale that has to decide instead, and the title that proves
  // which language was taken. All rows keep a [PATH] entry, to show that the saved folder survives
  // the fallback.
  void withoutAReadableLanguageFileTheLocalePicksOne_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("title");
    QTest::newRow("none named, Chinese") << QByteArray("[PATH]\nname=/some/folder\n") << QByteArray("zh_CN.UTF-8")
                                         << QString("Corvane 视频转换器 V1.0");
    QTest::newRow("none named, German") << QByteArray("[PATH]\nname=/some/folder\n") << QByteArray("de_DE.UTF-8")
                                        << QString("Corvane Videokonverter 1.0");
    QTest::newRow("missing file") << QByteArray("[LANGUAGE]\nfile=Gone.ini\n[PATH]\nname=/some/folder\n")
                                  << QByteArray("en_US") << QString("Corvane Video Converter 1.0");
  }
  void withoutAReadableLanguageFileTheLocalePicksOne() {
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, locale);
    QFETCH(QString, title);
    pf::write_settings(settings);
    // LC_ALL has to be set before the window is built and is put back before the first comparison,
    // because a failing QCOMPARE returns at once and would leave the changed locale to the tests
    // that follow.
    const QByteArray old = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    CVelmoraDlg dlg;
    dlg.show();
    qputenv("LC_ALL", old);
    QCOMPARE(dlg.windowTitle(), title);
    // The title could be right while the rest of the texts failed to load; a filled first heading
    // shows that the list got its texts as well.
    QVERIFY(!dlg.Controls().fileList->ColumnHeading(0).isEmpty());
    QCOMPARE(dlg.Controls().outputFolderBox->currentText(), QString("/some/folder"));
  }

  // Screen readers hear each control by what it does, in the interface language.
  void controlsHaveNamesAndRolesForScreenReaders() {
    CVelmoraDlg dlg;
    dlg.show();
    auto& ui = dlg.Controls();
    // The control is held as a plain QObject because that is what the accessibility query takes,
    // so one table serves buttons, lists, the link and the header box alike.
    struct Case {
      QObject* control;
      QString name;
      QAccessible::Role role;
    };
    const Case cases[] = {
        {ui.addFileButton, "添加文件", QAccessible::Button},
        {ui.removeButton, "删除", QAccessible::Button},
        {ui.removeAllButton, "删除所有文件", QAccessible::Button},
        {ui.startButton, "开始", QAccessible::Button},
        {ui.browseButton, "浏览", QAccessible::Button},
        {ui.openFolderButton, "打开目录", QAccessible::Button},
        {ui.howToLink, "使用帮助", QAccessible::Link},
        {ui.fileList, "文件列表", QAccessible::Tree},
        {ui.fileList->HeaderCheck(), "全部勾选", QAccessible::CheckBox},
        {ui.formatList, "视频格式", QAccessible::ComboBox},
        {ui.videoQualityList, "视频质量", QAccessible::ComboBox},
        {ui.sizeList, "视频大小", QAccessible::ComboBox},
        {ui.frameRateList, "视频帧率", QAccessible::ComboBox},
        {ui.audioQualityList, "音频质量", QAccessible::ComboBox},
        {ui.sampleRateList, "采样率", QAccessible::ComboBox},
        {ui.outputFolderBox, "输出目录", QAccessible::ComboBox},
        {ui.allTracksBox, "保留全部音轨和字幕", QAccessible::CheckBox},
        {ui.skipDoneBox, "跳过已转换的文件", QAccessible::CheckBox},
    };
    // The query gives null for an object without an accessibility interface, so that is checked
    // before the name and the role are read through it.
    for (const Case& c : cases) {
      QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(c.control);
      QVERIFY(reader);
      QCOMPARE(reader->text(QAccessible::Name), c.name);
      QCOMPARE(reader->role(), c.role);
    }
  }

  // The header box is found walking down from the window, as screen readers
  // walk, called in the interface language and with its state.
  void headerBoxIsInTheAccessibilityTree() {
    CVelmoraDlg dlg;
    dlg.show();
    CCheckHeadCtrl* head = dlg.Controls().fileList->HeaderCheck();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dlg);
    QAccessibleInterface* found = nullptr;
    // Checks the links in both directions for each child passed on the way: the index found from
    // the child must be the one used to reach it, and its parent must be the window. A reader that
    // steps to a sibling or back up relies on both. The walk ends at the header box.
    for (int i = 0; i < window->childCount() && !found; ++i) {
      QAccessibleInterface* child = window->child(i);
      QCOMPARE(window->indexOfChild(child), i);
      QVERIFY(child->parent() == window);
      if (child->object() == head) found = child;
    }
    QVERIFY(found);
    QCOMPARE(found->role(), QAccessible::CheckBox);
    QCOMPARE(found->text(QAccessible::Name), QString("全部勾选"));
    QVERIFY(!found->state().checked);
    // One ticked row in an otherwise empty list means that every row is ticked, so the box turns
    // checked. The state is read again through the interface found earlier, which must report the
    // present state and not the one at the time of the walk.
    dlg.Controls().fileList->InsertRow(0, {"/v/a.avi"}, true);
    QVERIFY(found->state().checked);
  }

  // Tab goes through the window top to bottom, left to right, Start last;
  // Enter presses a skinned button.
  void tabFollowsTheWindowAndEnterPresses() {
    CVelmoraDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto& ui = dlg.Controls();
    // The expected order, with the header box directly after the list it belongs to. The number of
    // entries also sets how often Tab is pressed below, so a control added to the tab chain has to
    // be added here at its place.
    const QList<QWidget*> expected{ui.fileList,         ui.fileList->HeaderCheck(),
                                   ui.howToLink,        ui.addFileButton,
                                   ui.removeButton,     ui.removeAllButton,
                                   ui.formatList,       ui.videoQualityList,
                                   ui.sizeList,         ui.frameRateList,
                                   ui.allTracksBox,     ui.audioQualityList,
                                   ui.sampleRateList,   ui.skipDoneBox,
                                   ui.outputFolderBox,  ui.browseButton,
                                   ui.openFolderButton, ui.startButton};
    ui.fileList->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ui.fileList->hasFocus());
    QList<QWidget*> order;
    // The focus is noted before each press, so the first entry is the list itself and the
    // eighteenth is Start; the last press only moves on from Start.
    for (int presses = 0; presses < expected.size(); ++presses) {
      QWidget* focus = QApplication::focusWidget();
      // The folder box's text field stands for the box.
      while (focus && !expected.contains(focus)) focus = focus->parentWidget();
      // If neither the focus widget nor a parent of it is expected, the climb ends at null and
      // null is noted, so the comparison below fails at that position.
      order << focus;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, expected);

    ui.openFolderButton->setFocus(Qt::TabFocusReason);
    int opened = 0;
    // Takes every receiver off the button's clicked signal, so that the press is only counted and
    // no folder is opened. The window must also still be visible afterwards: Return in a dialog
    // can otherwise reach a default button and close it.
    QObject::disconnect(ui.openFolderButton, &QAbstractButton::clicked, nullptr, nullptr);
    connect(ui.openFolderButton, &QAbstractButton::clicked, this, [&opened] { ++opened; });
    QTest::keyClick(ui.openFolderButton, Qt::Key_Return);
    QTRY_COMPARE(opened, 1);
    QVERIFY(dlg.isVisible());
  }

  // Tab reaches the skinned buttons, which then show a focus frame, and the
  // header box, which Space toggles.
  void keyboardReachesTheButtonsAndTheHeaderBox() {
    CVelmoraDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto& ui = dlg.Controls();
    // Taken before Start has the focus, as the picture to compare with. The 30 presses that follow
    // are only an upper bound that keeps a broken tab chain from looping for ever; the loop ends
    // as soon as Start is reached.
    const QImage plain = ui.startButton->grab().toImage();
    for (int presses = 0; presses < 30 && !ui.startButton->hasFocus(); ++presses)
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dlg, Qt::Key_Tab);
    QVERIFY(ui.startButton->hasFocus());
    QVERIFY(ui.startButton->grab().toImage() != plain);

    // One row ticked and one not, so the header box begins unticked. The first Space must tick
    // both rows and the second must untick both, which shows that the box sets all rows to one
    // state and does not flip each of them.
    ui.fileList->InsertRow(0, {"/v/a.avi"}, true);
    ui.fileList->InsertRow(1, {"/v/b.avi"}, false);
    CCheckHeadCtrl* head = ui.fileList->HeaderCheck();
    QVERIFY(head->focusPolicy() & Qt::TabFocus);
    head->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(head->hasFocus());
    QTest::keyClick(head, Qt::Key_Space);
    QVERIFY(ui.fileList->IsChecked(0) && ui.fileList->IsChecked(1));
    // The drawn image and the state told to screen readers are checked side by side, since a box
    // could look ticked and still be announced as unticked.
    QCOMPARE(head->ImageIndex(), CCheckHeadCtrl::kTickedBoxImage);
    QVERIFY(QAccessible::queryAccessibleInterface(head)->state().checked);
    QTest::keyClick(head, Qt::Key_Space);
    QVERIFY(!ui.fileList->IsChecked(0) && !ui.fileList->IsChecked(1));
  }

  // Every text a user or a screen reader meets comes from the language file:
  // no Chinese in the English windows, no English in the Chinese ones (the
  // product's name, the version and the preset entries are the same in both).
  void everyTextIsInTheChosenLanguage_data() {
    both_languages();
  }
  void everyTextIsInTheChosenLanguage() {
    QFETCH(QByteArray, file);
    const bool english = file == "English.ini";
    // Replaces the settings with nothing but the language choice, so the texts seen below depend
    // on the row of the test alone.
    pf::write_settings("[LANGUAGE]\nfile=" + file + "\n");
    CVelmoraDlg dlg;  // brings Qt's own texts in its language
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto& ui = dlg.Controls();
    ui.fileList->InsertRow(0, {"/v/a.avi"});
    // Collects every text first and judges them all at the end. The window title is put in by hand
    // because look_at visits only the children of a window.
    QStringList seen = {dlg.windowTitle()};
    // Goes through all descendants, at any depth, and takes the tool tip, the accessible texts and
    // the visible text of each kind of widget. Descendants include the widgets of other windows
    // owned by this one, hence the test on window().
    const auto look_at = [&seen](QWidget& window) {
      for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window) continue;  // the progress dialog is looked at when shown
        seen << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription();
        if (QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget))
          seen << reader->text(QAccessible::Name) << reader->text(QAccessible::Description);
        if (auto* label = qobject_cast<QLabel*>(widget)) seen << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) seen << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget)) seen << group->title();
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
          for (int i = 0; i < box->count(); ++i) seen << box->itemText(i);
        }
      }
    };
    look_at(dlg);
    for (int column = 0; column < CCheckListCtrl::kColumnCount; ++column) seen << ui.fileList->ColumnHeading(column);
    // The row menu, read while it is up.
    QTimer::singleShot(0, [&seen] {
      // Runs inside the event loop of the open menu. Closing the menu here is what lets the signal
      // below return; without it the test would wait for a user.
      if (QWidget* menu = QApplication::activePopupWidget()) {
        for (QAction* action : menu->actions()) seen << action->text();
        menu->close();
      }
    });
    const QPoint row = ui.fileList->visualItemRect(ui.fileList->topLevelItem(0)).center();
    // Does not return until the menu is closed, so the timer above has to be queued first.
    emit ui.fileList->customContextMenuRequested(row);
    // The progress dialog is shown before it is read, and its title is added separately for the
    // same reason as that of the main window.
    CAVConvertDlg& progress = dlg.ProgressDialog();
    progress.show();
    seen << progress.windowTitle();
    look_at(progress);
    progress.hide();
    // Messages: a folder that is not there, a list with nothing ticked, a
    // folder box left empty, a folder that is a file.
    desktop_.folder_answers.push_back("/no/such/folder");
    // Browse takes the answer queued just above as the folder the user chose, and must refuse it
    // with a message.
    dlg.OnBrowse();
    ui.fileList->SetChecked(0, false);
    dlg.OnStart();
    ui.outputFolderBox->setEditText("");
    dlg.OnOpenFolder();
    QTemporaryDir scratch;
    const QString not_folder = scratch.filePath("a.avi");
    // Opening for writing creates the file, and the temporary object closes it at once. What is
    // left is a path that exists but is no folder.
    QVERIFY(QFile(not_folder).open(QIODevice::WriteOnly));
    ui.outputFolderBox->setEditText(not_folder);
    dlg.OnOpenFolder();
    // Exactly four, one for each step above. If a step gave no message, its text would go
    // unchecked and the language test would pass without having seen it.
    QCOMPARE(desktop_.messages.size(), size_t{4});
    for (const std::string& message : desktop_.messages) seen << QString::fromStdString(message);
    // Never shown: the standard buttons get their captions from Qt's own translations when they
    // are made, which is all that is needed here.
    QMessageBox box(QMessageBox::NoIcon, "t", "m", QMessageBox::Ok | QMessageBox::Cancel);
    seen << box.button(QMessageBox::Ok)->text() << box.button(QMessageBox::Cancel)->text();
    seen.removeAll(QString());
    // What may be Latin in Chinese: the name, the version, preset entries, the hidden profile heading.
    const QRegularExpression same_in_both("https://\\S+|Corvane|V1\\.0|MP4|H264|AAC|AVC|mp4|kbps|fps|Hz|profile|OK");
    for (const QString& text : seen) {
      if (english) {
        QVERIFY2(!has_chinese(text), qPrintable(text));
      } else {
        // Works on a copy, since remove() changes the string it is called on. Example: "MP4 -
        // (H264 AAC) AVC(*.mp4)" loses MP4, H264, AAC, AVC and mp4, which leaves only signs and
        // passes; any Latin letter still left fails the test and is printed with its whole text.
        QVERIFY2(!QString(text).remove(same_in_both).contains(QRegularExpression("[A-Za-z]")), qPrintable(text));
      }
    }
    // A text that must have been collected, so that the loop above cannot pass because the
    // captions were missed. In Chinese it has a space that the tool tip of the same button lacks,
    // so it is the caption that is found.
    QVERIFY(seen.contains(english ? "Remove all" : "删除 所有文件"));  // a caption drawn on its skin
  }

  // Checks the loading of Qt's translations without a main window: the catalogue says which
  // language, the translator takes the texts, and a message box made afterwards shows them.
  void chineseBringsQtsOwnTextsInChinese() {
    corvane::presets::TextCatalogue texts;
    texts.load(pf::folder().toStdString() + "/languages/Chinese.ini");
    QTranslator qt_texts;
    QVERIFY(corvane::install_qt_translations(texts, qt_texts));
    QMessageBox box(QMessageBox::NoIcon, "t", "m", QMessageBox::Ok | QMessageBox::Cancel);
    QVERIFY2(has_chinese(box.button(QMessageBox::Cancel)->text()), qPrintable(box.button(QMessageBox::Cancel)->text()));
    // The translator is a local object and acts on the whole application, so it is taken out
    // before the test ends; otherwise later windows could be built with its texts.
    QCoreApplication::removeTranslator(&qt_texts);
  }

  void savedChoicesAreSelectedAgain() {
    // Covers valid and unusable saved values together. Size 10 and sample rate 3 are list
    // positions and give 480*720 and 32000 Hz. Quality 99 lies past the end of its list and leaves
    // nothing selected, and the saved format also leaves its list without a selection.
    pf::write_settings(kChineseSettings + "[JOIN]\nformat=1\nsize=10\nsamplerate=3\nquality=99\n");
    CVelmoraDlg dlg;
    dlg.show();
    auto& ui = dlg.Controls();
    QCOMPARE(ui.formatList->currentIndex(), -1);
    QCOMPARE(ui.sizeList->currentText(), QString("480*720"));
    QCOMPARE(ui.sampleRateList->currentText(), QString("32000 Hz"));
    QCOMPARE(ui.videoQualityList->currentIndex(), -1);
  }

  void closingWritesTheJoinKeysInOrder() {
    CVelmoraDlg dlg;
    dlg.show();
    // One changed choice and one cleared one; the remaining lists keep their start values. A list
    // with no selection must be saved as -1, not left out.
    dlg.Controls().sizeList->setCurrentIndex(3);
    dlg.Controls().sampleRateList->setCurrentIndex(-1);
    QVERIFY(dlg.close());
    QVERIFY(!dlg.isVisible());
    const QByteArray settings = pf::read_settings();
    // Takes everything from the section heading to the end of the file, so the comparison also
    // requires [JOIN] to be the last section, with no key after skipdone.
    const QByteArray join = settings.mid(settings.indexOf("[JOIN]"));
    QCOMPARE(
        join.trimmed(),
        QByteArray("[JOIN]\nquality=0\nsize=3\nframerate=0\naudioquality=0\nsamplerate=-1\nalltracks=0\nskipdone=0"));
    // The chosen format is not among the saved keys, so it is not carried over to the next start.
    QVERIFY(!settings.contains("format="));

    CVelmoraDlg next;  // the next start shows the same choices
    next.show();
    QCOMPARE(next.Controls().sizeList->currentIndex(), 3);
    QCOMPARE(next.Controls().sampleRateList->currentIndex(), -1);
    QCOMPARE(next.Controls().videoQualityList->currentIndex(), 0);
  }

  // A plain QDialog closes on Escape, and Return can press its default button. Here neither may
  // happen, and Return typed in the folder box must not do it from there either.
  void enterAndEscapeLeaveTheWindowOpen() {
    CVelmoraDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Return);
    QTest::keyClick(dlg.Controls().outputFolderBox->lineEdit(), Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    // [JOIN] is written by the closing sequence, so its absence shows that the sequence did not
    // run, not even partly with the window left visible.
    QVERIFY(!pf::read_settings().contains("[JOIN]"));
  }

  void pressingTheBackgroundOrALabelDragsTheWindowButNotTheLink() {
    CVelmoraDlg dlg;
    dlg.move(100, 100);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Press, one move and release, all in the widget's own coordinates. The move event is built by
    // hand so that it carries the held left button and the matching screen position, which a drag
    // handler needs to work out how far to go.
    auto drag = [](QWidget* widget, QPoint from, QPoint by) {
      QTest::mousePress(widget, Qt::LeftButton, {}, from);
      QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(widget->mapToGlobal(from + by)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(widget, &move);
      QTest::mouseRelease(widget, Qt::LeftButton, {}, from + by);
    };
    const QPoint start = dlg.pos();
    drag(&dlg, QPoint(650, 480), QPoint(30, 20));
    QCOMPARE(dlg.pos(), start + QPoint(30, 20));
    drag(dlg.Controls().formatLabel, QPoint(5, 5), QPoint(-10, 5));
    // The two drags add up: 30 - 10 = 20 across and 20 + 5 = 25 down. The later drags on the list
    // and the link must leave exactly this position.
    QCOMPARE(dlg.pos(), start + QPoint(20, 25));
    // A press on a list does not move the window.
    drag(dlg.Controls().sizeList, QPoint(5, 5), QPoint(40, 40));
    QCOMPARE(dlg.pos(), start + QPoint(20, 25));
    // Nor does one on the link.
    drag(dlg.Controls().howToLink, QPoint(3, 3), QPoint(40, 40));
    QCOMPARE(dlg.pos(), start + QPoint(20, 25));
    // Also closes whatever the press on the list may have opened, so that no popup is left to take
    // the events of the next test.
    QApplication::closeAllWindows();
  }

  void removeTakesTheUpperSelectedRowAndSelectsItsSuccessor() {
    CVelmoraDlg dlg;
    dlg.show();
    CCheckListCtrl& list = *dlg.Controls().fileList;
    for (int i = 0; i < 4; ++i) list.InsertRow(i, {QString("/v/%1.avi").arg(i)});
    // Rows 1 and 3 are selected, but one call removes only row 1. Rows 0, 2 and 3 remain, so
    // position 1 now holds 2.avi. It becomes the only selected row, and the old selection of 3.avi
    // is dropped.
    list.topLevelItem(1)->setSelected(true);
    list.topLevelItem(3)->setSelected(true);
    dlg.OnRemove();
    QCOMPARE(list.RowCount(), 3);
    QCOMPARE(list.Text(1, 0), QString("/v/2.avi"));
    QCOMPARE(list.SelectedRows(), QList<int>{1});

    list.clearSelection();
    // The last row has no successor, so the selection goes to the row that is now last: position 1
    // of the two that remain.
    list.topLevelItem(2)->setSelected(true);  // the last row
    dlg.OnRemove();
    QCOMPARE(list.RowCount(), 2);
    QCOMPARE(list.SelectedRows(), QList<int>{1});

    list.clearSelection();
    dlg.OnRemove();  // nothing selected: nothing happens
    QCOMPARE(list.RowCount(), 2);

    dlg.OnRemoveAll();
    QCOMPARE(list.RowCount(), 0);
  }

  void deleteKeyInTheFolderBoxRemovesTheRowInstead() {
    CVelmoraDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    CCheckListCtrl& list = *dlg.Controls().fileList;
    list.InsertRow(0, {"/v/a.avi"});
    list.InsertRow(1, {"/v/b.avi"});
    list.topLevelItem(0)->setSelected(true);
    QLineEdit* edit = dlg.Controls().outputFolderBox->lineEdit();
    edit->setText("/out");
    edit->setFocus();
    // With the cursor in front of the text, Delete would normally erase the first character. The
    // unchanged text therefore shows that the key never reached the field, and the row count shows
    // where it went.
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QString("/out"));
    QCOMPARE(list.RowCount(), 1);
    QCOMPARE(list.Text(0, 0), QString("/v/b.avi"));
  }

  void progressDialogStopAndBoxReachTheWindow() {
    CVelmoraDlg dlg;
    dlg.show();
    // The job record is shared by the whole process, so the flag is cleared before the test, to
    // prove that Stop sets it, and again afterwards, so that no later test starts out cancelled.
    corvane::job_record().cancel_requested = false;
    CAVConvertDlg& progress = dlg.ProgressDialog();
    progress.show();
    progress.Controls().openFolderCheck->click();  // unticks: the window hears of it at once
    QVERIFY(!dlg.OpenFolderWhenDone());
    // One press has two effects: the dialog hides itself and the request to cancel lands in the
    // shared record.
    progress.Controls().stopButton->click();
    QVERIFY(!progress.isVisible());
    QVERIFY(corvane::job_record().cancel_requested);
    corvane::job_record().cancel_requested = false;
  }

  // The faults are taken away one at a time, in the order in which Start looks for them: an empty
  // list, then a row that is not ticked, then a folder that does not exist. Each Start must stop
  // at the first fault it meets.
  void startChecksShowTheirMessages() {
    CVelmoraDlg dlg;
    dlg.show();
    CCheckListCtrl& list = *dlg.Controls().fileList;
    dlg.OnStart();
    list.InsertRow(0, {"/v/a.avi", "avi", "00:00:01.000"}, false);
    dlg.OnStart();
    list.SetChecked(0, true);
    dlg.Controls().outputFolderBox->setEditText("/no/such/folder");
    dlg.OnStart();
    // Comparing the whole list, not just the last entry, also proves that each Start gave one
    // message and no more.
    QCOMPARE(desktop_.messages, (std::vector<std::string>{"请先添加要转换的视频文件！", "请先选中文件！",
                                                          "输出目录不存在，请点击浏览按钮重新选择！"}));
    // Each with the desktop's standard warning icon.
    QCOMPARE(desktop_.icons, std::vector<corvane::platform::MessageIcon>(3, corvane::platform::MessageIcon::Warning));
    QVERIFY(!dlg.ProgressDialog().isVisible());
  }

  void browseTakesAWritableFolderAndSavesIt() {
    QTemporaryDir out;
    CVelmoraDlg dlg;
    dlg.show();
    desktop_.folder_answers.push_back(out.path().toStdString());
    dlg.OnBrowse();
    QVERIFY(desktop_.messages.empty());
    QCOMPARE(dlg.Controls().outputFolderBox->currentText(), out.path());
    QCOMPARE(dlg.OutputFolder(), out.path());
    // Browse saves the folder at once; the window does not have to be closed for it to reach the
    // settings file.
    QVERIFY(pf::read_settings().contains("name=" + out.path().toUtf8()));
    // However Browse finds out that the folder can be written to, it must leave no file behind in
    // it.
    QVERIFY(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // A folder that is not there: its message, nothing taken.
    desktop_.folder_answers.push_back(out.path().toStdString() + "/missing");
    // The refused folder must not replace the one taken before, neither partly nor for the time
    // the message is shown.
    dlg.OnBrowse();
    QCOMPARE(desktop_.messages, std::vector<std::string>{"输出目录不存在，请点击浏览按钮重新选择！"});
    QCOMPARE(dlg.Controls().outputFolderBox->currentText(), out.path());

    // Cancelled: nothing changes.
    dlg.OnBrowse();
    // With no answer queued, the folder dialog counts as cancelled. The count stays at the one
    // message from the step before.
    QCOMPARE(desktop_.messages.size(), size_t{1});
  }

  // Each fault of the output folder has one message, the same whether the
  // folder was typed (Start, Open folder) or chosen with Browse.
  void aFolderFaultHasOneMessageWhicheverWayTheFolderCame_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing" << "输出目录不存在，请点击浏览按钮重新选择！";
    QTest::newRow("a file") << "file" << "输出目录是一个文件，不是文件夹。请点击浏览按钮重新选择！";
    QTest::newRow("read-only") << "read-only" << "没有写权限，请保存到其他目录!";
    QTest::newRow("empty") << "empty" << "请选择输出目录";
  }
  void aFolderFaultHasOneMessageWhicheverWayTheFolderCame() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir scratch;
    // The kind doubles as the name inside the scratch folder. For "missing" nothing is created
    // under that name, which is the fault itself; the two blocks below create the others.
    QString folder = kind == "empty" ? QString() : scratch.filePath(kind);
    if (kind == "file") QVERIFY(QFile(folder).open(QIODevice::WriteOnly));
    if (kind == "read-only") {
      QVERIFY(QDir().mkdir(folder));
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
      // Root, and some file systems, ignore the missing write permission. The fault cannot be
      // produced there, so the row is skipped instead of failing.
      if (QFileInfo(folder).isWritable() || ::geteuid() == 0) QSKIP("root writes in a read-only folder");
    }
    CVelmoraDlg dlg;
    dlg.show();
    auto& ui = dlg.Controls();
    // Read before Browse, so that a refused folder can be shown to have left the box as it was.
    const QString before = ui.outputFolderBox->currentText();
    if (kind != "empty") {  // Browse never gives an empty path for a folder
      desktop_.folder_answers.push_back(folder.toStdString());
      dlg.OnBrowse();
      QCOMPARE(ui.outputFolderBox->currentText(), before);  // not taken
    }
    // Rows are ticked unless told otherwise, so Start gets past its checks of the list and reaches
    // the one of the folder.
    ui.fileList->InsertRow(0, {"/v/a.avi", "avi", "00:00:01.000"});
    ui.outputFolderBox->setEditText(folder);
    dlg.OnStart();
    QVERIFY(!dlg.ProgressDialog().isVisible());
    // One message each from Browse and Start, but only that of Start for the empty path, which
    // skips Browse. Open folder below adds one more except for the read-only folder. In total:
    // three for "missing" and "file", two for "read-only" and two for "empty".
    std::vector<std::string> expected(kind == "empty" ? 1 : 2, message.toStdString());
    // Open folder needs no writing: a read-only folder opens.
    dlg.OnOpenFolder();
    if (kind != "read-only") expected.push_back(message.toStdString());
    QCOMPARE(desktop_.messages, expected);
    // Only the read-only folder is really opened; in the other rows the message takes the place of
    // opening.
    QCOMPARE(desktop_.opened.size(), size_t{kind == "read-only" ? 1u : 0u});
    // Neither a folder refused by Browse nor one that was only typed may end up in the settings.
    QVERIFY(!pf::read_settings().contains("name="));
  }

  void openFolderOpensWhatTheBoxShows() {
    QTemporaryDir typed;
    CVelmoraDlg dlg;
    dlg.show();
    dlg.Controls().outputFolderBox->setEditText(typed.path());
    dlg.OnOpenFolder();
    QCOMPARE(desktop_.opened, std::vector<std::string>{typed.path().toStdString()});
    QVERIFY(!pf::read_settings().contains(typed.path().toUtf8()));  // only Browse saves the folder
  }

  void addFileAsksWithTheMediaFilter() {
    CVelmoraDlg dlg;
    dlg.show();
    dlg.OnAddFile();  // cancelled
    QCOMPARE(desktop_.file_requests.size(), size_t{1});
    // The request is recorded even though it is cancelled, so the filters can be examined without
    // adding a file.
    const auto& filters = desktop_.file_requests[0];
    QCOMPARE(filters.size(), size_t{2});
    QCOMPARE(filters[0].name, std::string("视频文件"));
    // The classic thirty first, then every other kind the engine reads.
    const QStringList patterns = QString::fromStdString(filters[0].patterns).split(';');
    QCOMPARE(patterns.mid(0, 30).join(';'),
             QString("*.rm;*.rmvb;*.flv;*.swf;*.f4v;*.mov;*.qt;*.avi;*.mpg;*.mpeg;*.mod;*.tod;*.mts;*.ts;*.nut;"
                     "*.h264;*.nsv;*.dv;*.m2t;*.vob;*.dat;*.mkv;*.mp4;*.m4v;*.3gp;*.3g2;*.3gpp;*.asf;*.wmv;*.wm"));
    // A fixed set of endings, joined by the ending of every source fixture, so that a new fixture
    // whose ending the filter lacks makes this test fail.
    QStringList kinds = {"webm", "m2ts", "mts", "ogv", "ogg", "mxf", "m2v", "y4m", "ivf", "hevc"};
    for (const std::string& fixture : corvane::test::source_kinds())
      kinds << QFileInfo(QString::fromStdString(fixture)).suffix();
    for (const QString& kind : kinds) QVERIFY2(patterns.contains("*." + kind), qPrintable(kind));
    // A set drops repeats, so equal sizes mean that no pattern is listed twice. For example, mts
    // stands among the first thirty and may not come again with the later kinds.
    QCOMPARE(patterns.size(), QSet<QString>(patterns.begin(), patterns.end()).size());
    QCOMPARE(filters[1].patterns, std::string("*.*"));
    QCOMPARE(dlg.Controls().fileList->RowCount(), 0);
  }

  // A smaller window than drawn takes its room from the list and the panel's
  // free room, so it fits a small or scaled screen with nothing cut or
  // overlapping; a larger one gives its room to the list, keeps the buttons at
  // the right and the folder row at the bottom, and every column fits its words.
  void windowShrinksAndGrowsAroundTheList_data() { both_languages(); }
  void windowShrinksAndGrowsAroundTheList() {
    QFETCH(QByteArray, file);
    pf::write_settings("[LANGUAGE]\nfile=" + file + "\n");
    CVelmoraDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto& ui = dlg.Controls();
    // The later numbers depend on this start size: growing to 1000x700 adds 1000 - 689 = 311
    // across and 700 - 501 = 199 down. The geometries are stored before any resizing, to be
    // compared with afterwards.
    QCOMPARE(dlg.size(), QSize(689, 501));
    const QRect list = ui.fileList->geometry();
    const QRect start = ui.startButton->geometry();
    const QRect folder = ui.outputFolderBox->geometry();
    const QRect open = ui.openFolderButton->geometry();
    const QRect format = ui.formatList->geometry();
    // Needs row 0 to be filled, because it measures the state text of that row. A check that fails
    // in this or the other lambdas returns only from the lambda; the test is marked as failed but
    // goes on.
    const auto check_columns = [&ui] {
      CCheckListCtrl& files = *ui.fileList;
      const QFontMetrics words(files.font());
      for (int column = 1; column <= 6; ++column)
        QVERIFY2(words.horizontalAdvance(files.ColumnHeading(column)) < files.columnWidth(column), qPrintable(files.ColumnHeading(column)));
      QVERIFY(words.horizontalAdvance("00:00:00.000") < files.columnWidth(2));
      QVERIFY(words.horizontalAdvance(files.Text(0, 6)) < files.columnWidth(6));
    };
    // Column 7 is left out of the sum because it is hidden. If the rest is no wider than the
    // viewport, the list needs no horizontal scroll bar.
    const auto no_sideways_scrolling = [&ui] {
      int total = 0;
      for (int column = 0; column <= 6; ++column) total += ui.fileList->columnWidth(column);
      QVERIFY(total <= ui.fileList->viewport()->width());
    };
    // The state text follows the language of the row, so the width of the last column is measured
    // with words that really occur in it.
    ui.fileList->InsertRow(0, {"/v/a.avi", "avi", "00:00:01.000", "320*240", "500kbps", "25.00fps",
                               file == "English.ini" ? "Stopped" : "等待转换"});
    check_columns();
    no_sideways_scrolling();
    // Inside the window, apart from each other (the panel's frame holds its
    // lists), each text whole.
    const auto laid_out = [&dlg, &ui] {
      // Only visible direct children count: nested parts such as a box's text field lie on their
      // owner by design, and child windows such as the progress dialog have a place of their own.
      QList<QWidget*> controls;
      for (QWidget* child : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow()) controls << child;
      for (QWidget* control : controls) {
        QVERIFY2(dlg.rect().contains(control->geometry()), qPrintable(control->objectName()));
        for (QWidget* other : controls) {
          // The lists of the panel are siblings of its frame and lie on top of it, so the frame is
          // left out of the overlap test in both directions. The check below covers it instead: a
          // control that touches the frame must lie wholly inside.
          if (other == control || other == ui.optionsGroup || control == ui.optionsGroup) continue;
          QVERIFY2(!control->geometry().intersects(other->geometry()),
                   qPrintable(control->objectName() + " on " + other->objectName()));
        }
        if (control != ui.optionsGroup && control->geometry().intersects(ui.optionsGroup->geometry()))
          QVERIFY2(ui.optionsGroup->geometry().contains(control->geometry()), qPrintable(control->objectName()));
        // A label narrower than its size hint would cut its text. The link is a label too but is
        // exempt from this.
        if (auto* label = qobject_cast<QLabel*>(control); label && label != ui.howToLink)
          QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
      }
      QVERIFY(ui.allTracksBox->sizeHint().width() <= ui.allTracksBox->width());
      QVERIFY(ui.skipDoneBox->sizeHint().width() <= ui.skipDoneBox->width());
      for (QComboBox* box : dlg.findChildren<QComboBox*>())
        QVERIFY2(box->width() >= 100, qPrintable(box->objectName()));
    };
    laid_out();

    // Asks for less than the window allows, so it stops at its minimum size; that minimum is what
    // has to fit the small screen.
    dlg.resize(300, 200);
    QTRY_COMPARE(dlg.size(), dlg.minimumSize());
    // A 1280x800 screen at a scale of 2 has 640x400 for the window and its frame.
    QVERIFY2(dlg.width() <= 625 && dlg.height() <= 380,
             qPrintable(QString("%1x%2").arg(dlg.width()).arg(dlg.height())));
    laid_out();
    check_columns();
    // The list gives up room but must stay usable. Sideways scrolling is not ruled out at this
    // size, so that check is made only at the start size and the large one.
    QVERIFY(ui.fileList->height() >= 100);

    dlg.resize(1000, 700);
    QTRY_COMPARE(dlg.size(), QSize(1000, 700));
    // The list keeps its top left corner and takes all of the gained room, 311 by 199. The buttons
    // at the right move by the full amount, the folder box moves down and widens, and the format
    // list only moves down.
    QCOMPARE(ui.fileList->geometry(), list.adjusted(0, 0, 311, 199));
    QCOMPARE(ui.startButton->geometry(), start.translated(311, 199));
    QCOMPARE(ui.outputFolderBox->geometry(), folder.adjusted(0, 199, 311, 199));
    QCOMPARE(ui.openFolderButton->geometry(), open.translated(311, 199));
    QCOMPARE(ui.formatList->geometry(), format.translated(0, 199));
    // Within the wider list the first column, which holds the file path, must exceed 405 pixels,
    // while the total below still has to fit the viewport.
    QVERIFY2(ui.fileList->columnWidth(0) > 155 + 250, qPrintable(QString::number(ui.fileList->columnWidth(0))));
    check_columns();
    no_sideways_scrolling();
    laid_out();
  }

  void rowMenuPlaysOpensTicksAndRemoves() {
    CVelmoraDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    CCheckListCtrl& list = *dlg.Controls().fileList;
    for (int i = 0; i < 3; ++i) list.InsertRow(i, {QString("/v/%1.avi").arg(i)});
    // Opens the row's menu and triggers the entry at the given position in actions(). The timer is
    // queued first because the signal does not return while the menu is up. The menu is looked up
    // a second time since the action may already have closed it. An entry added to the menu shifts
    // the positions used below.
    const auto choose = [&list](int row, int action) {
      QTimer::singleShot(0, [action] {
        if (QWidget* menu = QApplication::activePopupWidget()) menu->actions()[action]->trigger();
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
      });
      emit list.customContextMenuRequested(list.visualItemRect(list.topLevelItem(row)).center());
    };
    choose(1, 0);  // play
    QCOMPARE(desktop_.opened, std::vector<std::string>{"/v/1.avi"});
    // Opening the menu on a row that was not selected selects it, so the commands act on the row
    // under the pointer.
    QCOMPARE(list.SelectedRows(), QList<int>{1});
    choose(1, 1);  // its folder
    QCOMPARE(desktop_.opened.back(), std::string("/v"));
    // Adds row 2 to the selected row 1. The menu opened on either of them must keep both, which is
    // why one command unticks, ticks or removes two rows.
    list.topLevelItem(2)->setSelected(true);
    choose(2, 4);  // untick the selected rows
    QVERIFY(list.IsChecked(0) && !list.IsChecked(1) && !list.IsChecked(2));
    choose(2, 3);  // tick them again
    QVERIFY(list.IsChecked(1) && list.IsChecked(2));
    choose(1, 6);  // remove them
    QCOMPARE(list.RowCount(), 1);
    QCOMPARE(list.Text(0, 0), QString("/v/0.avi"));

    // A double click plays the file; a player that cannot be found is told.
    desktop_.result = 31;
    // The rectangle of an item is in viewport coordinates, so the events go to the viewport and
    // not to the list itself. The code 31 set above makes the opener report that no program
    // handles the file.
    const QPoint at = list.visualItemRect(list.topLevelItem(0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(desktop_.opened.back(), std::string("/v/0.avi"));
    // A single entry: the earlier play and open-folder commands succeeded without a message.
    QCOMPARE(desktop_.messages, std::vector<std::string>{"无法播放：/v/0.avi\n没有安装可以打开它的程序"});
  }

  void openersThatFailAreTold() {
    QTemporaryDir typed;
    const std::string folder = typed.path().toStdString();
    CVelmoraDlg dlg;
    dlg.show();
    dlg.Controls().outputFolderBox->setEditText(typed.path());
    // Holds back the outcome of each opening until answer() gives it, as with an opener that runs
    // on after the call has returned. No message may appear before that.
    desktop_.defer = true;
    dlg.OnOpenFolder();
    QVERIFY(desktop_.messages.empty());
    desktop_.answer(31);  // the opener says nothing handles folders
    QCOMPARE(desktop_.messages, std::vector<std::string>{"无法打开目录：" + folder + "\n没有安装可以打开它的程序"});
    dlg.OnOpenFolder();
    // Each code picks its own reason behind the same first line: 31 says that no program can open
    // it, 2 that the file or folder does not exist.
    desktop_.answer(2);
    QCOMPARE(desktop_.messages.back(), "无法打开目录：" + folder + "\n文件或目录不存在");
    dlg.OnOpenFolder();
    // An answer of 42 counts as success, so the number of messages stays at two.
    desktop_.answer(42);
    QCOMPARE(desktop_.messages.size(), size_t{2});

    // The how-to link says so in the same words.
    dlg.Controls().howToLink->OpenTarget();
    desktop_.answer(31);
    QCOMPARE(desktop_.messages.back(),
             std::string("无法打开链接：https://corvane.example/help\n没有安装可以打开它的程序"));
  }

 private:
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
