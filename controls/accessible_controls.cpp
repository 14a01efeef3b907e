#include "controls/accessible_controls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "controls/check_head_ctrl.h"
#include "controls/check_list_ctrl.h"
#include "controls/hyperlink.h"

namespace {

class AccessibleLink final : public QAccessibleWidget {
 public:
  explicit AccessibleLink(CHyperLink* link) : QAccessibleWidget(link, QAccessible::Link) {}

  QString text(QAccessible::Text t) const override {
    // An accessible name set on the widget wins and comes from the base class; the link's text is
    // only the fallback.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return link()->text();
    if (t == QAccessible::Value) return link()->Target();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.linked = true;
    // Follows the result of the last opening: a failed one makes the link unvisited again.
    s.traversed = link()->IsVisited();
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) link()->OpenTarget();
  }

 private:
  CHyperLink* link() const { return static_cast<CHyperLink*>(widget()); }
};

// The file list of a dialog, whose header box the dialog shows to screen
// readers (the list's own interface has its cells only as children).
CCheckListCtrl* hosted_list(const QObject* dialog) {
  if (!qobject_cast<const QDialog*>(dialog)) return nullptr;
  return dialog->findChild<CCheckListCtrl*>(QString(), Qt::FindDirectChildrenOnly);
}

class AccessibleHeaderBox final : public QAccessibleWidget {
 public:
  explicit AccessibleHeaderBox(CCheckHeadCtrl* head) : QAccessibleWidget(head, QAccessible::CheckBox) {}

  // A box alone: the header's scroll bars and viewport are not its parts.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  // The dialog that holds the list, when it lists the box among its children.
  QAccessibleInterface* parent() const override {
    const QWidget* list = widget()->parentWidget();
    QWidget* dialog = list ? list->parentWidget() : nullptr;
    if (dialog && hosted_list(dialog) == list) return QAccessible::queryAccessibleInterface(dialog);
    return QAccessibleWidget::parent();
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    // Read from the image shown, which is where the header keeps its state; before the box is
    // installed the index is -1, so it reads as unticked.
    s.checked = head()->ImageIndex() == CCheckHeadCtrl::kTickedBoxImage;
    return s;
  }
  QStringList actionNames() const override { return {toggleAction()}; }
  void doAction(const QString& name) override {
    if (name == toggleAction()) head()->Toggle();
  }

 private:
  CCheckHeadCtrl* head() const { return static_cast<CCheckHeadCtrl*>(widget()); }
};

// A dialog holding a file list: its children as Qt gives them, with the
// list's header box right after the list.
class AccessibleListDialog final : public QAccessibleWidget {
 public:
  explicit AccessibleListDialog(QDialog* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

  int childCount() const override { return QAccessibleWidget::childCount() + (box() ? 1 : 0); }
  QAccessibleInterface* child(int index) const override {
    const int at = BoxIndex();
    if (at < 0 || index < at) return QAccessibleWidget::child(index);
    if (index == at) return QAccessible::queryAccessibleInterface(box());
    return QAccessibleWidget::child(index - 1);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int at = BoxIndex();
    if (child && at >= 0 && child->object() == box()) return at;
    const int index = QAccessibleWidget::indexOfChild(child);
    return at >= 0 && index >= at ? index + 1 : index;
  }

 private:
  CCheckHeadCtrl* box() const {
    const CCheckListCtrl* list = hosted_list(object());
    return list ? list->HeaderCheck() : nullptr;
  }
  // Right after the list; -1 without a box.
  int BoxIndex() const {
    CCheckHeadCtrl* head = box();
    if (!head) return -1;
    const int list = QAccessibleWidget::indexOfChild(QAccessible::queryAccessibleInterface(head->parentWidget()));
    return list < 0 ? -1 : list + 1;
  }
};

// A list box called by its own accessible name (its label), its entry being
// its value; Qt's own one on Linux gives the entry as the name. Without an
// accessible name the entry stays the name.
class AccessibleListBox final : public QAccessibleWidget {
 public:
  explicit AccessibleListBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    // This calls itself once at most: asking for the value returns on the line above.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return text(QAccessible::Value);
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return box()->isEditable() ? 2 : 1; }
  // The numbering must agree with childCount and indexOfChild: 0 is the popup's view, 1 the line
  // edit, which exists only while the box is editable.
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->isEditable()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == box()->view()) return 0;
    if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
    return -1;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction()) box()->showPopup();
  }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("QComboBox")) return new AccessibleListBox(static_cast<QComboBox*>(object));
  if (class_name == QLatin1String(CHyperLink::staticMetaObject.className()))
    return new AccessibleLink(static_cast<CHyperLink*>(object));
  if (class_name == QLatin1String(CCheckHeadCtrl::staticMetaObject.className()))
    return new AccessibleHeaderBox(static_cast<CCheckHeadCtrl*>(object));
  // A dialog's own class only: what Qt makes for it otherwise stays.
  if (class_name == QLatin1String(object->metaObject()->className()) && hosted_list(object))
    return new AccessibleListDialog(static_cast<QDialog*>(object));
  return nullptr;
}

}  // namespace

void name_list_box(QComboBox& box, const QString& name) {
  // The factory goes in before the name: Qt caches an interface once made, so one created earlier
  // would stay Qt's own.
  install_accessible_controls();
  box.setAccessibleName(name);
}

void install_accessible_controls() {
  // The initialiser runs on the first call only, so every widget's constructor may call this.
  static const bool installed = [] {
    QAccessible::installFactory(make_interface);
    return true;
  }();
  (void)installed;
}
