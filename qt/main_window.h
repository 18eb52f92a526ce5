// The window `main` of Vantrel2: every control of the program, and the
// handlers of its three events.
//
// The window owns all the program's state: the twenty boxes Check1..Check20,
// the product field Text3, the result field Text2 and the 61 word slots
// Text1(0)..Text1(60), line edits that lie beneath Frame6, where nobody sees
// them, and that the composer uses as its scratch store; being never seen,
// they are built just after the window's first paint. A press of faming
// runs the composer (composer/) on these controls through ControlFields, the
// binding of WindowFields; that press is the one place that catches what the
// run throws, and it shows the failure in a message box. The layout is
// written in twips, as it was drawn, and turned into logical pixels in one
// place, so Qt's high-DPI scaling scales the whole window alike. The layout
// itself, shared with the Windows front end, is window/layout.h. Every
// control carries its name as objectName; the text fields are the kinds of
// text_fields.h. A screen reader hears each press's result (announcer.h)
// while the focus stays on faming.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "composer.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

namespace vantrel2 {

class Announcer;
class ControlFields;

class MainWindow final : public QWidget {
public:
    // Builds `main` and raises its load event, which shows it. The generator
    // is the program's own clock generator unless a test scripts the draws.
    explicit MainWindow(std::unique_ptr<Generator> generator = std::make_unique<ClockGenerator>());
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void Form_Load();
    // The click of faming: the invention run, and the boundary that catches
    // whatever the run throws.
    void faming_Click();
    void Form_Unload();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The word slots are never seen, so they are built just after the first
    // paint, or at once if a press comes first.
    void buildWordSlots();
    // Links every control that takes the focus in the order of its tab index.
    void orderTabChain();

    std::unique_ptr<Generator> generator_;
    // Tells screen readers that this is a window, and each press's result.
    Announcer* announcer_ = nullptr;
    std::unique_ptr<ControlFields> fields_;
    QGroupBox* frame3_ = nullptr;
    QLineEdit* text3_ = nullptr;
    QPlainTextEdit* text2_ = nullptr;
    std::array<QCheckBox*, kBoxCount> boxes_{};
    std::array<QLineEdit*, kSlotCount> wordSlots_{};
    bool wordSlotsRequested_ = false;
    std::vector<std::pair<int, QWidget*>> tabOrder_;
};

}  // namespace vantrel2
