#include "text_fields.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include "layout.h"
#include "text_conversion.h"

namespace vantrel2 {
namespace {

bool HasTextToPaste(QClipboard::Mode mode) {
    return !QGuiApplication::clipboard()->text(mode).isEmpty();
}

// What a slot is to assistive technology. A plain widget interface, so the
// slot's text, never seen, is not offered either.
class WordSlotAccessible final : public QAccessibleWidget {
public:
    explicit WordSlotAccessible(WordSlot* slot)
        : QAccessibleWidget(slot, QAccessible::EditableText), index_(slot->index()) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return ToQString(layout::kSlotAccessibleName) + QString::number(index_);
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.offscreen = true;
        state.editable = true;
        return state;
    }

private:
    int index_;
};

QAccessibleInterface* WordSlotFactory(const QString&, QObject* object) {
    if (auto* slot = dynamic_cast<WordSlot*>(object)) return new WordSlotAccessible(slot);
    return nullptr;
}

}  // namespace

void LineField::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        // As QLineEdit chooses: Ctrl+Shift+Insert pastes the X selection.
        const bool selection = QGuiApplication::clipboard()->supportsSelection() &&
                               event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        if (!HasTextToPaste(selection ? QClipboard::Selection : QClipboard::Clipboard)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void LineField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // Paste is greyed when the menu opens on an empty clipboard, but once
    // chosen it pastes whatever the clipboard then holds: another program
    // may have emptied it meanwhile. Qt 6.4 connects it by signature; if a
    // later Qt connects it otherwise, its own Paste stays.
    for (QAction* action : menu->actions()) {
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste())) ||
            disconnect(action, &QAction::triggered, this, &QLineEdit::paste)) {
            connect(action, &QAction::triggered, this, [this] {
                if (HasTextToPaste(QClipboard::Clipboard)) paste();
            });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool MultiLineField::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() && !source->text().isEmpty();
}

void MultiLineField::insertFromMimeData(const QMimeData* source) {
    if (!canInsertFromMimeData(source)) return;
    insertPlainText(source->text());
    ensureCursorVisible();
}

WordSlot::WordSlot(int index, QWidget* parent) : LineField(parent), index_(index) {
    QAccessible::installFactory(WordSlotFactory);
}

}  // namespace vantrel2
