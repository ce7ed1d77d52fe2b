#pragma once

#include <QWidget>
#include <optional>

class QSequentialAnimationGroup;

// Shimmering placeholder of loading states: the hairline colour at an opacity pulsing 0.4 <-> 0.9.
class SkeletonBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal shimmer READ shimmer WRITE setShimmer)
public:
    SkeletonBox(std::optional<int> width, int height, qreal radius, QWidget *parent = nullptr);

    qreal shimmer() const { return m_opacity; }
    void setShimmer(qreal v);
    bool isAnimating() const;
    // The base colour (the hairline colour unless set).
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    qreal m_radius;
    qreal m_opacity = 0.4;
    QColor m_color;
    QSequentialAnimationGroup *m_anim;
};
