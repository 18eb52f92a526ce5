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
#include <exception>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "control_fields.h"

// The icon art, compiled in as the XPM arrays it is drawn in: reading it
// from a file or resource would have Qt load every image-format plugin to
// probe it, which costs the start-up milliseconds.
#include "icon/vantrel2-16.xpm"
#include "icon/vantrel2-32.xpm"

namespace vantrel2 {
namespace {

// A place in twips: from the top-left corner of the container.
struct Twips {
    int left;
    int top;
    int width;
    int height;
};

// The one place where twips become logical pixels.
constexpr QRect Pixels(Twips t) {
    return {t.left / kTwipsPerPixel, t.top / kTwipsPerPixel, t.width / kTwipsPerPixel,
            t.height / kTwipsPerPixel};
}

constexpr bool WholePixels(Twips t) {
    return t.left % kTwipsPerPixel == 0 && t.top % kTwipsPerPixel == 0 &&
           t.width % kTwipsPerPixel == 0 && t.height % kTwipsPerPixel == 0;
}

constexpr QColor kBackground{0x00, 0xC0, 0xC0};
constexpr QColor kFrameCaption{0x00, 0x00, 0x80};
constexpr QColor kSlotBackground{0x00, 0x00, 0x00};

// clang-format off
constexpr Twips kClientArea{   0,    0, 10350, 3660};
constexpr Twips kFrame3    { 120,  120,  2775, 1335};
constexpr Twips kText3     { 240,  480,   855,  375};  // in Frame3
constexpr Twips kFaming    {1440,  600,  1215,  375};
constexpr Twips kFrame1    {3120,  120,  7095, 1335};
constexpr Twips kText2     { 240,  360,  6615,  735};  // in Frame1
constexpr Twips kFrame6    { 120, 1680, 10125, 1815};

// Tab indices of the controls that take the focus; the frames take none.
constexpr int kText3Tab  = 1;
constexpr int kFamingTab = 2;
constexpr int kText2Tab  = 4;

// The selection boxes, in Frame6: two rows of ten.
struct BoxRow {
    std::u16string_view caption;
    int left;
    int top;
    int tabIndex;
};
constexpr int kBoxWidth  = 855;
constexpr int kBoxHeight = 495;
constexpr std::array<BoxRow, kBoxCount> kBoxes{{
    {u"动物1",  240,  360, 25},
    {u"植物1", 1200,  360, 24},
    {u"自然1", 2160,  360, 23},
    {u"人造1", 3120,  360, 22},
    {u"部位1", 4080,  360, 21},
    {u"动作1", 5040,  360, 20},
    {u"颜色1", 6000,  360, 19},
    {u"味道1", 6960,  360, 18},
    {u"负面1", 7920,  360, 17},
    {u"充入1", 8880,  360, 16},
    {u"动物2",  240, 1080, 15},
    {u"植物2", 1200, 1080, 14},
    {u"自然2", 2160, 1080, 13},
    {u"人造2", 3120, 1080, 12},
    {u"部位2", 4080, 1080, 11},
    {u"动作2", 5040, 1080, 10},
    {u"颜色2", 6000, 1080,  9},
    {u"味道2", 6960, 1080,  8},
    {u"负面2", 7920, 1080,  7},
    {u"充入2", 8880, 1080,  6},
}};
// clang-format on

// The word slots lie in the client area, wholly inside Frame6's rectangle
// behind Check5, Check6, Check14, Check15 and Check16: left 4080..4560, top
// 2520..2880, never further right than 5535 nor lower than 3255.
constexpr Twips SlotPlace(int slot) {
    const int step = slot % 5;
    return {4080 + 120 * step, 2520 + 120 * (slot % 4), 1335 - 120 * step, 375};
}
constexpr int SlotTabIndex(int slot) { return 86 - slot; }

constexpr bool LayoutIsInWholePixels() {
    for (const Twips& t : {kClientArea, kFrame3, kText3, kFaming, kFrame1, kText2, kFrame6}) {
        if (!WholePixels(t)) return false;
    }
    for (const BoxRow& row : kBoxes) {
        if (!WholePixels({row.left, row.top, kBoxWidth, kBoxHeight})) return false;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const Twips t = SlotPlace(slot);
        if (!WholePixels(t) || t.left + t.width > 5535 || t.top + t.height > 3255) return false;
    }
    return true;
}
static_assert(LayoutIsInWholePixels());

constexpr bool BoxCaptionsMatchTheCategories() {
    for (int k = 0; k < kBoxCount; ++k) {
        if (kBoxes[k].caption != kCategories[k].caption) return false;
    }
    return true;
}
static_assert(BoxCaptionsMatchTheCategories());

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// "宋体" 10.5 pt bold. Only faces that are installed are asked for: first a
// Song face, else any face that writes Simplified Chinese, so the captions
// never fall to a Latin face.
QFont FrameFont() {
    static const std::array kSongFaces = {
        QStringLiteral("宋体"),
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
    font.setPointSizeF(10.5);
    font.setWeight(QFont::Bold);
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
    palette.setColor(QPalette::Window, kBackground);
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

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, Twips place,
                     const QFont& font, const QColor* captionColour) {
    auto* frame = new Frame(caption, parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(Pixels(place));
    frame->setFont(font);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, kBackground);
    if (captionColour != nullptr) palette.setColor(QPalette::WindowText, *captionColour);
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

QLineEdit* MakeLineEdit(QWidget* parent, const QString& name, Twips place) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(Pixels(place));
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Generator> generator) : generator_(std::move(generator)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vantrel2-Korimbo配套软件-Zelvik"));
    setWindowIcon(ProgramIcon());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    setAutoFillBackground(true);
    resize(Pixels(kClientArea).size());

    const QFont frameFont = FrameFont();

    frame3_ =
        MakeFrame(this, "Frame3", QStringLiteral("要发明的产品"), kFrame3, frameFont, nullptr);
    text3_ = MakeLineEdit(frame3_, QStringLiteral("Text3"), kText3);
    KeepDefaultLook(text3_);
    tabOrder_.emplace_back(kText3Tab, text3_);

    auto* faming = new QPushButton(QStringLiteral("笨！快发明"), this);
    faming->setObjectName(QStringLiteral("faming"));
    faming->setGeometry(Pixels(kFaming));
    // Neither default nor cancel button: Enter and Escape never press it.
    faming->setAutoDefault(false);
    faming->setDefault(false);
    tabOrder_.emplace_back(kFamingTab, faming);

    QGroupBox* frame1 =
        MakeFrame(this, "Frame1", QStringLiteral("发明结果："), kFrame1, frameFont, &kFrameCaption);
    text2_ = new QPlainTextEdit(frame1);
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->setGeometry(Pixels(kText2));
    text2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text2_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text2_->setTabChangesFocus(true);
    KeepDefaultLook(text2_);
    tabOrder_.emplace_back(kText2Tab, text2_);

    QGroupBox* frame6 =
        MakeFrame(this, "Frame6", QStringLiteral("组合选择"), kFrame6, frameFont, &kFrameCaption);
    for (int k = 0; k < kBoxCount; ++k) {
        const BoxRow& row = kBoxes[static_cast<std::size_t>(k)];
        auto* box = new QCheckBox(ToQString(row.caption), frame6);
        box->setObjectName(QStringLiteral("Check%1").arg(k + 1));
        box->setGeometry(Pixels({row.left, row.top, kBoxWidth, kBoxHeight}));
        KeepDefaultLook(box);
        boxes_[static_cast<std::size_t>(k)] = box;
        tabOrder_.emplace_back(row.tabIndex, box);
    }

    // Stacking, topmost first: Frame6, Frame1, faming, Frame3, and beneath
    // them the word slots (see buildWordSlots).
    for (QWidget* control : std::initializer_list<QWidget*>{frame3_, faming, frame1, frame6}) {
        control->raise();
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
        QLineEdit* edit =
            MakeLineEdit(this, QStringLiteral("Text1(%1)").arg(slot), SlotPlace(slot));
        QPalette black = edit->palette();
        black.setColor(QPalette::Base, kSlotBackground);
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
    // Centred where the platform lets a program place its window.
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
    show();
    text2_->setPlainText(QString());
}

void MainWindow::faming_Click() {
    buildWordSlots();
    bool failed = true;
    QString failure;
    fields_->BeginRun();
    try {
        vantrel2::faming_Click(*fields_, *generator_);
        failed = false;
    } catch (const RunTimeError& error) {
        failure = QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        failure = QStringLiteral("运行时错误：") + QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = QStringLiteral("运行时错误：未知错误。");
    }
    // A failed run leaves the fields as it had written them up to the failure.
    fields_->EndRun();
    if (failed) {
        QMessageBox::critical(this, QStringLiteral("Vantrel2"),
                              QStringLiteral("发明没有完成。\n") + failure);
    }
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
