/*
 * Builds the main window, hands each command to the part that does it, and decides when the window
 * may close. The constructor makes the parts and the connections; the first show loads the texts
 * and fills the parts, and a zero timer then does the start-up work from the event loop. Closing
 * is refused while the worker runs or work waits for its end, and is tried again afterwards.
 * Several parts are given controls of ui_, so setupUi has to come before them.
 */
#include "app/velmora_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUrl>
#include <utility>

#include "app/batch_run.h"
#include "app/desktop_opens.h"
#include "app/file_list.h"
#include "app/interface_language.h"
#include "app/main_window_look.h"
#include "app/options_panel.h"
#include "app/window_drag.h"
#include "app/window_texts.h"
#include "app/worker_watch.h"
#include "controls/check_list_ctrl.h"
#include "engine/run/worker.h"
#include "presets/settings.h"
#include "presets/text_catalogue.h"
#include "presets/text_keys.h"
#include "resources/resource_images.h"
#include "ui_main_window.h"

namespace keys = corvane::presets::text_keys;

CVelmoraDlg::CVelmoraDlg(QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::CVelmoraDlg>()),
      progress_dlg_(this),
      close_box_filter_(*this, [this] { OnCloseDuringBatch(); }) {
  ui_->setupUi(this);
  // FileList is handed opens_ and worker_watch_, and BatchRun files_ and panel_ too, so each must
  // exist before the part that takes it by reference. The members are declared in this same order,
  // so they are destroyed in reverse and no part outlives one it was given.
  worker_watch_ = std::make_unique<WorkerWatch>();
  opens_ = std::make_unique<DesktopOpens>(*this);
  look_ = std::make_unique<MainWindowLook>(*this, *ui_);
  panel_ = std::make_unique<OptionsPanel>(*ui_);
  files_ = std::make_unique<FileList>(*this, *ui_->fileList, *opens_, *worker_watch_);
  batch_ = std::make_unique<BatchRun>(*this, progress_dlg_, *ui_->fileList, *files_, *panel_, *opens_,
                                      *worker_watch_);
  drag_ = std::make_unique<WindowDrag>(*this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(corvane::resources::load_icon(corvane::resources::kProgramIcon));
  // The baseline for TellIfSettingsNotSaved: failures counted before this window opened are not
  // told as its own.
  failed_writes_at_start_ = corvane::presets::failed_settings_writes();

  connect(ui_->addFileButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnAddFile);
  connect(ui_->addFolderButton, &QAbstractButton::clicked, this, [this] { files_->AddFolderFromDialog(); });
  connect(ui_->removeButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnRemove);
  connect(ui_->removeAllButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnRemoveAll);
  connect(ui_->startButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnStart);
  connect(ui_->browseButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnBrowse);
  connect(ui_->openFolderButton, &QAbstractButton::clicked, this, &CVelmoraDlg::OnOpenFolder);
  CCheckListCtrl& list = *ui_->fileList;
  list.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { files_->ShowRowMenu(at); });
  connect(&list, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { PlayRow(ui_->fileList->indexOfTopLevelItem(item)); });

  // Files dropped anywhere, the folder box's text field included, reach the
  // window and become rows; no child takes a drop for itself.
  setAcceptDrops(true);
  // Covers the children present now, at any depth; one created later keeps its own drop setting.
  for (QWidget* child : findChildren<QWidget*>()) child->setAcceptDrops(false);

  // Delete anywhere in the window removes the selected row.
  qApp->installEventFilter(this);
}

// Taken off before the members are destroyed, because the filter reaches files_ through OnRemove.
CVelmoraDlg::~CVelmoraDlg() { qApp->removeEventFilter(this); }

// Runs at every show, but only the first initialises. The flag goes up before the work, so a show
// event arriving during it cannot start it again.
void CVelmoraDlg::showEvent(QShowEvent* event) {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
    // Queued for the event loop, so the restore offer and the adding of files do not hold up this
    // show event.
    QTimer::singleShot(0, this, [this] { OnWindowUp(); });
  }
  base::showEvent(event);
  // The fonts are final once the window is shown.
  files_->FitColumns();
}

// The texts are loaded once, first: every part reads them from the catalogue.
bool CVelmoraDlg::OnInitDialog() {
  corvane::presets::TextCatalogue& texts = corvane::presets::text_catalogue();
  texts.load(corvane::presets::language_path());
  corvane::install_qt_translations(texts, qt_texts_);
  look_->SetBackground();
  batch_->SetUp();
  files_->SetUp();
  look_->Apply();
  panel_->Fill(corvane::window::qtext(keys::kSameAsSource));
  look_->SetUpLayout();
  files_->FitColumns();
  return true;
}

void CVelmoraDlg::OnWindowUp() {
  batch_->OfferRestore();
  // The list is emptied as it is handed over, so a second call would add nothing twice.
  if (!start_files_.isEmpty()) AddDroppedFiles(std::exchange(start_files_, {}));
}

// ---- Commands ----

void CVelmoraDlg::OnAddFile() { files_->AddFromDialog(); }

void CVelmoraDlg::AddDroppedFiles(const QStringList& paths) { files_->Add(paths); }

void CVelmoraDlg::OnRemove() { files_->RemoveFirstSelected(); }

void CVelmoraDlg::OnRemoveAll() { files_->RemoveAll(); }

