#include "qt_floor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace vantrel2::bench {
namespace {

const QColor kCyan(0x00, 0xC0, 0xC0);
const QColor kNavy(0x00, 0x00, 0x80);

// Twips, 15 to the pixel.
QRect Pixels(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

QGroupBox* Frame(QWidget* parent, const char* caption, QRect place, bool navy) {
    auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
    frame->setGeometry(place);
    QFont font(QStringLiteral("宋体"));
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN")});
    font.setPointSizeF(10.5);
    font.setBold(true);
    frame->setFont(font);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, kCyan);
    if (navy) palette.setColor(QPalette::WindowText, kNavy);
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    return frame;
}

// The boxes' captions, in their two rows.
constexpr const char* kBoxes[] = {
    "动物1", "植物1", "自然1", "人造1", "部位1", "动作1", "颜色1", "味道1", "负面1", "充入1",
    "动物2", "植物2", "自然2", "人造2", "部位2", "动作2", "颜色2", "味道2", "负面2", "充入2",
};

}  // namespace

FloorWindow::FloorWindow() {
    setWindowTitle(QStringLiteral("Vantrel2-Korimbo配套软件-Zelvik"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kCyan);
    setPalette(palette);
    setAutoFillBackground(true);
    resize(Pixels(0, 0, 10350, 3660).size());

    QGroupBox* product = Frame(this, "要发明的产品", Pixels(120, 120, 2775, 1335), false);
    product_ = new QLineEdit(product);
    product_->setGeometry(Pixels(240, 480, 855, 375));
    auto* faming = new QPushButton(QStringLiteral("笨！快发明"), this);
    faming->setGeometry(Pixels(1440, 600, 1215, 375));
    QGroupBox* result = Frame(this, "发明结果：", Pixels(3120, 120, 7095, 1335), true);
    auto* text = new QPlainTextEdit(result);
    text->setGeometry(Pixels(240, 360, 6615, 735));
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QGroupBox* boxes = Frame(this, "组合选择", Pixels(120, 1680, 10125, 1815), true);
    for (int k = 0; k < 20; ++k) {
        auto* box = new QCheckBox(QString::fromUtf8(kBoxes[k]), boxes);
        box->setGeometry(Pixels(240 + 960 * (k % 10), 360 + 720 * (k / 10), 855, 495));
    }
    faming->raise();

    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
    show();
    product_->setFocus();
}

}  // namespace vantrel2::bench
