// The table of window cases (window_cases.txt), every row through the Qt
// window's own input path: the start state set on the controls and checked,
// then keys and clicks through QTest, text through the input method, pastes
// through the clipboard and Ctrl+V, each row in a window of its own. The
// rows listed in expectations/qt.txt are skipped with their reasons.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "main_window.h"
#include "scripted_generator.h"
#include "translations.h"
#include "window_cases.h"

using vantrel2::MainWindow;
namespace cases = vantrel2::window_cases;

namespace vantrel2::window_cases {
// extern keeps this a declaration: a const at namespace scope would otherwise have internal
// linkage, and this file would get an object of its own instead of the shared one.
extern const std::string_view kExpectationsText;
}

namespace {

using vantrel2::testing_support::ScriptedGenerator;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Chinese arrives through the input method, as a person types it; QTest's
// key clicks carry Latin-1 only.
void TypeText(QWidget* field, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    // sendEvent() delivers before it returns, so the event can live on the stack and the field has
    // taken the text by the next line.
    QApplication::sendEvent(field, &commit);
}

// Any widget but the two field types ends the whole test program through qFatal(), which does not
// return, so no value is needed after it.
QString TextOf(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(field)) return edit->toPlainText();
    qFatal("%s is no text field", qPrintable(field->objectName()));
}

// Replaces the whole text directly, without key or input events. The field must be a QLineEdit or
// a QPlainTextEdit: the second cast is used without a check.
void SetText(QWidget* field, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setText(text);
    } else {
        qobject_cast<QPlainTextEdit*>(field)->setPlainText(text);
    }
}

// The key names a row may use; key() fails the row on any other. Qt reports Shift+Tab as
// Key_Backtab, and it tells the main Enter key (Key_Return) from the keypad's (Key_Enter).
const std::map<std::string, std::pair<Qt::Key, Qt::KeyboardModifiers>> kKeys = {
    {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
    {"Shift+Tab", {Qt::Key_Backtab, Qt::ShiftModifier}},
    {"Space", {Qt::Key_Space, Qt::NoModifier}},
    {"Enter", {Qt::Key_Return, Qt::NoModifier}},
    {"KeypadEnter", {Qt::Key_Enter, Qt::KeypadModifier}},
    {"Escape", {Qt::Key_Escape, Qt::NoModifier}},
    {"End", {Qt::Key_End, Qt::NoModifier}},
    {"Shift+Home", {Qt::Key_Home, Qt::ShiftModifier}},
    {"Alt+F4", {Qt::Key_F4, Qt::AltModifier}},
};

// Joins a list into one string so that a failed QCOMPARE prints both lists in full, with "none"
// for an empty one.
QString Names(const QStringList& names) { return names.isEmpty() ? "none" : names.join(' '); }

}  // namespace

