/*
 * Plays tab icons in two ways: one steps through decoded image frames with a single-shot timer,
 * the other derives a clip and a scale from one animation value. Frames sit in a process-wide
 * cache keyed by asset path, and a second table holds the load of each path so that icons share
 * one decode. decode() runs on a worker thread and touches neither table; the results are stored
 * when the watcher reports back. Each waiting icon then repaints and, if selected, starts to play.
 */
#include "features/member/widgets/member_tab_icons.h"

#include "core/config/app_assets.h"
#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "features/member/widgets/member_painters.h"

#include <QEasingCurve>
#include <QFutureWatcher>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent>

namespace {

// Holds successful decodes only, so a missing path means either not loaded yet or unreadable.
QHash<QString, QList<CachedGifFrame>> &frameCache()
{
    static QHash<QString, QList<CachedGifFrame>> cache;
    return cache;
}

// Loads stay here after they finish, which keeps a failed asset from being decoded again for the
// next icon.
QHash<QString, std::shared_ptr<GifFramesLoad>> &completers()
{
    static QHash<QString, std::shared_ptr<GifFramesLoad>> loads;
    return loads;
}

} // namespace

// ---- SinglePlayGifIcon

SinglePlayGifIcon::SinglePlayGifIcon(QString assetPath, bool selected, int size, QWidget *parent)
    : QWidget(parent), m_asset(std::move(assetPath)), m_selected(selected), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    m_step.setSingleShot(true);
    loadFramesIfNeeded();
}

SinglePlayGifIcon::~SinglePlayGifIcon()
{
    m_step.stop();
}

std::chrono::milliseconds SinglePlayGifIcon::frameDelay(std::chrono::milliseconds stored)
{
    // Stored times of 1 to 199 ms pass unchanged: 40 stays 40, while 0 and 200 both become 30.
    if (stored.count() < 1 || stored.count() >= 200)
        return std::chrono::milliseconds(30);
    return stored;
}

std::optional<QList<CachedGifFrame>> SinglePlayGifIcon::decode(const QString &path)
{
    // An asset name ("assets/icons/home.gif") is read from the assets folder; a file path as is.
    const QString file = path.startsWith(QLatin1String("assets/")) ? AppAssets::filePath(path) : path;
    if (file.isEmpty())
        return std::nullopt;
    QImageReader reader(file);
    if (!reader.canRead())
        return std::nullopt;
    // A longer file is cut to its first 1000 frames, and the middle frame is then counted from
    // those.
    QList<CachedGifFrame> frames;
    // Stops at the end of the file (a looping image does not start over here).
    while (reader.canRead() && frames.size() < 1000) {
        QImage image = reader.read();
        // A frame that fails to decode ends the loop but keeps the frames before it; only a file
        // without a first frame counts as unreadable.
        if (image.isNull())
            break;
        frames.append(CachedGifFrame{std::move(image),
                                     std::chrono::milliseconds(std::max(0, reader.nextImageDelay()))});
    }
    if (frames.isEmpty())
        return std::nullopt;
    return frames;
}

std::shared_ptr<GifFramesLoad> SinglePlayGifIcon::load(const QString &path)
{
    if (auto found = completers().value(path))
        return found;
    auto load = std::make_shared<GifFramesLoad>();
    // Registered before the decode starts, so a second request for the path joins this load.
    completers().insert(path, load);
    auto *watcher = new QFutureWatcher<std::optional<QList<CachedGifFrame>>>;
    // The slot's own copy of the shared pointer keeps the load alive until the watcher is deleted,
    // even if the table is cleared meanwhile.
    QObject::connect(watcher, &QFutureWatcherBase::finished, load.get(), [watcher, load, path] {
        load->frames = watcher->result();
        if (load->frames)
            frameCache().insert(path, *load->frames);
        // The cache and this flag are set before the signal goes out, because the icons' slots
        // call frames() at once.
        load->done = true;
        watcher->deleteLater();
        emit load->finished();
    });
    // The future is set after the connection is made, so that the finish cannot be missed.
    watcher->setFuture(QtConcurrent::run([path] { return decode(path); }));
    return load;
}

void SinglePlayGifIcon::resetCacheForTesting()
{
    frameCache().clear();
    completers().clear();
}

// Looks in the cache on each call. The pointer leads into the hash and may dangle after an insert
// or a clear, so use it within one function and don't store it.
const QList<CachedGifFrame> *SinglePlayGifIcon::frames() const
{
    const auto it = frameCache().constFind(m_asset);
    return it == frameCache().constEnd() ? nullptr : &*it;
}

int SinglePlayGifIcon::midFrame() const
{
    // 10 frames give 5, 9 give 4, and a single frame gives 0.
    const QList<CachedGifFrame> *f = frames();
    return f ? static_cast<int>(f->size() / 2) : 0;
}

void SinglePlayGifIcon::loadFramesIfNeeded()
{
    if (frames()) {
        if (m_selected && m_currentFrame == 0)
            playFill();
        return;
    }
    const std::shared_ptr<GifFramesLoad> pending = load(m_asset);
    if (pending->done) // failed earlier: the circle, no new load
        return;
    connect(pending.get(), &GifFramesLoad::finished, this, [this] {
        update();
        // Reads the selection when the load ends, so a change made during the decode counts.
        if (frames() && m_selected)
            playFill();
    });
}

void SinglePlayGifIcon::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (selected)
        playFill();
    else
        playUnfill();
}

