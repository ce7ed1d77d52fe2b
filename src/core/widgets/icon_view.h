#pragma once

#include <QColor>
#include <QWidget>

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
