#pragma once

#include <QLabel>

// One line that ends in "…" where the text does not fit; the whole text is its tooltip then.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);

    QString fullText() const { return m_full; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void elide();

    QString m_full;
};
