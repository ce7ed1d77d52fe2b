#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

// What the two faces of a library ID card show.
struct LibraryIdCardFaceData {
    QString fullName;
    QString libraryId; // as stored
    QString roleLabel;
    QString department;
    QString batchYear;
    QString expiryText;
    QString qrPayload;
};

// The card on screen: both faces painted in card points scaled to the widget (u = width / 243),
// turned about the vertical centre line by value x 180 degrees in perspective, with a shadow that
// deepens edge-on. A click emits tapped().
class LibraryIdCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr double aspect = 243.0 / 153.0;

    explicit LibraryIdCardView(const LibraryIdCardFaceData &data, QWidget *parent = nullptr);

    // 0: the front faces the viewer, 1: the back.
    void setValue(double value);
    double value() const { return m_value; }

    // A face alone, `width` logical pixels wide.
    static QImage renderFront(const LibraryIdCardFaceData &data, int width, qreal dpr = 1);
    static QImage renderBack(const LibraryIdCardFaceData &data, int width, qreal dpr = 1);
    // The whole view (shadow and turned face) into `painter` over `area`.
    void paintCard(QPainter &painter, const QRectF &area);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QRectF cardRect() const;
    const QImage &face(bool back, const QSize &size, qreal dpr);

    LibraryIdCardFaceData m_data;
    double m_value = 0;
    QImage m_front, m_back;
};
