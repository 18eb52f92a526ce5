// The window's text fields: Text3 and the word slots (LineField, WordSlot)
// and Text2 (MultiLineField). A paste that finds no text does nothing in
// them, whatever the clipboard holds or lacks: Qt 6.4's multi-line field
// reads the first format of clipboard data that offers none, which is what
// a desktop where nothing was copied yet hands out, and crashes; its
// single-line field would delete the selection for nothing.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

namespace vantrel2 {

class LineField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class MultiLineField final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    // Plain text as it is: Markdown offered beside it is not rendered.
    void insertFromMimeData(const QMimeData* source) override;
};

// Word slot `index`: the window's scratch store that no one sees. It tells
// assistive technology so: named 词槽 0 to 词槽 60, invisible and off screen,
// its text not offered; it still takes the focus and what is typed there.
class WordSlot final : public LineField {
public:
    WordSlot(int index, QWidget* parent);

    int index() const { return index_; }

private:
    int index_;
};

}  // namespace vantrel2
