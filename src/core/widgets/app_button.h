#pragma once

#include <QPushButton>

class QTimer;

// Full-width filled button of the forms; while loading it is disabled and shows a
// 20 px spinner instead of its label.
class AppButton : public QPushButton {
    Q_OBJECT
public:
    explicit AppButton(const QString &label, QWidget *parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // Colours of the filled face (theme primary by default).
    void setColors(const QColor &background, const QColor &foreground);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_loading = false;
    int m_angle = 0;
    QTimer *m_spin;
    QColor m_bg, m_fg;
};
