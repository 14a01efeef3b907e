#include "controls/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "controls/check_head_ctrl.h"
#include "controls/hyperlink.h"

namespace {

class AccessibleLink final : public QAccessibleWidget {
 public:
  explicit AccessibleLink(CHyperLink* link) : QAccessibleWidget(link, QAccessible::Link) {
    addControllingSignal(QStringLiteral("linkActivated(QString)"));
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return link()->text();
    if (t == QAccessible::Value) return link()->Target();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.linked = true;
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

class AccessibleHeaderBox final : public QAccessibleWidget {
 public:
  explicit AccessibleHeaderBox(CCheckHeadCtrl* head) : QAccessibleWidget(head, QAccessible::CheckBox) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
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

QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String(CHyperLink::staticMetaObject.className()))
    return new AccessibleLink(static_cast<CHyperLink*>(object));
  if (class_name == QLatin1String(CCheckHeadCtrl::staticMetaObject.className()))
    return new AccessibleHeaderBox(static_cast<CCheckHeadCtrl*>(object));
  return nullptr;
}

}  // namespace

void install_accessible_controls() {
  static const bool installed = [] {
    QAccessible::installFactory(make_interface);
    return true;
  }();
  (void)installed;
}