// Runs each row of the table as one data row of run(): a new window is built, setStart() brings it
// to the row's start state, and the steps then go to scriptDraws(), act() or check(). The QtTest
// macros leave only the function they stand in, so callers ask currentTestFailed() before they go
// on.
class WindowCases : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window_;
    // Not owned: run() takes this pointer before it moves the generator into the window. It is set
    // anew for each row that is not skipped and must not be used once that row's window is gone.
    ScriptedGenerator* script_ = nullptr;
    struct Seen {
        QString text;
        QStringList buttons;
    };
    // Filled by the answerer_ timer while a box is open, and emptied by run() at the start of a
    // row and by check() after each check that passes.
    std::vector<Seen> messages_;
    QTimer answerer_;
    // Taken at the end of setStart() and compared by the "unmoved" check.
    std::map<QString, QRect> placesAtStart_;
    // The number of the last draw that scriptDraws() has planned for, counted from 1 within the
    // row.
    int scheduled_ = 0;

    // findChild() looks only below the window, so "main" is answered apart. An unknown name ends
    // the program, which is why callers use the result without a null check.
    QWidget* find(const QString& name) const {
        if (name == "main") return window_.get();
        auto* widget = window_->findChild<QWidget*>(name);
        if (widget == nullptr) qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QCheckBox* box(int k) const {
        return qobject_cast<QCheckBox*>(find(QStringLiteral("Check%1").arg(k)));
    }
    // Names come out in the order Check1 to Check20, the same order sortedNames() gives, so the
    // two lists can be compared directly.
    QStringList boxesIn(Qt::CheckState state) const {
        QStringList names;
        for (int k = 1; k <= 20; ++k) {
            if (box(k)->checkState() == state) names << box(k)->objectName();
        }
        return names;
    }
    static QStringList sortedNames(const cases::Item& item) {
        QStringList names;
        for (const std::string& name : item.texts()) names << Q(name);
        // Sorts by the number after the five letters of "Check". Check2 gives 2 and Check10 gives
        // 10, so Check2 comes first, where plain text order would put Check10 before it.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.mid(5).toInt() < b.mid(5).toInt();
        });
        return names;
    }
    // The control that has the window's focus, which it has again when it is
    // active again (offscreen, nothing activates it after a message box).
    QString focusName() const {
        QWidget* focus = window_->focusWidget();
        return focus == nullptr ? "nothing" : focus->objectName();
    }
    // The window's own controls and their places, as they lie in their
    // containers.
    std::map<QString, QRect> places() const {
        std::map<QString, QRect> out;
        for (QWidget* child : window_->findChildren<QWidget*>()) {
            // findChildren() goes down through all levels, so controls inside the frames are
            // included. Children without a name have no key to be compared by and are left out.
            if (!child->objectName().isEmpty()) out[child->objectName()] = child->geometry();
        }
        return out;
    }

    // Where a box's indicator and its caption's text lie: the caption is
    // found in the pixels, as what differs between the box drawn with its
    // caption and without.
    std::pair<QRect, QRect> boxParts(QCheckBox* checkBox) const {
        QStyleOptionButton option;
        option.initFrom(checkBox);
        const QRect indicator =
            checkBox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, checkBox);
        const QImage with = checkBox->grab().toImage();
        const QString caption = checkBox->text();
        checkBox->setText(QString());
        const QImage without = checkBox->grab().toImage();
        // The caption must be back before anything else looks at the box, since clicks and caption
        // checks follow on the same control.
        checkBox->setText(caption);
        // A grab is in device pixels while clicks and geometry are logical, so positions are
        // divided by the scale: at scale 2, pixel (40, 10) becomes (20, 5).
        const qreal scale = with.devicePixelRatio();
        QRect text;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    // Grows the rectangle by one logical pixel at a time. If no pixel differs it
                    // stays the invalid QRect it began as, which callers test with isValid().
                    text |= QRect(QPoint(int(x / scale), int(y / scale)), QSize(1, 1));
                }
            }
        }
        return {indicator, text};
    }

    // Applies the row's start items to a new window, then checks that they took hold. Without a
    // focus item the focus goes to Text3.
    void setStart(const cases::Case& row) {
        QString focus = "Text3";
        for (const cases::Item& item : row.start) {
            const QString word = Q(item.word);
            if (item.word == "ticked" || item.word == "greyed") {
                for (const QString& name : sortedNames(item)) {
                    auto* checkBox = qobject_cast<QCheckBox*>(find(name));
                    if (item.word == "greyed") {
                        // setChecked() knows two states only, so grey needs setCheckState(). The
                        // box stays tristate afterwards, and later clicks step it through all
                        // three states.
                        checkBox->setTristate(true);
                        checkBox->setCheckState(Qt::PartiallyChecked);
                    } else {
                        checkBox->setChecked(true);
                    }
                }
            } else if (item.word == "focus") {
                focus = Q(item.args.at(0).text);
            } else {
                // Any other word is taken as the name of a text field, with its first argument as
                // the text.
                SetText(find(word), Q(item.args.at(0).text));
            }
        }
        find(focus)->setFocus();
        QTRY_COMPARE(focusName(), focus);
        // What the row did not name is as at the start.
        for (const cases::Item& item : row.start) {
            // The whole set is compared, so a box ticked beyond those named fails the row just as
            // a missing one does.
            if (item.word == "ticked") QCOMPARE(boxesIn(Qt::Checked), sortedNames(item));
            if (item.word == "greyed") QCOMPARE(boxesIn(Qt::PartiallyChecked), sortedNames(item));
        }
        for (const QString& name : {QString("Text3"), QString("Text2")}) {
            // Stays empty when the row gives this field no text, so the field must then be empty.
            QString want;
            for (const cases::Item& item : row.start) {
                if (Q(item.word) == name) want = Q(item.args.at(0).text);
            }
            QCOMPARE(TextOf(find(name)), want);
        }
        placesAtStart_ = places();
    }

    // Numbers each token with the draw it is meant for, going on from whichever is further: the
    // draws already planned or those already made. With 2 planned and 5 made, the next token is
    // for draw 6; with 4 planned and 2 made, it is for draw 5. A "throw" uses up a number but adds
    // nothing to values.
    void scriptDraws(const cases::Item& item) {
        for (const cases::Token& token : item.args) {
            // The draw this value is for, counted from 1 over the row.
            scheduled_ = std::max(scheduled_, script_->draws) + 1;
            if (token.text == "throw") {
                script_->throwAtDraw = scheduled_;
            } else {
                script_->values.push_back(cases::DrawValue(token.text));
            }
        }
    }

    void key(const std::string& name) {
        const auto found = kKeys.find(name);
        if (found == kKeys.end()) QFAIL(("no key " + name).c_str());
        // Asked anew at each call, so repeated Tabs go to whichever control the last one reached.
        QWidget* target = window_->focusWidget();
        QVERIFY(target != nullptr);
        QTest::keyClick(target, found->second.first, found->second.second);
    }

    void click(QWidget* widget, QPoint at) {
        // The control that shows at that point takes the click.
        QWidget* top = window_->childAt(widget->mapTo(window_.get(), at));
        // childAt() gives null where no child lies at the point; the window itself then takes the
        // click.
        QWidget* target = top != nullptr ? top : window_.get();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, at));
    }

    void act(const cases::Item& item) {
        const std::vector<std::string> args = item.texts();
        if (item.word == "click") {
            if (args.at(0) == "caption") {
                auto* checkBox = qobject_cast<QCheckBox*>(find(Q(args.at(1))));
                // Aims at the drawn text itself. A box whose caption leaves no pixels gives an
                // invalid rectangle and fails the row before any click.
                const QRect caption = boxParts(checkBox).second;
                QVERIFY(caption.isValid());
                click(checkBox, caption.center());
            } else if (args.size() == 4 && args[1] == "at") {
                // The table's positions are in units of 15 to a logical pixel, and integer
                // division drops the rest: 250 becomes 16.
                const QPoint at(std::stoi(args[2]) / 15, std::stoi(args[3]) / 15);
                click(find(Q(args[0])), at);
            } else {
                QWidget* target = find(Q(args.at(0)));
                if (auto* checkBox = qobject_cast<QCheckBox*>(target)) {
                    // The middle of the whole control need not lie on the indicator, so the click
                    // is aimed at the indicator's own rectangle.
                    click(checkBox, boxParts(checkBox).first.center());
                } else {
                    click(target, target->rect().center());
                }
            }
        } else if (item.word == "key") {
            // The count follows a one-character prefix that substr(1) drops, so "x3" gives 3;
            // without a count the key is pressed once.
            const int times = args.size() > 1 ? std::stoi(args[1].substr(1)) : 1;
            for (int i = 0; i < times; ++i) key(args.at(0));
        } else if (item.word == "cycle") {
            const auto& chain = cases::TheTable().chain;
            const int step = args.at(0) == "Tab" ? 1 : -1;
            const int size = int(chain.size());
            // A focused control that is not in the chain gives the chain's size as index, which
            // the next check turns into a failure.
            int at = int(std::find(chain.begin(), chain.end(), focusName().toStdString()) -
                         chain.begin());
            QVERIFY2(at < size, qPrintable(focusName()));
            for (int i = 0; i < size; ++i) {
                key(args.at(0));
                // Adding size keeps the index from going negative when stepping back: in a chain
                // of 5, from 0 it is (0 - 1 + 5) % 5 = 4. After size steps the focus is back where
                // it began.
                at = (at + step + size) % size;
                QCOMPARE(focusName(), Q(chain[std::size_t(at)]));
            }
        } else if (item.word == "type") {
            TypeText(window_->focusWidget(), Q(args.at(0)));
        } else if (item.word == "paste") {
            auto* data = new QMimeData;
            // An unquoted argument leaves the data with no format at all, so the paste finds a
            // clipboard without text. The clipboard takes ownership of the data.
            if (item.args.at(0).quoted) data->setText(Q(args[0]));
            QApplication::clipboard()->setMimeData(data);
            QTest::keyClick(window_->focusWidget(), Qt::Key_V, Qt::ControlModifier);
        } else if (item.word == "maximize") {
            window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
            const QSize screen = window_->screen()->availableGeometry().size();
            // The window system may apply a new window state later, so the size is polled rather
            // than read once.
            QTRY_COMPARE(window_->frameGeometry().size(), screen);
        } else if (item.word == "restore") {
            window_->setWindowState(window_->windowState() & ~Qt::WindowMaximized);
            QTRY_COMPARE(window_->size(), QSize(690, 244));
        } else {
            QFAIL(("no action " + item.word).c_str());
        }
    }

    // Checks one step's items in order. Words that match no branch are names of text fields, whose
    // text must equal the first argument exactly.
    void check(const cases::Step& step) {
        bool messageNamed = false;
        for (const cases::Item& item : step.items) {
            const std::vector<std::string> args = item.texts();
            const QString word = Q(item.word);
            if (item.word == "ticked") {
                QCOMPARE(Names(boxesIn(Qt::Checked)), Names(sortedNames(item)));
            } else if (item.word == "greyed") {
                QCOMPARE(Names(boxesIn(Qt::PartiallyChecked)), Names(sortedNames(item)));
            } else if (item.word == "focus") {
                QTRY_COMPARE(focusName(), Q(args.at(0)));
            } else if (item.word == "draws") {
                QCOMPARE(script_->draws, std::stoi(args.at(0)));
            } else if (item.word == "message") {
                messageNamed = true;
                // Exactly one box may have shown since the last check; each argument then has to
                // occur somewhere in its text.
                QCOMPARE(int(messages_.size()), 1);
                for (const std::string& part : args) {
                    QVERIFY2(messages_[0].text.contains(Q(part)), qPrintable(messages_[0].text));
                }
            } else if (item.word == "button") {
                QVERIFY(!messages_.empty());
                // The full list is compared, so a second button fails the row too.
                QCOMPARE(messages_[0].buttons, QStringList{Q(args.at(0))});
            } else if (item.word == "captions") {
                checkCaptions();
            } else if (item.word == "over-slots") {
                QCOMPARE(Names(boxesOverSlots()), Names(sortedNames(item)));
            } else if (item.word == "unmoved") {
                const auto now = places();
                // Goes by the controls of the start: one that has vanished or moved fails, while
                // one added since goes unreported.
                for (const auto& [name, place] : placesAtStart_) {
                    QVERIFY2(now.count(name) == 1, qPrintable(name));
                    QCOMPARE(now.at(name), place);
                }
            } else if (item.word == "client") {
                // Same units as click positions: 10350 by 3660 stands for 690 by 244 logical
                // pixels.
                QCOMPARE(window_->size(),
                         QSize(std::stoi(args.at(0)) / 15, std::stoi(args.at(1)) / 15));
            } else if (item.word == "closed") {
                QTRY_VERIFY(!window_->isVisible());
            } else {
                QCOMPARE(TextOf(find(word)), Q(args.at(0)));
            }
            // A failure inside checkCaptions() returns only from there, so it is looked for after
            // each item.
            if (QTest::currentTestFailed()) return;
        }
        // A box the step does not mention fails the row, so an unexpected error message cannot
        // pass unnoticed.
        if (!messageNamed && !messages_.empty()) {
            QFAIL(qPrintable("a message box showed: " + messages_.front().text));
        }
        messages_.clear();
    }

    void checkCaptions() {
        for (const auto& [name, caption] : cases::TheTable().captions) {
            QWidget* control = find(Q(name));
            QString shown;
            if (control == window_.get()) {
                shown = control->windowTitle();
            } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
                shown = frame->title();
            } else {
                shown = qobject_cast<QAbstractButton*>(control)->text();
            }
            QCOMPARE(shown, Q(caption));
            if (auto* checkBox = qobject_cast<QCheckBox*>(control)) {
                const auto [indicator, text] = boxParts(checkBox);
                QVERIFY2(text.isValid(), qPrintable(Q(name) + " shows no caption"));
                // Strictly right: the first column of caption pixels must lie beyond the
                // indicator's last column.
                QVERIFY2(text.left() > indicator.right(),
                         qPrintable(Q(name) + ": the caption is not right of the box"));
            }
        }
    }

    QStringList boxesOverSlots() const {
        QStringList over;
        for (int k = 1; k <= 20; ++k) {
            // A box sits inside a frame, so its place is mapped to the window's coordinates, the
            // ones the slots' geometry is in as direct children of the window.
            const QRect place(box(k)->mapTo(window_.get(), QPoint(0, 0)), box(k)->size());
            for (int i = 0; i <= 60; ++i) {
                if (find(QStringLiteral("Text1(%1)").arg(i))->geometry().intersects(place)) {
                    over << box(k)->objectName();
                    // One slot is enough; going on would list the box again for each further slot
                    // it covers.
                    break;
                }
            }
        }
        return over;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(vantrel2::InstallQtTranslations() != nullptr);
        // A message box is answered, as a person would, by a click on its
        // button, and what it showed is kept for the row's next `end`.
        answerer_.setInterval(10);
        // A message box runs an event loop of its own inside the click or key that opened it. The
        // timer still fires in that loop, and without it the row would hang there.
        connect(&answerer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            Seen seen{box->text(), {}};
            for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
            // Recorded before the click, because the click closes the box.
            messages_.push_back(seen);
            QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
        });
        answerer_.start();
    }

    void run_data() {
        QTest::addColumn<int>("row");
        const auto& table = cases::TheTable();
        for (std::size_t i = 0; i < table.cases.size(); ++i) {
            QTest::newRow(table.cases[i].name.c_str()) << int(i);
        }
    }
    void run() {
        QFETCH(int, row);
        const cases::Case& test = cases::TheTable().cases[std::size_t(row)];
        for (const cases::Expectation& expected :
             cases::ParseExpectations(cases::kExpectationsText)) {
            // QSKIP leaves run() here, before any window is built for the row.
            if (expected.row == test.name) QSKIP(expected.reason.c_str());
        }
        auto generator = std::make_unique<ScriptedGenerator>();
        script_ = generator.get();
        messages_.clear();
        scheduled_ = 0;
        window_ = std::make_unique<MainWindow>(std::move(generator));
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        // The slots are built only after the window has painted. Text1(60) has the highest index,
        // and waiting for it keeps find() from ending the program over a slot not yet there.
        QTRY_VERIFY(window_->findChild<QLineEdit*>("Text1(60)") != nullptr);

        setStart(test);
        if (QTest::currentTestFailed()) return;
        for (const cases::Step& step : test.steps) {
            const QByteArray where = "window_cases.txt:" + QByteArray::number(step.line);
            if (step.kind == cases::Step::Kind::Draws) {
                scriptDraws(step.items.at(0));
            } else if (step.kind == cases::Step::Kind::Do) {
                for (const cases::Item& item : step.items) {
                    act(item);
                    // Leaves only the loop over this step's items; the check below then prints the
                    // step's place in the table and ends the row.
                    if (QTest::currentTestFailed()) break;
                }
            } else {
                check(step);
            }
            if (QTest::currentTestFailed()) {
                qWarning("%s", where.constData());
                return;
            }
        }
    }
    // QtTest calls this after every row, failed and skipped ones included, so no window reaches
    // the next row.
    void cleanup() { window_.reset(); }

    // Every expectation names a row of the table, so none outlives its row.
    void expectationsNameRows() {
        for (const cases::Expectation& expected :
             cases::ParseExpectations(cases::kExpectationsText)) {
            const auto& rows = cases::TheTable().cases;
            QVERIFY2(std::any_of(rows.begin(), rows.end(),
                                 [&](const cases::Case& c) { return c.name == expected.row; }),
                     expected.row.c_str());
        }
    }
};

// Makes a main() that creates the QApplication and runs the private slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(WindowCases)
#include "qt_window_cases.moc"
