// The window `main`, driven as a person drives it: controls found by their
// objectName, keys and clicks through QTest, assertions on what the fields
// hold and what the window shows. CTest runs this binary offscreen, once at
// scale factor 1 and once at 2; every geometry here is in logical pixels.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "announcer.h"
#include "composer.h"
#include "main_window.h"
#include "scripted_generator.h"
#include "translations.h"

using vantrel2::MainWindow;

namespace {

using vantrel2::testing_support::Pick;
using vantrel2::testing_support::ScriptedGenerator;

QRect Twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

const QColor kCyan(0x00, 0xC0, 0xC0);
const QColor kNavy(0x00, 0x00, 0x80);

// The box table: caption, left, top, tab index of Check1..Check20.
struct BoxRow {
    const char* caption;
    int left;
    int top;
    int tabIndex;
};
const BoxRow kBoxes[] = {
    {"动物1", 240, 360, 25},   {"植物1", 1200, 360, 24},  {"自然1", 2160, 360, 23},
    {"人造1", 3120, 360, 22},  {"部位1", 4080, 360, 21},  {"动作1", 5040, 360, 20},
    {"颜色1", 6000, 360, 19},  {"味道1", 6960, 360, 18},  {"负面1", 7920, 360, 17},
    {"充入1", 8880, 360, 16},  {"动物2", 240, 1080, 15},  {"植物2", 1200, 1080, 14},
    {"自然2", 2160, 1080, 13}, {"人造2", 3120, 1080, 12}, {"部位2", 4080, 1080, 11},
    {"动作2", 5040, 1080, 10}, {"颜色2", 6000, 1080, 9},  {"味道2", 6960, 1080, 8},
    {"负面2", 7920, 1080, 7},  {"充入2", 8880, 1080, 6},
};

// Chinese arrives through the input method, as a person types it; QTest's
// key clicks carry Latin-1 only.
void typeText(QWidget* field, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

QString SlotName(int slot) { return QStringLiteral("Text1(%1)").arg(slot); }

// Whether a widget has been painted since this watched it.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// The ways a person pastes into a text field. Shift+Insert pastes the
// clipboard; the middle click pastes the X selection.
enum class Paste { CtrlV, ShiftInsert, MiddleClick, ContextMenu, Drop };
const std::pair<Paste, const char*> kPasteWays[] = {
    {Paste::CtrlV, "Ctrl+V"},
    {Paste::ShiftInsert, "Shift+Insert"},
    {Paste::MiddleClick, "middle click"},
    {Paste::ContextMenu, "context menu"},
    {Paste::Drop, "drop"},
};

// Clipboard contents that hold no text to paste. Data with no format at all
// is what a desktop where nothing was copied yet hands out.
enum class Nothing { NoFormats, ImageOnly, EmptyText };
const std::pair<Nothing, const char*> kNothings[] = {
    {Nothing::NoFormats, "no formats"},
    {Nothing::ImageOnly, "an image only"},
    {Nothing::EmptyText, "empty text"},
};

QMimeData* MakeNothing(Nothing kind) {
    auto* data = new QMimeData;
    if (kind == Nothing::ImageOnly) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        data->setImageData(image);
    } else if (kind == Nothing::EmptyText) {
        data->setText(QString());
    }
    return data;
}

QMimeData* MakeText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// Text offered as Markdown first, as some editors copy it.
QMimeData* MakeMarkdown(const QString& text) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/markdown"), text.toUtf8());
    data->setText(text);
    return data;
}

// Puts data on the clipboard, and on the X selection where there is one, as
// a copy and a mouse selection in another program would.
template <typename Make>
void PutOnClipboard(Make make) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setMimeData(make(), QClipboard::Clipboard);
    if (clipboard->supportsSelection()) clipboard->setMimeData(make(), QClipboard::Selection);
}

// Where a text field takes the mouse and drops.
QWidget* Surface(QWidget* field) {
    if (auto* text = qobject_cast<QPlainTextEdit*>(field)) return text->viewport();
    return field;
}

QString TextOf(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
    return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
}

QString SelectionOf(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->selectedText();
    return qobject_cast<QPlainTextEdit*>(field)->textCursor().selectedText();
}

// Gives the field a text and selects `length` characters from `start`.
void SetTextAndSelect(QWidget* field, const QString& text, int start, int length) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setText(text);
        line->setSelection(start, length);
        return;
    }
    auto* edit = qobject_cast<QPlainTextEdit*>(field);
    edit->setPlainText(text);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// Opens the field's context menu as the menu key does.
