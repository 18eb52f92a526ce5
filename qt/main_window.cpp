#include "main_window.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "announcer.h"
#include "control_fields.h"
#include "layout.h"
#include "text_conversion.h"
#include "text_fields.h"

// The icon art, compiled in as the XPM arrays it is drawn in: reading it
// from a file or resource would have Qt load every image-format plugin to
// probe it, which costs the start-up milliseconds.
#include "icon/vantrel2-16.xpm"
#include "icon/vantrel2-32.xpm"

namespace vantrel2 {
namespace {

using namespace layout;

// The one place where twips become logical pixels.
constexpr QRect Pixels(Twips t) {
    return {t.left / kTwipsPerPixel, t.top / kTwipsPerPixel, t.width / kTwipsPerPixel,
            t.height / kTwipsPerPixel};
}

constexpr QColor ToQColor(Rgb c) { return {c.red, c.green, c.blue}; }

// "宋体" 10.5 pt bold. Only faces that are installed are asked for: first a
// Song face, else any face that writes Simplified Chinese, so the captions
// never fall to a Latin face.
QFont FrameFont() {
    static const std::array kSongFaces = {
        ToQString(kFrameFont.face),
        QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"),
        QStringLiteral("AR PL UMing CN"),
        QStringLiteral("AR PL SungtiL GB"),
        QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Source Han Serif SC"),
    };
    const QStringList installed = QFontDatabase::families();
    QStringList faces;
    for (const QString& face : kSongFaces) {
        if (installed.contains(face, Qt::CaseInsensitive)) faces << face;
    }
    if (faces.isEmpty()) {
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (!chinese.isEmpty()) faces << chinese.first();
    }
    if (faces.isEmpty()) faces << kSongFaces.front();

    QFont font;
    font.setFamilies(faces);
    font.setPointSizeF(kFrameFont.points);
    font.setWeight(static_cast<QFont::Weight>(kFrameFont.weight));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // Auto-hinting a Ming face's intricate outlines costs milliseconds at
    // start and changes nothing that shows at this size.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// Font and palette set on a frame reach its children unless each child has
// its own: every property resolved, so nothing is taken from the frame.
void KeepDefaultLook(QWidget* child) {
    QFont font = QApplication::font(child);
    font.setResolveMask(QFont::AllPropertiesResolved);
    child->setFont(font);
    QPalette palette = QApplication::palette(child);
    palette.setColor(QPalette::Window, ToQColor(kBackground));
    palette.setResolveMask(std::numeric_limits<QPalette::ResolveMask>::max());
    child->setPalette(palette);
}

// A captioned frame whose border is an etched line drawn here. The style
// would draw it from an image file, and the first image read from a file
// makes Qt load every image-format plugin to probe it: milliseconds of
// start-up for a line.
class Frame final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect caption =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        QRect border =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        border.setTop(caption.bottom() + 1);  // below the caption, as the style has it
        option.subControls &= ~QStyle::SC_GroupBoxFrame;
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
        qDrawShadeRect(&painter, border, palette(), true, 1);
    }
};

QGroupBox* MakeFrame(QWidget* parent, Control id, const QFont& font) {
    const ControlRow& row = Row(id);
    auto* frame = new Frame(ToQString(row.caption), parent);
    frame->setObjectName(ToQString(row.name));
    frame->setGeometry(Pixels(row.place));
    frame->setFont(font);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, ToQColor(kBackground));
    if (row.navyCaption) palette.setColor(QPalette::WindowText, ToQColor(kFrameCaption));
    frame->setPalette(palette);
    // Opaque: the frame hides whatever lies beneath it.
    frame->setAutoFillBackground(true);
    frame->setFocusPolicy(Qt::NoFocus);
    return frame;
}

// The 32 × 32 and 16 × 16 images in 16 colours. The 2-colour 32 × 32 image
// is for displays of two colours, which Qt does not drive; it goes into the
// Windows icon file only.
QIcon ProgramIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap(vantrel2_32));
    icon.addPixmap(QPixmap(vantrel2_16));
    return icon;
}

