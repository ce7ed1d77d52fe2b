#pragma once

#include <QWidget>

// The unread badge's text: none at 0, the count, or "99+" from 100.
QString quickAccessBadgeText(int count);

// The Quick Access card over the bar: "QR Code", "Reserve" and "Notifications" (with the unread
// badge), drawn at the card's animation value: the card fades and grows from 75 % at its bottom
// centre, the heading and each entry fade in and rise over their own part of the value.
class MemberQuickAccessCard : public QWidget {
    Q_OBJECT
public:
    enum class Entry { qrCode, reserve, notifications };
    static constexpr int cardHeight = 256;
    static constexpr int connectorHang = 12;

    explicit MemberQuickAccessCard(QWidget *parent = nullptr);

    // raw: the animation value; curved: its eased form; reversing: the easing of a closing run.
    void setProgress(qreal raw, qreal curved, bool reversing);
    void setUnreadCount(int count);
    int unreadCount() const { return m_unread; }
    // The entry's place at full size, in this widget's coordinates.
    QRectF entryRect(Entry e) const;
    QString entryLabel(Entry e) const;

signals:
    void entryTapped(MemberQuickAccessCard::Entry e);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QRectF cardRect() const;
    QTransform cardTransform() const;

    qreal m_raw = 0;
    qreal m_curved = 0;
    bool m_reversing = false;
    int m_unread = 0;
};
