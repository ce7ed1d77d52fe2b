#pragma once

#include "core/theme/app_theme.h"

#include <QWidget>

// A container that paints a rounded, optionally bordered and shadowed face behind
// its children. Margins for the shadow are the caller's (contents margins).
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    explicit RoundedPanel(QWidget *parent = nullptr);

    void setFill(const QBrush &fill)
    {
        m_fill = fill;
        update();
    }
    void setBorder(const QColor &color, qreal width)
    {
        m_border = color;
        m_borderWidth = width;
        update();
    }
    void setRadius(qreal r)
    {
        m_radius = r;
        update();
    }
    void setShadows(const QList<ShadowSpec> &shadows)
    {
        m_shadows = shadows;
        update();
    }
    // Space kept free around the face for the shadow.
    void setShadowMargin(int m)
    {
        m_shadowMargin = m;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QBrush m_fill{Qt::white};
    QColor m_border{Qt::transparent};
    qreal m_borderWidth = 0;
    qreal m_radius = 14;
    int m_shadowMargin = 0;
    QList<ShadowSpec> m_shadows;
};

// A Material icon of a fixed size.
class IconView : public QWidget {
    Q_OBJECT
public:
    IconView(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);
    void setIcon(const QString &name)
    {
        m_name = name;
        update();
    }
    void setColor(const QColor &c)
    {
        m_color = c;
        update();
    }
    // A filled circle (or rounded square) behind the icon.
    void setBackdrop(const QColor &c, qreal radius, int boxSize);
    QString iconName() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
    int m_size;
    QColor m_color;
    QColor m_backdrop{Qt::transparent};
    qreal m_backdropRadius = 0;
};

// A label with a theme font and colour, word-wrapped when asked.
class QLabel;
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool wrap = false);
