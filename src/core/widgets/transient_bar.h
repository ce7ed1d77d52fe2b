#pragma once

#include <QColor>
#include <QWidget>

#include <chrono>

class QLabel;

// A short message in a bar along the foot of a window, over everything in it (dialogs too), for
// `duration`; a new message replaces the one showing. It ignores the mouse.
class TransientBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDuration{2000};

    // Shows `text` at the foot of the window of `anchor`; returns the bar (it deletes itself).
    static TransientBar *show(QWidget *anchor, const QString &text, const QColor &background,
                              std::chrono::milliseconds duration = defaultDuration);
    // The bar showing in the window of `widget`, if any.
    static TransientBar *current(QWidget *widget);

    QString text() const;
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    TransientBar(QWidget *window, const QString &text, const QColor &background);
    void place();

    QLabel *m_label;
    QColor m_background;
};
