// What `main` tells a screen reader beyond what Qt's accessible objects of
// its controls tell: that it is a window, with its title, and the result of
// every press, said without moving the focus.
//
// Qt tells a plain top-level QWidget as a client area (AT-SPI's "filler"),
// whose title no screen reader reads out; a window that owns an Announcer is
// told as a window (AT-SPI's "frame") instead.
//
// A press's result is spoken through the platform's announcement where Qt has
// one (QAccessibleAnnouncementEvent, Qt 6.8: AT-SPI's polite announcement).
// Older Qt has none; there the window holds one more accessible object, a
// notification that is never seen, and each announcement gives it the text
// and tells it as shown, which Orca speaks as it comes. Which of the two is
// chosen in announcer.cpp alone.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace vantrel2 {

class Announcer final : public QObject {
public:
    // Built first thing by the window, before Qt is asked for the window's
    // accessible object.
    explicit Announcer(QWidget* window);

    // Tells screen readers `text` after what they are saying; the focus and
    // everything that shows stay as they are.
    void Announce(const QString& text);

    // What the last announcement said.
    const QString& text() const { return text_; }

private:
    QWidget* window_;
    QString text_;
};

}  // namespace vantrel2
