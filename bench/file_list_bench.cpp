// How long the file list takes to add 9,999 ticked rows and to untick and
// tick them all from the header box. Run by hand:
//   cmake --build build --target file_list_bench
//   QT_QPA_PLATFORM=offscreen build/bin/file_list_bench [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "controls/check_head_ctrl.h"
#include "controls/check_list_ctrl.h"

namespace {

constexpr int kRows = 9999;

void click_box(CCheckListCtrl& list) {
  QHeaderView* head = list.header();
  QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, QPoint(head->sectionSize(0) / 2, head->height() / 2));
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<double> adds, unticks, ticks;
  for (int run = 0; run < runs; ++run) {
    CCheckListCtrl list;
    list.resize(640, 300);
    list.InitHeaderCheck();
    list.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    for (int row = 0; row < kRows; ++row) {
      list.InsertRow(row,
                     {QStringLiteral("/home/user/Videos/holiday/clip %1.mp4").arg(row), "mp4", "00:01:05.400",
                      "1920*1080", "4500kbps", "29.97fps", QStringLiteral("等待转换"), "100"});
    }
    QApplication::processEvents();
    adds.push_back(clock.nsecsElapsed() / 1e6);

    clock.restart();
    click_box(list);  // all ticked: the box shows ticked, so this unticks every row
    QApplication::processEvents();
    unticks.push_back(clock.nsecsElapsed() / 1e6);

    clock.restart();
    click_box(list);
    QApplication::processEvents();
    ticks.push_back(clock.nsecsElapsed() / 1e6);

    if (list.HeaderCheck()->ImageIndex() != CCheckHeadCtrl::kTickedBoxImage || !list.IsChecked(kRows - 1)) {
      std::fprintf(stderr, "the rows did not end ticked\n");
      return 1;
    }
    std::printf("run %d: add %.1f ms, untick all %.1f ms, tick all %.1f ms\n", run + 1, adds.back(), unticks.back(),
                ticks.back());
  }
  std::printf("median of %d runs, %d rows: add %.1f ms, untick all %.1f ms, tick all %.1f ms\n", runs, kRows,
              median(adds), median(unticks), median(ticks));
  return 0;
}
