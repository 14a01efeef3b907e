#pragma once
// How the main window looks: its colours, the texts of its labels, buttons
// and caption, the button skins, the how-to link, the tooltips and the names
// screen readers say, and where each control goes as the window grows.
#include <QSize>
#include <memory>

#include "app/window_layout.h"

class QDialog;

namespace Ui {
class CVelmoraDlg;
}

class MainWindowLook {
 public:
  MainWindowLook(QDialog& window, Ui::CVelmoraDlg& ui);
  ~MainWindowLook();

  // The window's background, before its texts are known.
  void SetBackground();
  // Everything from the text catalogue: labels (fitted to their words),
  // link, caption, skinned buttons, tooltips and names.
  void Apply();
  // Once every control has its texts and entries: the smallest size, and a
  // starting size that fits the screen.
  void SetUpLayout();
  // Places the controls for a window of size.
  void Resize(QSize size);

 private:
  void SetUpTexts();
  void FitLabels();
  void FitScreen();
  void SetUpLink();
  void SkinButtons();
  void SetUpTooltips();
  void SetUpAccessibleNames();
  void SetTabOrder();

  QDialog& window_;
  Ui::CVelmoraDlg& ui_;
  std::unique_ptr<WindowLayout> layout_;
};
