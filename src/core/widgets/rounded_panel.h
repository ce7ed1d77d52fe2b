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