QMenu* OpenContextMenu(QWidget* field) {
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4),
                            field->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(field, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The entries of a context menu as a person reads them: no accelerator
// mark, no shortcut, no separator.
QStringList Entries(QMenu* menu) {
    static const QRegularExpression kMarks(QStringLiteral("\\(&.\\)|&|\\t.*$"));
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) entries << action->text().remove(kMarks);
    }
    return entries;
}

// The Paste entry of a text field's context menu, in whatever language Qt
// speaks.
QAction* PasteAction(QMenu* menu) {
    const QStringList paste{QCoreApplication::translate("QLineEdit", "&Paste"),
                            QCoreApplication::translate("QWidgetTextControl", "&Paste")};
    for (QAction* action : menu->actions()) {
        if (paste.contains(action->text().section(u'\t', 0, 0))) return action;
    }
    qFatal("no Paste in the context menu");
}

// Drags data from another program over the field and drops it there.
void Drop(QWidget* field, const QMimeData* data) {
    QWidget* target = Surface(field);
    const QPoint at(4, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Pastes what the clipboard holds in one of the ways above; a drop brings
// the same data, dragged from another program.
void PasteInto(QWidget* field, Paste how) {
    field->setFocus();
    switch (how) {
        case Paste::CtrlV:
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            break;
        case Paste::ShiftInsert:
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Paste::MiddleClick:
            QTest::mouseClick(Surface(field), Qt::MiddleButton, {}, QPoint(4, 4));
            break;
        case Paste::ContextMenu: {
            QMenu* menu = OpenContextMenu(field);
            QVERIFY(menu != nullptr);
            PasteAction(menu)->trigger();
            menu->close();
            break;
        }
        case Paste::Drop:
            Drop(field, QApplication::clipboard()->mimeData());
            break;
    }
}

}  // namespace

Q_DECLARE_METATYPE(Paste)
Q_DECLARE_METATYPE(Nothing)

class WindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window_;
    ScriptedGenerator* script_ = nullptr;
    QTranslator* qtTranslations_ = nullptr;

    template <typename T>
    T* find(const QString& name) const {
        T* widget = window_->findChild<T*>(name);
        if (widget == nullptr) qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QCheckBox* box(int k) const { return find<QCheckBox>(QStringLiteral("Check%1").arg(k)); }
    QLineEdit* slot(int i) const { return find<QLineEdit>(SlotName(i)); }
    QLineEdit* text3() const { return find<QLineEdit>("Text3"); }
    QPlainTextEdit* text2() const { return find<QPlainTextEdit>("Text2"); }
    QPushButton* faming() const { return find<QPushButton>("faming"); }

    void tick(int k) {
        QTest::mouseClick(box(k), Qt::LeftButton);
        QVERIFY(box(k)->isChecked());
    }
    void typeProduct(const QString& product) {
        text3()->setFocus();
        typeText(text3(), product);
    }

    // The window as it shows, and as it would show with no word slot at all.
    std::pair<QImage, QImage> grabWithAndWithoutSlots() {
        // Moved out of the window, not hidden: hiding would take the focus away.
        const QImage with = window_->grab().toImage();
        std::vector<QPoint> places;
        for (int i = 0; i <= 60; ++i) {
            places.push_back(slot(i)->pos());
            slot(i)->move(-2000, -2000);
        }
        const QImage without = window_->grab().toImage();
        for (int i = 0; i <= 60; ++i) slot(i)->move(places[static_cast<std::size_t>(i)]);
        return {with, without};
    }

    // The window as the user meets it: painted, active, its word slots built.
    void showWindow(std::unique_ptr<vantrel2::Generator> generator) {
        window_ = std::make_unique<MainWindow>(std::move(generator));
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTRY_VERIFY(window_->findChild<QLineEdit*>(SlotName(60)) != nullptr);
    }

private Q_SLOTS:
    // As the program does, before any window is built.
    void initTestCase() {
        qtTranslations_ = vantrel2::InstallQtTranslations();
        QVERIFY(qtTranslations_ != nullptr);
    }
    void init() {
        auto generator = std::make_unique<ScriptedGenerator>();
        script_ = generator.get();
        showWindow(std::move(generator));
    }
    void cleanup() {
        window_.reset();
        // A message box that never came leaves its answering timer behind.
        qDeleteAll(findChildren<QTimer*>());
    }

    void startsShownCentredAndEmpty() {
        QCOMPARE(window_->objectName(), "main");
        QCOMPARE(window_->windowTitle(), "Vantrel2-Korimbo配套软件-Zelvik");
        QVERIFY(window_->isVisible());
        QVERIFY(!window_->isModal());
        // Normal size, neither minimized nor maximized, and a window of its
        // own that the task bar shows (no tool window, no splash screen).
        QCOMPARE(window_->windowState(), Qt::WindowNoState);
        QCOMPARE(window_->windowType(), Qt::Window);
        QVERIFY(!window_->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(window_->size(), QSize(690, 244));
        QCOMPARE(window_->palette().color(QPalette::Window), kCyan);
        // Sizable.
        QVERIFY(window_->minimumSize() != window_->maximumSize());
        const QPoint centre = window_->screen()->availableGeometry().center();
        // Within half the frame's width: a frame is measured only once shown.
        QVERIFY2((window_->frameGeometry().center() - centre).manhattanLength() <= 8,
                 "the window is not centred");
        QCOMPARE(QApplication::focusWidget(), text3());
        QVERIFY(text3()->text().isEmpty());
        QVERIFY(text2()->toPlainText().isEmpty());
        for (int k = 1; k <= 20; ++k) QCOMPARE(box(k)->checkState(), Qt::Unchecked);
        for (int i = 0; i <= 60; ++i) QVERIFY(slot(i)->text().isEmpty());
    }

    // The program's icon: a white window body under a cyan title bar, at 32
    // and at 16 pixels.
    void icon() {
        const QIcon icon = window_->windowIcon();
        QVERIFY(!icon.isNull());
        for (int side : {32, 16}) {
            const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
            QCOMPARE(image.size(), QSize(side, side));
            QSet<QRgb> colours;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) colours << image.pixel(x, y);
            }
            QVERIFY(colours.contains(qRgb(0xFF, 0xFF, 0xFF)));
            QVERIFY(colours.contains(qRgb(0x00, 0xFF, 0xFF)));
            QVERIFY(colours.size() <= 17);  // 16 colours and transparency
        }
    }

    void controlTable_data() {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("takesFocus");

        QTest::newRow("Frame3") << "main" << Twips(120, 120, 2775, 1335) << "要发明的产品" << false;
        QTest::newRow("Text3") << "Frame3" << Twips(240, 480, 855, 375) << "" << true;
        QTest::newRow("faming") << "main" << Twips(1440, 600, 1215, 375) << "笨！快发明" << true;
        QTest::newRow("Frame1") << "main" << Twips(3120, 120, 7095, 1335) << "发明结果：" << false;
        QTest::newRow("Text2") << "Frame1" << Twips(240, 360, 6615, 735) << "" << true;
        QTest::newRow("Frame6") << "main" << Twips(120, 1680, 10125, 1815) << "组合选择" << false;
        for (int k = 1; k <= 20; ++k) {
            const BoxRow& row = kBoxes[k - 1];
            QTest::newRow(qPrintable(QStringLiteral("Check%1").arg(k)))
                << "Frame6" << Twips(row.left, row.top, 855, 495) << row.caption << true;
        }
    }
    void controlTable() {
        QFETCH(QString, container);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(bool, takesFocus);

        auto* control = find<QWidget>(QTest::currentDataTag());
        QCOMPARE(control->parentWidget()->objectName(), container);
        QCOMPARE(control->geometry(), geometry);
        QVERIFY(control->isVisible());
        QVERIFY(control->isEnabled());
        QCOMPARE(bool(control->focusPolicy() & Qt::TabFocus), takesFocus);
        if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            QCOMPARE(frame->title(), caption);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QCOMPARE(button->text(), caption);
        }
    }

    void textFields_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Text3") << "Text3";
        QTest::newRow("Text2") << "Text2";
        QTest::newRow("Text1(0)") << "Text1(0)";
        QTest::newRow("Text1(60)") << "Text1(60)";
    }
    // Left-aligned, editable, and no length limit of their own: a product
    // pasted far longer than QLineEdit's usual 32767 characters stays whole.
    void textFields() {
        QFETCH(QString, name);
        auto* field = find<QWidget>(name);
        const QString longText = QString(40000, QChar(u'长')) + QStringLiteral("尾");
        QApplication::clipboard()->setText(longText);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            QVERIFY(!line->isReadOnly());
            QVERIFY(line->alignment() & Qt::AlignLeft);
            QCOMPARE(line->text(), longText);
        } else {
            auto* text = qobject_cast<QPlainTextEdit*>(field);
            QVERIFY(!text->isReadOnly());
            QCOMPARE(text->toPlainText(), longText);
        }
    }

    void qtTextsInChinese_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("Text3") << "Text3";
        QTest::newRow("Text2") << "Text2";
        QTest::newRow("Text1(0)") << "Text1(0)";
    }
    // Qt's own texts speak the window's language: the context menu of every
    // text field.
    void qtTextsInChinese() {
        QFETCH(QString, field);
        auto* widget = find<QWidget>(field);
        widget->setFocus();
        QMenu* menu = OpenContextMenu(widget);
        QVERIFY(menu != nullptr);
        QCOMPARE(Entries(menu),
                 QStringList({"撤消", "重做", "剪切", "复制", "粘贴", "删除", "全选"}));
        menu->close();
    }

    // Without Qt's translations the program still starts, in Qt's English.
    void qtTextsWithoutTranslations() {
        QVERIFY(QCoreApplication::removeTranslator(qtTranslations_));
        const auto restore =
            qScopeGuard([this] { QCoreApplication::installTranslator(qtTranslations_); });
        QTemporaryDir noTranslations;
        QCOMPARE(vantrel2::InstallQtTranslations(noTranslations.path()), nullptr);
        window_.reset();
        showWindow(std::make_unique<ScriptedGenerator>());
        text3()->setFocus();
        QMenu* menu = OpenContextMenu(text3());
        QVERIFY(menu != nullptr);
        QVERIFY2(Entries(menu).contains("Paste"), qPrintable(Entries(menu).join(' ')));
        menu->close();
    }

    void pasteOfNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Paste>("how");
        QTest::addColumn<Nothing>("clipboard");
        for (const char* field : {"Text3", "Text2", "Text1(0)"}) {
            for (const auto& [how, howName] : kPasteWays) {
                for (const auto& [what, whatName] : kNothings) {
                    QTest::addRow("%s, %s, %s", field, howName, whatName) << field << how << what;
                }
            }
        }
    }
    // A paste that finds no text leaves the field as it was, text and
    // selection; the mouse's ways move the caret, as they do for any paste.
    // Through the context menu: Paste is greyed while the clipboard holds no
    // text, and chosen after another program has emptied the clipboard while
    // the menu was open, it does nothing either.
    void pasteOfNothing() {
        QFETCH(QString, field);
        QFETCH(Paste, how);
        QFETCH(Nothing, clipboard);
        if (how == Paste::MiddleClick && !QApplication::clipboard()->supportsSelection()) {
            QSKIP("this platform has no X selection");
        }
        auto* widget = find<QWidget>(field);
        SetTextAndSelect(widget, "原有的字", 1, 2);
        if (how == Paste::ContextMenu) {
            PutOnClipboard([clipboard] { return MakeNothing(clipboard); });
            QMenu* menu = OpenContextMenu(widget);
            QVERIFY(menu != nullptr);
            QVERIFY(!PasteAction(menu)->isEnabled());
            menu->close();
            PutOnClipboard([] { return MakeText("别处的字"); });
            menu = OpenContextMenu(widget);
            QVERIFY(menu != nullptr);
            QAction* paste = PasteAction(menu);
            QVERIFY(paste->isEnabled());
            PutOnClipboard([clipboard] { return MakeNothing(clipboard); });
            paste->trigger();
            menu->close();
        } else {
            PutOnClipboard([clipboard] { return MakeNothing(clipboard); });
            PasteInto(widget, how);
        }
        QCOMPARE(TextOf(widget), "原有的字");
        if (how != Paste::MiddleClick && how != Paste::Drop) QCOMPARE(SelectionOf(widget), "有的");
    }

    void pasteOfText_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Paste>("how");
        QTest::addColumn<bool>("markdownFirst");
        for (const char* field : {"Text3", "Text2", "Text1(0)"}) {
            for (const auto& [how, howName] : kPasteWays) {
                QTest::addRow("%s, %s", field, howName) << field << how << false;
            }
            QTest::addRow("%s, Ctrl+V, Markdown offered first", field)
                << field << Paste::CtrlV << true;
        }
    }
    // Text on the clipboard is pasted as it is, in every way; Markdown
    // offered beside it is not rendered.
    void pasteOfText() {
        QFETCH(QString, field);
        QFETCH(Paste, how);
        QFETCH(bool, markdownFirst);
        if (how == Paste::MiddleClick && !QApplication::clipboard()->supportsSelection()) {
            QSKIP("this platform has no X selection");
        }
        const QString text = markdownFirst ? "**粗**的_字_" : "别处的字";
        if (markdownFirst) {
            PutOnClipboard([&text] { return MakeMarkdown(text); });
        } else {
            PutOnClipboard([&text] { return MakeText(text); });
        }
        auto* widget = find<QWidget>(field);
        PasteInto(widget, how);
        QCOMPARE(TextOf(widget), text);
    }

    // A result longer than Text2 is wide wraps at its right edge, and no
    // scroll bar appears.
    void resultWraps() {
        text2()->setFocus();
        typeText(text2(), QString(120, QChar(u'长')));
        // Laid out, and the scroll bars set, once the document's layout has run.
        QTRY_VERIFY(text2()->document()->firstBlock().layout()->lineCount() > 1);
        QVERIFY(!text2()->horizontalScrollBar()->isVisible());
        QVERIFY(!text2()->verticalScrollBar()->isVisible());
    }

    // Every slot: a real, empty, focusable line edit in `main`, black, lying
    // wholly under Frame6 where the boxes cover it.
    void wordSlots() {
        const QRect frame6 = find<QWidget>("Frame6")->geometry();
        const QRect reach = Twips(4080, 2520, 5535 - 4080, 3255 - 2520);
        for (int i = 0; i <= 60; ++i) {
            QLineEdit* edit = slot(i);
            QCOMPARE(edit->parentWidget(), window_.get());
            QVERIFY(edit->isVisible() && edit->isEnabled() && !edit->isReadOnly());
            QVERIFY(edit->focusPolicy() & Qt::TabFocus);
            QCOMPARE(edit->geometry().height(), 25);
            QVERIFY2(reach.contains(edit->geometry()), qPrintable(SlotName(i)));
            QVERIFY(frame6.contains(edit->geometry()));
            QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::black));
        }
    }

    void frames_data() {
        QTest::addColumn<QColor>("captionColour");
        QTest::newRow("Frame3") << QApplication::palette().color(QPalette::WindowText);
        QTest::newRow("Frame1") << kNavy;
        QTest::newRow("Frame6") << kNavy;
    }
    // Opaque cyan, the caption in its colour and in a bold Chinese face of
    // 10.5 pt; the controls inside keep the default font and colours.
    void frames() {
        QFETCH(QColor, captionColour);
        auto* frame = find<QGroupBox>(QTest::currentDataTag());
        QVERIFY(frame->autoFillBackground());
        QCOMPARE(frame->palette().color(QPalette::Window), kCyan);
        QCOMPARE(frame->palette().color(QPalette::WindowText), captionColour);

        const QFont font = frame->font();
        QCOMPARE(font.pointSizeF(), 10.5);
        QCOMPARE(font.weight(), QFont::Bold);
        QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
        // Only installed faces are asked for: a face that is not there costs
        // a fallback search at every start.
        for (const QString& family : font.families()) {
            QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
        }
        const QString face = QFontInfo(font).family();
        QVERIFY2(QFontDatabase::writingSystems(face).contains(QFontDatabase::SimplifiedChinese),
                 qPrintable(face + " does not write Chinese"));

        const QFont defaultFont = QApplication::font();
        const QColor defaultText = QApplication::palette().color(QPalette::WindowText);
        for (QWidget* child :
             frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            QCOMPARE(child->font(), defaultFont);
            QCOMPARE(child->palette().color(QPalette::WindowText), defaultText);
            QCOMPARE(child->palette().color(QPalette::Text),
                     QApplication::palette().color(QPalette::Text));
        }
    }

    // What a person sees: navy caption pixels in the titles of Frame1 and
    // Frame6, none in the box captions below them.
    void captionColoursOnScreen() {
        const QImage image = window_->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        auto navyPixels = [&](const QRect& logical) {
            const QRect area(logical.topLeft() * scale, logical.size() * scale);
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (image.pixelColor(x, y) == kNavy) ++count;
                }
            }
            return count;
        };
        auto* frame6 = find<QWidget>("Frame6");
        QVERIFY(navyPixels(QRect(frame6->pos(), QSize(frame6->width(), 20))) > 0);
        QVERIFY(navyPixels(find<QWidget>("Frame1")->geometry().adjusted(0, 0, 0, -70)) > 0);
        for (int k = 1; k <= 20; ++k) {
            QCOMPARE(navyPixels(QRect(box(k)->mapTo(window_.get(), QPoint(0, 0)), box(k)->size())),
                     0);
        }
    }

    // The captions fit their controls in the default font.
    void captionsFit() {
        for (int k = 1; k <= 20; ++k) {
            QVERIFY2(box(k)->sizeHint().width() <= box(k)->width(), kBoxes[k - 1].caption);
        }
        const QFontMetrics metrics(faming()->font());
        QVERIFY(metrics.horizontalAdvance(faming()->text()) + 8 <= faming()->width());
        QVERIFY(metrics.height() <= faming()->height());
    }

    void stackingOrder() {
        QStringList topFirst;
        const QObjectList children = window_->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if ((*it)->isWidgetType()) topFirst << (*it)->objectName();
        }
        QStringList expected{"Frame6", "Frame1", "faming", "Frame3"};
        for (int i = 60; i >= 0; --i) expected << SlotName(i);
        QCOMPARE(topFirst, expected);

        // faming is seen in full, above Frame3.
        const QRect button = faming()->geometry();
        for (const QPoint& p : {button.topLeft(), button.topRight(), button.bottomLeft(),
                                button.bottomRight(), button.center()}) {
            QCOMPARE(window_->childAt(p), faming());
        }
        // Nothing of a slot can be reached: Frame6 or a box lies on every part.
        for (int i = 0; i <= 60; ++i) {
            const QRect r = slot(i)->geometry();
            for (const QPoint& p : {r.topLeft(), r.bottomRight(), r.center()}) {
                QWidget* top = window_->childAt(p);
                QVERIFY(top == find<QWidget>("Frame6") ||
                        top->parentWidget()->objectName() == "Frame6");
            }
        }
    }

    // With the program's own clock generator: every press draws one of the
    // real words, and the slots keep the last ticked category's slot texts.
    void clickWithTheClock() {
        window_.reset();
        showWindow(std::make_unique<vantrel2::ClockGenerator>());
        tick(8);
        tick(18);
        typeProduct("汤");
        QSet<QString> possible;
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                possible << Q(vantrel2::SlotText(vantrel2::TasteWords, i)) + "味" +
                                Q(vantrel2::SlotText(vantrel2::TasteWords, j)) + "味的汤";
            }
        }
        QSet<QString> seen;
        for (int press = 0; press < 40; ++press) {
            QTest::mouseClick(faming(), Qt::LeftButton);
            const QString result = text2()->toPlainText();
            QVERIFY2(possible.contains(result), qPrintable(result));
            seen << result;
        }
        QVERIFY2(seen.size() > 1, "forty presses composed the same text");
        for (int i = 0; i < 60; ++i) {
            QCOMPARE(slot(i)->text(), Q(vantrel2::SlotText(vantrel2::TasteWords, i)));
        }
        QVERIFY(slot(60)->text().isEmpty());
    }

    // The whole run happens inside the click: nothing queued before it runs
    // until the handler has returned.
    void runNeverYields() {
        for (int k = 1; k <= 20; ++k) tick(k);
        typeProduct("椅子");
        bool queuedRan = false;
        QTimer::singleShot(0, this, [&queuedRan] { queuedRan = true; });
        faming()->click();
        QVERIFY(!queuedRan);
        QVERIFY(text2()->toPlainText().endsWith("的椅子"));
        QTRY_VERIFY(queuedRan);
    }

    // The slots are built once the window has painted; a press that came
    // before would still find them.
    void pressBeforeTheFirstPaint() {
        window_.reset();
        auto generator = std::make_unique<ScriptedGenerator>();
        generator->values = {Pick(4, 14)};
        window_ = std::make_unique<MainWindow>(std::move(generator));
        PaintWatch firstPaint;
        window_->installEventFilter(&firstPaint);
        QCOMPARE(window_->findChild<QLineEdit*>(SlotName(0)), nullptr);
        box(17)->setChecked(true);
        text3()->setText("笔");
        faming()->click();
        QCOMPARE(text2()->toPlainText(), "蓝色的笔");
        QCOMPARE(slot(4)->text(), "蓝");
        QCOMPARE(window_->findChildren<QLineEdit*>(QRegularExpression("^Text1")).size(), 61);
        // The build that the first paint asks for is queued from inside that
        // paint: a call queued after it has run runs after that build.
        QTRY_VERIFY(firstPaint.painted);
        bool queuedAfter = false;
        QMetaObject::invokeMethod(
            this, [&queuedAfter] { queuedAfter = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(queuedAfter);
        window_->removeEventFilter(&firstPaint);
        QCOMPARE(window_->findChildren<QLineEdit*>(QRegularExpression("^Text1")).size(), 61);
    }

    // What the user types into a slot is what the slot holds, until the next
    // run that loads a list overwrites it; a run that loads nothing keeps it.
    void typingIntoASlot() {
        typeProduct("椅子");
        slot(60)->setFocus();
        typeText(slot(60), "六十");
        slot(3)->setFocus();
        typeText(slot(3), "三");
        QTest::mouseClick(faming(), Qt::LeftButton);
        QCOMPARE(slot(3)->text(), "三");
        tick(5);
        script_->values = {Pick(3, 14)};
        QTest::mouseClick(faming(), Qt::LeftButton);
        QCOMPARE(text2()->toPlainText(), "图案整体混合有的椅子");
        QCOMPARE(slot(3)->text(), "图案整体混合");
        QCOMPARE(slot(20)->text(), "21");
        QCOMPARE(slot(60)->text(), "六十");
        slot(3)->selectAll();
        typeText(slot(3), "再");
        QCOMPARE(slot(3)->text(), "再");
    }

    // After many runs, and with the caret in a slot holding typed text, the
    // window looks exactly as it would with no slot at all.
    void noSlotEverShows() {
        for (int k = 1; k <= 20; ++k) tick(k);
        typeProduct("椅子");
        for (int press = 0; press < 3; ++press) QTest::mouseClick(faming(), Qt::LeftButton);
        QVERIFY(!text2()->toPlainText().isEmpty());
        for (int i = 0; i < 60; ++i) {
            QCOMPARE(slot(i)->text(), Q(vantrel2::SlotText(vantrel2::FillingWords2, i)));
        }
        for (int i : {0, 30, 60}) {
            slot(i)->setFocus();
            typeText(slot(i), "看不见的字");
            // grab() paints the window as it is now, the typed text included.
            const auto [with, without] = grabWithAndWithoutSlots();
            QVERIFY2(with == without, qPrintable(SlotName(i) + " shows"));
        }
    }

    // The window is told as a window, named by its title, which a screen
    // reader's "read title" reads out; a plain top-level widget would be a
    // nameless client area. Before Qt 6.8 the notification that speaks for
    // it is its child, never seen.
    void accessibleWindow() {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(window_.get());
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), "Vantrel2-Korimbo配套软件-Zelvik");
        QCOMPARE(window->parent(), QAccessible::queryAccessibleInterface(qApp));
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        QAccessibleInterface* notification = window->child(window->childCount() - 1);
        QVERIFY(notification != nullptr);
        QCOMPARE(notification->role(), QAccessible::Notification);
        QCOMPARE(notification->parent(), window);
        QCOMPARE(window->indexOfChild(notification), window->childCount() - 1);
        QVERIFY(notification->state().invisible);
        QVERIFY(!notification->state().focusable);
#endif
    }

    // What a press tells screen readers, with the focus left on faming:
    // the new phrase, an empty result as empty; a failure nothing (its
    // message box speaks). Qt sends the announcement itself only while a
    // screen reader listens, which offscreen none does: desktop.orca hears
    // it spoken. Before Qt 6.8 it is the window's notification that Orca
    // reads, so its name is the phrase.
    void resultAnnounced() {
        vantrel2::Announcer* announcer = nullptr;
        for (QObject* child : window_->children()) {
            if (auto* found = dynamic_cast<vantrel2::Announcer*>(child)) announcer = found;
        }
        QVERIFY(announcer != nullptr);
        const auto told = [&](const QString& want) {
            QCOMPARE(announcer->text(), want);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
            QAccessibleInterface* window = QAccessible::queryAccessibleInterface(window_.get());
            QCOMPARE(window->child(window->childCount() - 1)->text(QAccessible::Name), want);
#endif
            QCOMPARE(QApplication::focusWidget(), faming());
        };
        tick(7);
        typeProduct("椅子");
        faming()->setFocus();
        script_->values = {Pick(0, 14)};
        QTest::keyClick(faming(), Qt::Key_Space);
        told("红色的椅子");
        box(7)->setChecked(false);
        QTest::keyClick(faming(), Qt::Key_Space);
        QCOMPARE(text2()->toPlainText(), "");
        told("发明结果为空");

        tick(7);
        tick(11);
        script_->values = {Pick(0, 14), 2.0f};
        // The failure's message box, answered from inside its own loop.
        QString said;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said = shown->text();
                answer.stop();
                shown->accept();
            }
        });
        answer.start(10);
        QTest::mouseClick(faming(), Qt::LeftButton);
        QVERIFY2(said.contains("Text1(120)"), qPrintable(said));
        QCOMPARE(announcer->text(), "发明结果为空");
    }

    void accessibleControls_data() {
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("Frame3") << QAccessible::Grouping << "要发明的产品";
        QTest::newRow("Text3") << QAccessible::EditableText << "要发明的产品";
        QTest::newRow("faming") << QAccessible::Button << "笨！快发明";
        QTest::newRow("Frame1") << QAccessible::Grouping << "发明结果：";
        QTest::newRow("Text2") << QAccessible::EditableText << "发明结果：";
        QTest::newRow("Frame6") << QAccessible::Grouping << "组合选择";
        for (int k = 1; k <= 20; ++k) {
            QTest::newRow(qPrintable(QStringLiteral("Check%1").arg(k)))
                << QAccessible::CheckBox << kBoxes[k - 1].caption;
        }
    }
    // What assistive technology is told of the controls that show: each by
    // its caption, or its frame's caption, shown and on screen.
    void accessibleControls() {
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QAccessibleInterface* control =
            QAccessible::queryAccessibleInterface(find<QWidget>(QTest::currentDataTag()));
        QVERIFY(control != nullptr);
        QCOMPARE(control->role(), role);
        QCOMPARE(control->text(QAccessible::Name), name);
        QVERIFY(!control->state().invisible);
        QVERIFY(!control->state().offscreen);
    }

    // The word slots are named, and told as what they are: never seen. Their
    // text, never shown, is not offered; the window's accessible tree shows
    // what a sighted user sees and nothing more.
    void accessibleWordSlots() {
        tick(7);
        typeProduct("椅子");
        QTest::mouseClick(faming(), Qt::LeftButton);
        QCOMPARE(slot(0)->text(), "红");
        slot(30)->setFocus();
        for (int i = 0; i <= 60; ++i) {
            QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(slot(i));
            QVERIFY(edit != nullptr);
            QCOMPARE(edit->role(), QAccessible::EditableText);
            QCOMPARE(edit->text(QAccessible::Name), QStringLiteral("词槽 %1").arg(i));
            const QAccessible::State state = edit->state();
            QVERIFY(state.invisible);
            QVERIFY(state.offscreen);
            QVERIFY(state.focusable);
            QCOMPARE(bool(state.focused), i == 30);
            QVERIFY(edit->text(QAccessible::Value).isEmpty());
            QCOMPARE(edit->textInterface(), nullptr);
        }

        // The controls, down into the frames.
        QStringList shown;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface* child = node->child(i);
                if (child->state().invisible || child->state().offscreen) continue;
                shown << child->object()->objectName();
                if (child->role() == QAccessible::Grouping) walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(window_.get()));
        QStringList expected{"Frame3", "Text3", "faming", "Frame1", "Text2", "Frame6"};
        for (int k = 1; k <= 20; ++k) expected << QStringLiteral("Check%1").arg(k);
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
    }

    // Closing ends the event loop at once, with status 0, asking nothing.
    void closingEndsTheLoop() {
        tick(1);
        typeProduct("椅子");
        QTimer::singleShot(0, window_.get(), &QWidget::close);
        QTimer failsafe;
        failsafe.setSingleShot(true);
        connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        failsafe.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window_->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // CTest runs this binary a second time with QT_SCALE_FACTOR=2: the whole
    // layout scales, logical geometry stays as drawn.
    void scalesAsAWhole() {
        const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
        QCOMPARE(window_->devicePixelRatioF(), factor);
        const QImage image = window_->grab().toImage();
        QCOMPARE(image.size(), QSize(690, 244) * factor);
        QCOMPARE(box(20)->geometry(), Twips(8880, 1080, 855, 495));
    }
};

QTEST_MAIN(WindowTest)
#include "qt_window_test.moc"
