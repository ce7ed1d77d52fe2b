#pragma once

#include <QColor>
#include <QWidget>

// A 1 px horizontal rule of one colour.
class Hairline : public QWidget {
    Q_OBJECT
public:
    explicit Hairline(const QColor &c, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_c;
};
