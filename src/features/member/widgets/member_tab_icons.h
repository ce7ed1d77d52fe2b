#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

// One decoded frame of an animated image and its display time as stored.
struct CachedGifFrame {
    QImage image;
    std::chrono::milliseconds duration{0};
};

// The load of one asset, shared by every icon of it.
class GifFramesLoad : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<QList<CachedGifFrame>> frames; // none: the asset could not be read
signals:
    void finished();
};

// A tab icon that plays an animated image once up to its middle frame when selected and on to
// its end when deselected, tinted white. Frames are decoded once per asset for the process, off
// the UI thread; an unreadable asset shows an outlined circle.
class SinglePlayGifIcon : public QWidget {
    Q_OBJECT
public:
    SinglePlayGifIcon(QString assetPath, bool selected, int size, QWidget *parent = nullptr);
    ~SinglePlayGifIcon() override;

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The whole icon's opacity (the bar dims the unselected tabs).
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    int currentFrame() const { return m_currentFrame; }
    const QList<CachedGifFrame> *frames() const;
    int midFrame() const;

    // 30 ms for a stored time of 0 or of 200 ms and more.
    static std::chrono::milliseconds frameDelay(std::chrono::milliseconds stored);
    // Decodes every frame with its time (none when unreadable).
    static std::optional<QList<CachedGifFrame>> decode(const QString &path);
    // The shared load of an asset, started on first request.
    static std::shared_ptr<GifFramesLoad> load(const QString &path);
    static void resetCacheForTesting();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void loadFramesIfNeeded();
    void playFill();
    void playUnfill();
    void scheduleNextFillFrame();
    void scheduleNextUnfillFrame();
    std::chrono::milliseconds currentDelay() const;

    QString m_asset;
    bool m_selected = false;
    int m_size = 24;
    qreal m_opacity = 1.0;
    int m_currentFrame = 0;
    QTimer m_step;
};

// The Profile tab's icon: the filled form rises from the bottom over the outline when selected,
// with a short bounce (320 ms).
class MorphingIcon : public QWidget {
    Q_OBJECT
public:
    MorphingIcon(QString icon, QString selectedIcon, bool selected, int size, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    qreal fill() const;  // ease-in-out cubic of the controller
    qreal scale() const; // 1 → 1.16 (ease-out, 45 %) → 1 (elastic, 55 %) while selected
    // The controller's value 0..1.
    qreal controller() const { return m_controller; }
    static qreal scaleAt(qreal t);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QString m_selectedIcon;
    bool m_selected = false;
    int m_size = 24;
    qreal m_opacity = 1.0;
    qreal m_controller = 0;
    QVariantAnimation m_animation;
};