void CVelmoraDlg::PlayRow(int row) { files_->PlayRow(row); }

void CVelmoraDlg::OpenRowFolder(int row) { files_->OpenRowFolder(row); }

void CVelmoraDlg::TickSelectedRows(bool ticked) { files_->TickSelectedRows(ticked); }

void CVelmoraDlg::OnStart() { batch_->Start(); }

void CVelmoraDlg::OnBrowse() { panel_->Browse(); }

void CVelmoraDlg::OnOpenFolder() { opens_->OpenFolder(panel_->FolderText()); }

void CVelmoraDlg::OnTimer() { batch_->Poll(); }

void CVelmoraDlg::RequestCancel() { batch_->RequestCancel(); }

void CVelmoraDlg::EndOnSignal(int number) { batch_->EndOnSignal(number); }

void CVelmoraDlg::OnCloseDuringBatch() { batch_->CloseDuringBatch(); }

int CVelmoraDlg::ExitCode() const { return batch_->ExitCode(); }

bool CVelmoraDlg::OpenFolderWhenDone() const { return batch_->OpenFolderWhenDone(); }

QString CVelmoraDlg::OutputFolder() const { return panel_->OutputFolder(); }

// Once per window, when a write of its settings failed (the old file is kept).
void CVelmoraDlg::TellIfSettingsNotSaved() {
  // With a baseline of 2, a count of 2 stays silent; a count of 3 shows the message once, and
  // later calls return here.
  if (settings_failure_told_ || corvane::presets::failed_settings_writes() == failed_writes_at_start_) return;
  settings_failure_told_ = true;
  // The message's key has a built-in text, for a language file without it.
  corvane::window::show_message(corvane::window::text(keys::kSettingsNotSavedMessage) + "\n" +
                                corvane::presets::settings_path());
}

// ---- Window events ----

bool CVelmoraDlg::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the application and so sees other windows' events too; comparing window()
  // with this leaves Delete alone in the progress dialog. A watched object that is no widget casts
  // to null and its event passes on. Returning true ends the key press here, so not even a text
  // field of this window receives Delete.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    QWidget* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) {
      OnRemove();
      return true;
    }
  }
  return base::eventFilter(watched, event);
}

// QDialog would press its default button on Enter and reject itself on Escape; not calling the
// base class for these keys prevents both.
void CVelmoraDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();  // the window does not close
      return;
    default:
      base::keyPressEvent(event);
  }
}

void CVelmoraDlg::resizeEvent(QResizeEvent* event) {
  base::resizeEvent(event);
  // A resize may come before the constructor has made look_, and the columns are not fitted until
  // the first show has begun to initialise.
  if (look_) look_->Resize(event->size());
  if (initialised_) files_->FitColumns();
}

void CVelmoraDlg::closeEvent(QCloseEvent* event) {
  // A stopped batch may still be writing its last file: the window closes
  // once it has, and stays up (answering) meanwhile.
  if (corvane::worker_running() || worker_watch_->Waiting()) {
    event->ignore();
    // Each further attempt to close is refused as well, but only the first queues a retry, so
    // repeated clicks do not pile up callbacks.
    if (!close_waiting_) {
      close_waiting_ = true;
      worker_watch_->WhenEnded([this] {
        // Cleared before close(), which runs this handler anew: if other work waits or a new batch
        // runs by then, it must be able to queue another retry.
        close_waiting_ = false;
        close();
      });
    }
    return;
  }
  // Both calls come before the failure check, so a settings write that fails during either is
  // still told of.
  panel_->Save();
  batch_->WindowClosing();
  TellIfSettingsNotSaved();
  event->accept();
  // Ends the dialog's exec() loop with Accepted; QDialog's own closeEvent, which would reject the
  // dialog, is not called.
  done(QDialog::Accepted);
}

void CVelmoraDlg::mousePressEvent(QMouseEvent* event) {
  // The background moves the window as its caption would.
  if (drag_->Press(*event)) return;
  base::mousePressEvent(event);
}

// Move takes the event only while WindowDrag itself moves the window; when the window system does,
// the base class gets it.
void CVelmoraDlg::mouseMoveEvent(QMouseEvent* event) {
  if (drag_->Move(*event)) return;
  base::mouseMoveEvent(event);
}

// Release only clears the dragging flag, so it may run for any button and without a drag.
void CVelmoraDlg::mouseReleaseEvent(QMouseEvent* event) {
  drag_->Release();
  base::mouseReleaseEvent(event);
}

namespace {

// Keeps only URLs of local files, as paths: a web link is dropped. Null data or data without URLs
// gives an empty list, on which the drag handlers leave the event unaccepted.
QStringList local_files(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

}  // namespace

// Qt sends the later move and drop events only if the enter was accepted.
void CVelmoraDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (!local_files(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CVelmoraDlg::dragMoveEvent(QDragMoveEvent* event) {
  if (!local_files(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CVelmoraDlg::dropEvent(QDropEvent* event) {
  // Read now and copied into the timer's lambda, since the mime data belongs to the drag and may
  // be gone when the timer fires.
  const QStringList paths = local_files(event->mimeData());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  // Added once the drop has ended, so the program it came from is not kept waiting.
  QTimer::singleShot(0, this, [this, paths] { AddDroppedFiles(paths); });
}
