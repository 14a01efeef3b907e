// Draws the main window with a few files in its list into a PNG file, for
// the README: main_window_shot OUTPUT.png [FILE...]
#include <QApplication>
#include <QTest>
#include <QTreeWidgetItem>

#include "app/velmora_dlg.h"
#include "controls/check_list_ctrl.h"
#include "ui_main_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  CVelmoraDlg dlg;
  dlg.show();
  QStringList files;
  for (int i = 2; i < argc; ++i) files << QString::fromLocal8Bit(argv[i]);
  dlg.AddDroppedFiles(files);
  CCheckListCtrl& list = *dlg.Controls().fileList;
  if (list.RowCount() > 1) list.SetChecked(list.RowCount() - 1, false);
  if (list.RowCount() > 0) list.topLevelItem(0)->setSelected(true);
  QTest::qWait(500);
  return dlg.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
