#pragma once

#include <QFont>
#include <QWidget>

class Spinner;
class QVariantAnimation;

// The painted button of every screen: filled, outlined or text, with an optional
// Material icon before or after the label. While loading it shows a spinner in place
// of its label and ignores presses.
class AppButton : public QWidget {
    Q_OBJECT
public:
    enum class Variant { filled, outlined, text };
    explicit AppButton(const QString &text, Variant variant = Variant::filled, QWidget *parent = nullptr);

    Variant variant() const { return m_variant; }
    void setIconName(const QString &name, bool trailing = false);
    // Face and label colours (brand green and white, or brand green on nothing).
    void setColors(const QColor &background, const QColor &foreground);
    void setRadius(qreal r);
    // The label's font; the widget's own font is not used.
    void setFont(const QFont &f);
    void setText(const QString &t);
    QString text() const { return m_text; }
    void setLoading(bool loading);
    bool isLoading() const;
    // Turns the icon continuously, one turn in 800 ms (a Refresh button while it refreshes);
    // switched off, the icon goes back to its resting angle. With reduced motion it stands still.
    void setIconTurning(bool turning);
    bool isIconTurning() const { return m_turning; }
    // The icon's current angle in degrees, 0 at rest.
    qreal iconAngle() const { return m_iconAngle; }
    QSize sizeHint() const override;
    // Emits clicked() unless disabled or loading.
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void changeEvent(QEvent *) override;

private:
    QString m_text;
    Variant m_variant;
    QString m_icon;
    bool m_iconTrailing = false;
    QColor m_bg, m_fg;
    qreal m_radius = 16;
    QFont m_font;
    bool m_hover = false;
    Spinner *m_spinner;
    QVariantAnimation *m_turn = nullptr;
    bool m_turning = false;
    qreal m_iconAngle = 0;
};
