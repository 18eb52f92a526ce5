#include "announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QWidget>
#include <QtGlobal>

// The one place that chooses by Qt's version: whether Qt has an
// announcement of its own.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#define VANTREL2_QT_ANNOUNCES 1
#else
#define VANTREL2_QT_ANNOUNCES 0
#endif

namespace vantrel2 {
namespace {

// The Announcer of a top-level widget that owns one.
Announcer* AnnouncerOf(QObject* object) {
    if (!object->isWidgetType() || !static_cast<QWidget*>(object)->isWindow()) return nullptr;
    for (QObject* child : object->children()) {
        if (auto* announcer = dynamic_cast<Announcer*>(child)) return announcer;
    }
    return nullptr;
}

#if VANTREL2_QT_ANNOUNCES

// A window, with its title as its name (QAccessibleWidget names a window by
// its title).
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

#else

// The notification that speaks for the window: never seen, named by what it
// has to say. Orca speaks a notification when it is told as shown.
class NotificationAccessible final : public QAccessibleObject {
public:
    explicit NotificationAccessible(Announcer* announcer) : QAccessibleObject(announcer) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? announcer()->text() : QString();
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        state.offscreen = true;
        return state;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(announcer()->parent());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

private:
    Announcer* announcer() const { return static_cast<Announcer*>(object()); }
};

// A window, with its title as its name, and the notification as its last
// child.
class WindowAccessible final : public QAccessibleWidget {
public:
    WindowAccessible(QWidget* window, Announcer* announcer)
        : QAccessibleWidget(window, QAccessible::Window), announcer_(announcer) {}

    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == QAccessibleWidget::childCount()) {
            return QAccessible::queryAccessibleInterface(announcer_);
        }
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child != nullptr && child->object() == announcer_)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    Announcer* announcer_;
};

#endif

// Asked before Qt's own factory, for every object whose accessible object
// Qt builds.
QAccessibleInterface* Factory(const QString&, QObject* object) {
#if VANTREL2_QT_ANNOUNCES
    if (AnnouncerOf(object) != nullptr) return new WindowAccessible(static_cast<QWidget*>(object));
#else
    if (auto* announcer = dynamic_cast<Announcer*>(object))
        return new NotificationAccessible(announcer);
    if (Announcer* announcer = AnnouncerOf(object)) {
        return new WindowAccessible(static_cast<QWidget*>(object), announcer);
    }
#endif
    return nullptr;
}

}  // namespace

Announcer::Announcer(QWidget* window) : QObject(window), window_(window) {
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(installed);
}

void Announcer::Announce(const QString& text) {
    text_ = text;
#if VANTREL2_QT_ANNOUNCES
    QAccessibleAnnouncementEvent event(window_, text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
#else
    QAccessibleEvent event(this, QAccessible::ObjectShow);
#endif
    QAccessible::updateAccessibility(&event);
}

}  // namespace vantrel2