std::chrono::milliseconds SinglePlayGifIcon::currentDelay() const
{
    const QList<CachedGifFrame> *f = frames();
    if (!f || f->isEmpty())
        return std::chrono::milliseconds(30);
    return frameDelay(f->at(std::clamp<int>(m_currentFrame, 0, int(f->size()) - 1)).duration);
}

void SinglePlayGifIcon::playFill()
{
    // Filling and unfilling share one timer. Without the disconnect, the slot of an interrupted
    // run would also advance the frame.
    m_step.stop();
    m_step.disconnect();
    const QList<CachedGifFrame> *f = frames();
    if (!f || f->isEmpty())
        return;
    m_currentFrame = 0;
    update();
    scheduleNextFillFrame();
}

void SinglePlayGifIcon::scheduleNextFillFrame()
{
    // The fill rests on the middle frame with no timer running: with 10 frames it steps from 0 to
    // 5 and stops.
    if (!frames() || m_currentFrame >= midFrame())
        return;
    m_step.disconnect();
    connect(&m_step, &QTimer::timeout, this, [this] {
        ++m_currentFrame;
        update();
        scheduleNextFillFrame();
    });
    m_step.start(currentDelay());
}

void SinglePlayGifIcon::playUnfill()
{
    m_step.stop();
    m_step.disconnect();
    const QList<CachedGifFrame> *f = frames();
    if (!f || f->isEmpty())
        return;
    // Deselecting during the fill skips to the middle, so the second half plays in full: with 10
    // frames, an icon at frame 2 goes on from 5.
    if (m_currentFrame < midFrame())
        m_currentFrame = midFrame();
    scheduleNextUnfillFrame();
}

void SinglePlayGifIcon::scheduleNextUnfillFrame()
{
    const QList<CachedGifFrame> *f = frames();
    if (!f)
        return;
    if (m_currentFrame < f->size() - 1) {
        m_step.disconnect();
        connect(&m_step, &QTimer::timeout, this, [this] {
            ++m_currentFrame;
            update();
            scheduleNextUnfillFrame();
        });
        m_step.start(currentDelay());
        return;
    }
    // Reaching the last index resets to 0 in the same call, so the icon rests where the next fill
    // begins.
    m_currentFrame = 0;
    update();
}

void SinglePlayGifIcon::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void SinglePlayGifIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_opacity);
    const QList<CachedGifFrame> *f = frames();
    if (f && !f->isEmpty()) {
        const CachedGifFrame &frame = f->at(std::clamp<int>(m_currentFrame, 0, int(f->size()) - 1));
        RawImagePainter{frame.image, Qt::white}.paint(p, QSizeF(m_size, m_size));
        return;
    }
    // Also shown while the decode is still running, not just after a failure.
    MaterialIcons::paint(p, QRectF(0, 0, m_size, m_size), QStringLiteral("radio_button_unchecked"),
                         Qt::white);
}

// ---- MorphingIcon

MorphingIcon::MorphingIcon(QString icon, QString selectedIcon, bool selected, int size, QWidget *parent)
    : QWidget(parent), m_icon(std::move(icon)), m_selectedIcon(std::move(selectedIcon)), m_selected(selected),
      m_size(size), m_controller(selected ? 1 : 0)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    m_animation.setDuration(320);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_controller = v.toReal();
        update();
    });
}

void MorphingIcon::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_animation.stop();
    if (selected) {
        m_animation.setDirection(QAbstractAnimation::Forward);
        m_animation.setCurrentTime(0);
    } else {
        m_animation.setDirection(QAbstractAnimation::Backward);
        // The reverse run starts from the value reached: at 0.5 it begins at 160 ms and takes 160
        // ms back to 0. Selecting restarts from 0 instead.
        m_animation.setCurrentTime(int(m_controller * 320));
    }
    Motion::start(&m_animation);
}

qreal MorphingIcon::fill() const
{
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(m_controller);
}

qreal MorphingIcon::scaleAt(qreal t)
{
    // Both parts meet at 1.16 when t is 0.45. Halfway up, at 0.225, the eased value is 0.75 and
    // the scale 1.12; the elastic part swings around 1 before it settles there.
    if (t <= 0.45)
        return 1.0 + 0.16 * QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t / 0.45);
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setAmplitude(1.0);
    elastic.setPeriod(0.4);
    return 1.16 - 0.16 * elastic.valueForProgress((t - 0.45) / 0.55);
}

qreal MorphingIcon::scale() const
{
    // Deselecting drops the scale to 1 at once; the fill alone animates back.
    return m_selected ? scaleAt(m_controller) : 1.0;
}

void MorphingIcon::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void MorphingIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = scale();
    // Moves the origin to the centre for the scaling, so the icon grows evenly on all sides.
    p.translate(m_size / 2.0, m_size / 2.0);
    p.scale(s, s);
    p.translate(-m_size / 2.0, -m_size / 2.0);
    const QRectF box(0, 0, m_size, m_size);
    MaterialIcons::paint(p, box, m_icon, Qt::white);
    const qreal f = fill();
    if (f > 0.001) {
        p.save();
        // The clip is set under the scaled transform, so it grows with the icon and its edge stays
        // aligned with the outline.
        p.setClipRect(MemberShapes::bottomUpClip(box.size(), f));
        MaterialIcons::paint(p, box, m_selectedIcon, Qt::white);
        p.restore();
    }
}
