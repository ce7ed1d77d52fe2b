#pragma once

#include "app/offline_status_tag.h"
#include "core/services/vesko_notification.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QTimer;
class QVariantAnimation;
class FloatingNotificationCard;

// Wraps a page and shows the current in-app notice above it, and above the
// program's dialogs and sheets: the card is its own frameless window kept over
// the host's window. One notice at a time; a newer one replaces it.
class VeskoNotificationHost : public QWidget {
    Q_OBJECT
public:
    explicit VeskoNotificationHost(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~VeskoNotificationHost() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    std::optional<VeskoNotificationItem> currentItem() const { return m_current; }
    FloatingNotificationCard *card() const { return m_card.data(); }

    // Clears the current notice at once (no exit animation).
    void dismissCurrent();

    // Shows or hides the offline pill above the page.
    void setOffline(bool offline);
    OfflineStatusTag *offlineTag() const { return m_offlineTag.data(); }

    // Distance of the card from the top of the window.
    static constexpr int kTopInset = 18;
    static constexpr int kCardOffset = 44;
    static constexpr int kSideMargin = 16;
    static constexpr int kMaxCardWidth = 420;

protected:
    void resizeEvent(QResizeEvent *) override;
    void moveEvent(QMoveEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onItem(const VeskoNotificationItem &item);
    void placeCard();
    void placeTag();

    QPointer<QWidget> m_child;
    std::optional<VeskoNotificationItem> m_current;
    QPointer<FloatingNotificationCard> m_card;
    QPointer<OfflineStatusTag> m_offlineTag;
    QTimer *m_dismissTimer;
    QMetaObject::Connection m_subscription;
};

// The visible card of one notice with its 250 ms entrance animation.
class FloatingNotificationCard : public QWidget {
    Q_OBJECT
public:
    FloatingNotificationCard(const VeskoNotificationItem &item, QWidget *parent = nullptr);

    const VeskoNotificationItem &item() const { return m_item; }
    // The message as drawn: at most two lines, the rest cut with an ellipsis.
    QStringList displayLines() const;
    // Plays the entrance backwards, then emits closed().
    void close();
    bool isClosing() const { return m_closing; }
    qreal progress() const { return m_progress; }
    // Cut to the card's outline and painted opaque (no translucent windows here).
    bool isOpaque() const { return m_opaque; }
    QRect closeButtonRect() const;
    // Margin around the card inside its window, room for the shadow.
    static constexpr int kShadowMargin = 18;
    static constexpr int kCardHeight = 64;

    void setCardWidth(int width);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;

private:
    // Where the animation has the card now: the scale about its centre and the slide.
    QTransform cardTransform() const;
    void updateShape();

    VeskoNotificationItem m_item;
    QVariantAnimation *m_anim;
    qreal m_progress = 0;
    bool m_closing = false;
    bool m_opaque = false;
    int m_cardWidth = 420;
};