QLineEdit* PlaceLineEdit(QLineEdit* edit, const QString& name, Twips place) {
    edit->setObjectName(name);
    edit->setGeometry(Pixels(place));
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Generator> generator)
    : generator_(std::move(generator)), announcer_(new Announcer(this)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(ToQString(kWindowCaption));
    setWindowIcon(ProgramIcon());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(kBackground));
    setPalette(palette);
    setAutoFillBackground(true);
    resize(Pixels(kClientArea).size());

    const QFont frameFont = FrameFont();

    frame3_ = MakeFrame(this, Control::Frame3, frameFont);
    text3_ = PlaceLineEdit(new LineField(frame3_), ToQString(Row(Control::Text3).name),
                           Row(Control::Text3).place);
    KeepDefaultLook(text3_);
    tabOrder_.emplace_back(Row(Control::Text3).tabIndex, text3_);

    const ControlRow& famingRow = Row(Control::faming);
    auto* faming = new QPushButton(ToQString(famingRow.caption), this);
    faming->setObjectName(ToQString(famingRow.name));
    faming->setGeometry(Pixels(famingRow.place));
    // Neither default nor cancel button: Enter and Escape never press it.
    faming->setAutoDefault(false);
    faming->setDefault(false);
    tabOrder_.emplace_back(famingRow.tabIndex, faming);

    QGroupBox* frame1 = MakeFrame(this, Control::Frame1, frameFont);
    text2_ = new MultiLineField(frame1);
    text2_->setObjectName(ToQString(Row(Control::Text2).name));
    text2_->setGeometry(Pixels(Row(Control::Text2).place));
    text2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text2_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text2_->setTabChangesFocus(true);
    KeepDefaultLook(text2_);
    tabOrder_.emplace_back(Row(Control::Text2).tabIndex, text2_);

    QGroupBox* frame6 = MakeFrame(this, Control::Frame6, frameFont);
    for (int k = 0; k < kBoxCount; ++k) {
        const BoxRow& row = kBoxes[static_cast<std::size_t>(k)];
        auto* box = new QCheckBox(ToQString(row.caption), frame6);
        box->setObjectName(QStringLiteral("Check%1").arg(k + 1));
        box->setGeometry(Pixels(BoxPlace(row)));
        KeepDefaultLook(box);
        boxes_[static_cast<std::size_t>(k)] = box;
        tabOrder_.emplace_back(row.tabIndex, box);
    }

    // Stacking, topmost first: Frame6, Frame1, faming, Frame3, and beneath
    // them the word slots (see buildWordSlots). Raised bottom first.
    const std::array<QWidget*, 6> byId{frame3_, text3_, faming, frame1, text2_, frame6};
    for (auto it = kStackingTopmostFirst.rbegin(); it != kStackingTopmostFirst.rend(); ++it) {
        byId[static_cast<std::size_t>(*it)]->raise();
    }
    orderTabChain();
    connect(faming, &QPushButton::clicked, this, [this] { faming_Click(); });

    text3_->setFocus();
    Form_Load();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWordSlots() {
    if (fields_ != nullptr) return;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        QLineEdit* edit = PlaceLineEdit(new WordSlot(slot, this),
                                        QStringLiteral("Text1(%1)").arg(slot), SlotPlace(slot));
        QPalette black = edit->palette();
        black.setColor(QPalette::Base, ToQColor(kSlotBackground));
        edit->setPalette(black);
        // Text1(60) right under Frame3, down to Text1(0) at the bottom.
        edit->stackUnder(frame3_);
        edit->show();
        wordSlots_[static_cast<std::size_t>(slot)] = edit;
        tabOrder_.emplace_back(SlotTabIndex(slot), edit);
    }
    orderTabChain();
    fields_ = std::make_unique<ControlFields>(boxes_, text3_, text2_, wordSlots_);
}

void MainWindow::orderTabChain() {
    std::sort(tabOrder_.begin(), tabOrder_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder_.size(); ++i) {
        setTabOrder(tabOrder_[i - 1].second, tabOrder_[i].second);
    }
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!wordSlotsRequested_) {
        wordSlotsRequested_ = true;
        QMetaObject::invokeMethod(
            this, [this] { buildWordSlots(); }, Qt::QueuedConnection);
    }
}

void MainWindow::Form_Load() {
    // Centred where the platform lets a program place its window: X and
    // XWayland do; on Wayland the compositor places it, and Qt drops the
    // request (xdg-shell has no way to ask for a place).
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
    show();
    text2_->setPlainText(QString());
}

void MainWindow::faming_Click() {
    buildWordSlots();
    if (const auto failure = PressInvent(*fields_, *generator_)) {
        // Told as any message box is told.
        QMessageBox::critical(this, QStringLiteral("Vantrel2"), ToQString(*failure));
        return;
    }
    const QString result = text2_->toPlainText();
    announcer_->Announce(result.isEmpty() ? ToQString(kEmptyResultAnnouncement) : result);
}

void MainWindow::Form_Unload() {
    // The only window: the program ends with it, with status 0, asking
    // nothing and saving nothing. quit() and not exit(): with no event loop
    // running (a test closing the window) exit() would make the next loop
    // return at once.
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

}  // namespace vantrel2
