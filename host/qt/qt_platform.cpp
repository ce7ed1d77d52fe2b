/*
 * Implements the host's window layer with Qt widgets. Calls from the window logic arrive in device
 * pixels and are converted to Qt's logical pixels, and sizes reported back are converted the other
 * way. Widget events travel in the opposite direction: HostWidget turns them into window messages
 * for its owner. Closing by the user and destruction by the program meet in destroyWindow, which
 * notifies the owner, detaches it and then frees the widget. The rest converts text between UTF-8
 * and UTF-16 and measures the time since process start.
 */
#include "qt_platform.h"

#include "core/win32_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#ifdef PAGORA_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace host {

namespace {

// The cast is unchecked, so it fits just the handles that createWindow returned. Handles of
// embedded views must go through plainWidgetOf.
HostWidget *widgetOf(NativeHandle handle)
{
    return static_cast<HostWidget *>(static_cast<QWidget *>(handle));
}

QWidget *plainWidgetOf(NativeHandle handle)
{
    return static_cast<QWidget *>(handle);
}

// Without a widget the application-wide ratio stands in.
qreal ratioOf(QWidget *widget)
{
    return widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
}

int toLogical(int devicePixels, qreal ratio)
{
    return static_cast<int>(std::lround(devicePixels / ratio));
}

int toDevice(int logical, qreal ratio)
{
    return static_cast<int>(std::lround(logical * ratio));
}

// Ratio 1.0 gives 96, 1.5 gives 144 and 2.0 gives 192.
unsigned dpiOfRatio(qreal ratio)
{
    return static_cast<unsigned>(std::lround(96.0 * ratio));
}

} // namespace

HostWidget::HostWidget(QtPlatform &platform, Win32Window *owner) : m_platform(platform), m_owner(owner)
{
    // Deletion is left to destroyWindow, which also has to notify the owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// Once the owner is detached, events that still reach the widget are dropped here with result 0.
std::intptr_t HostWidget::deliver(WindowMessage::Kind kind)
{
    if (!m_owner)
        return 0;
    WindowMessage message;
    message.kind = kind;
    return m_owner->handleMessage(this, message);
}

// The owner writes its minimum in device pixels through a pointer that is valid only during the
// call. A minimum width of 600 at ratio 1.5 becomes 400 logical pixels; if either side stays zero,
// the widget's current minimum is kept.
void HostWidget::applyMinimumSize()
{
    if (!m_owner)
        return;
    Size minimum;
    WindowMessage message;
    message.kind = WindowMessage::Kind::GetMinMaxInfo;
    message.minTrackSize = &minimum;
    m_owner->handleMessage(this, message);
    if (minimum.width > 0 && minimum.height > 0) {
        const qreal ratio = ratioOf(this);
        setMinimumSize(toLogical(minimum.width, ratio), toLogical(minimum.height, ratio));
    }
}

bool HostWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        deliver(WindowMessage::Kind::Activate);
        break;
    case QEvent::ApplicationFontChange:
        deliver(WindowMessage::Kind::FontChange);
        break;
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange:
        deliver(WindowMessage::Kind::ColorizationChanged);
        break;
    // The QWindow exists only once the widget has a native window, so the connection is made here.
    // A move to another screen can change the pixel ratio, and the logical minimum must then be
    // computed again. The unique connection prevents duplicates when the id changes but the
    // QWindow stays the same.
    case QEvent::WinIdChange:
        if (QWindow *window = windowHandle())
            connect(window, &QWindow::screenChanged, this, &HostWidget::applyMinimumSize,
                    Qt::UniqueConnection);
        break;
    default:
        break;
    }
    // Each event still goes on to Qt after the owner has been told; without this the widget would
    // stop painting and handling input.
    return QWidget::event(event);
}

void HostWidget::resizeEvent(QResizeEvent *event)
{
    // Qt's own handling runs first, then the owner is told of the new size.
    QWidget::resizeEvent(event);
    deliver(WindowMessage::Kind::Size);
}

void HostWidget::closeEvent(QCloseEvent *event)
{
    event->accept();
    m_platform.windowClosed(this);
}

QtPlatform::QtPlatform(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

// Decodes one sequence per pass and restarts one byte later after a bad one, so a single wrong
// byte does not swallow the valid text behind it. The bytes 61 FF 62 give 0061 DCFF 0062.
std::u16string QtPlatform::decodeArgument(const std::string &bytes)
{
    std::u16string out;
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        char32_t cp = 0;
        std::size_t len = 0;
        char32_t min = 0;
        // The lead byte sets the sequence length and the smallest code point that needs that
        // length. A stray continuation byte such as 0x80 matches no branch and leaves the length
        // at 0, which marks it as bad.
        if (b < 0x80) {
            cp = b, len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F, len = 2, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F, len = 3, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07, len = 4, min = 0x10000;
        }
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Refuses overlong forms (C0 80 would decode to 0, below the minimum of 0x80), values
        // above the Unicode range and surrogates encoded as UTF-8.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(static_cast<char16_t>(0xDC00 + b)); // unpaired: marks the bad byte
            ++i;
            continue;
        }
        // U+1F600 leaves 0xF600 after the subtraction and becomes the pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// An unpaired surrogate makes the whole result empty rather than dropping one character, so an
// argument in which decodeArgument marked a bad byte encodes to an empty string. Null also gives
// an empty string.
std::string QtPlatform::encodeUtf8(const char16_t *text)
{
    std::string out;
    if (!text)
        return out;
    for (const char16_t *p = text; *p; ++p) {
        char32_t cp = *p;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // Looking one unit ahead stays within the text: after the last character it reads the
            // terminator, which is no low surrogate and ends in the empty result.
            if (p[1] < 0xDC00 || p[1] > 0xDFFF)
                return {};
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment
            // then skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return {};
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC is split into 4, 6 and 6 bits and becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::optional<std::vector<std::u16string>> QtPlatform::splitCommandLine()
{
    if (m_arguments.empty())
        return std::nullopt;
    std::vector<std::u16string> split;
    split.reserve(m_arguments.size());
    for (const std::string &argument : m_arguments)
        split.push_back(decodeArgument(argument));
    return split;
}

std::string QtPlatform::toUtf8(const char16_t *text)
{
    return encodeUtf8(text);
}

unsigned QtPlatform::dpiForMonitorNearest(Point point)
{
    QScreen *screen = QGuiApplication::screenAt(QPoint(point.x, point.y));
    // A point outside all screens uses the primary one; with no screen at all the result is 96.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return dpiOfRatio(screen ? screen->devicePixelRatio() : 1.0);
}

unsigned QtPlatform::dpiForWindow(NativeHandle window)
{
    return window ? dpiOfRatio(plainWidgetOf(window)->devicePixelRatioF()) : 0;
}

NativeHandle QtPlatform::createWindow(const std::u16string &, const std::u16string &title, Point origin,
                                      Size size, Win32Window *owner)
{
    // The widget gets no Qt parent, so nothing but the deleteLater in destroyWindow frees it.
    auto *widget = new HostWidget(*this, owner);
    widget->setWindowTitle(QString::fromStdU16String(title));
    QScreen *screen = QGuiApplication::screenAt(QPoint(origin.x, origin.y));
    const qreal ratio = screen ? screen->devicePixelRatio() : ratioOf(nullptr);
    widget->setGeometry(toLogical(origin.x, ratio), toLogical(origin.y, ratio), toLogical(size.width, ratio),
                        toLogical(size.height, ratio));
    // The owner receives its handle before applyMinimumSize sends it the first size query. The
    // widget is still hidden when it is returned.
    if (owner)
        owner->onNativeCreate(widget);
    widget->applyMinimumSize();
    return widget;
}

void QtPlatform::destroyWindow(NativeHandle window)
{
    HostWidget *widget = widgetOf(window);
    if (!widget)
        return;
    // Destroy must be delivered before the owner is detached, or deliver would drop it. A repeated
    // call while the widget awaits deletion finds no owner and sends no second Destroy.
    if (widget->owner()) {
        widget->deliver(WindowMessage::Kind::Destroy);
        widget->detachOwner();
    }
    widget->hide();
    // Deletion waits for the event loop because this can run inside the widget's own closeEvent,
    // which still uses the object.
    widget->deleteLater();
}

void QtPlatform::windowClosed(HostWidget *widget)
{
    destroyWindow(widget);
}

bool QtPlatform::showWindow(NativeHandle window)
{
    QWidget *widget = plainWidgetOf(window);
    // Read before showing, because the result tells whether the window was visible earlier, not
    // whether showing it worked.
    const bool wasVisible = widget->isVisible();
    widget->showNormal();
    // The time is printed at most once per platform object, on the first window shown, and just
    // when the variable is exactly "1".
    if (m_firstShow) {
        m_firstShow = false;
        if (qEnvironmentVariable("PAGORA_STARTUP_TRACE") == QLatin1String("1")) {
            std::fprintf(stderr, "pagora-first-frame-ms %lld\n",
                         static_cast<long long>(millisecondsSinceProcessStart()));
            std::fflush(stderr);
        }
    }
    return wasVisible;
}

// The origin is always 0,0. A logical width of 800 at ratio 1.25 is reported as 1000.
Rect QtPlatform::clientRect(NativeHandle window)
{
    QWidget *widget = plainWidgetOf(window);
    const qreal ratio = ratioOf(widget);
    return {0, 0, toDevice(widget->width(), ratio), toDevice(widget->height(), ratio)};
}

void QtPlatform::setParent(NativeHandle child, NativeHandle parent)
{
    QWidget *widget = plainWidgetOf(child);
    widget->setParent(plainWidgetOf(parent));
    // Qt hides a widget when its parent changes, so it has to be shown again.
    widget->show();
}

void QtPlatform::moveWindow(NativeHandle window, Rect rect)
{
    QWidget *widget = plainWidgetOf(window);
    // The ratio comes from the top-level window that contains the widget.
    const qreal ratio = ratioOf(widget->window());
    widget->setGeometry(toLogical(rect.left, ratio), toLogical(rect.top, ratio),
                        toLogical(rect.width(), ratio), toLogical(rect.height(), ratio));
    widget->update();
}

void QtPlatform::setWindowPos(NativeHandle window, Rect rect)
{
    moveWindow(window, rect);
}

void QtPlatform::setFocus(NativeHandle window)
{
    plainWidgetOf(window)->setFocus(Qt::OtherFocusReason);
}

std::optional<std::uint32_t> QtPlatform::appsUseLightTheme()
{
    // The desktop's colour scheme shows in the application palette: light when the window
    // background is lighter than its text.
    const QPalette palette = QGuiApplication::palette();
    // Equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() >= palette.color(QPalette::WindowText).lightness()
               ? 1u
               : 0u;
}

void QtPlatform::setDarkTitleBar(NativeHandle window, bool dark)
{
    QWidget *widget = plainWidgetOf(window);
    // The property is set on every platform, while the code below needs an X11 connection and
    // returns early without one.
    widget->setProperty("pagoraDarkTitleBar", dark);
#ifdef PAGORA_HAVE_XCB
    // Window managers that draw themed title bars read the variant from this property.
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    static const char kName[] = "_GTK_THEME_VARIANT";
    static const char kUtf8[] = "UTF8_STRING";
    // A missing reply yields XCB_ATOM_NONE. The reply is allocated by xcb and released by the
    // caller, and free accepts null.
    auto atom = [connection](const char *name, std::size_t length) -> xcb_atom_t {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(length), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    // X11 takes the name with an explicit length, so the terminating zero is subtracted.
    const xcb_atom_t variant = atom(kName, sizeof kName - 1);
    const xcb_atom_t utf8 = atom(kUtf8, sizeof kUtf8 - 1);
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const QByteArray value = dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // winId creates the native window if there is none yet. With 8-bit elements, the length given
    // is the number of bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(widget->winId()),
                        variant, utf8, 8, static_cast<uint32_t>(value.size()), value.constData());
    // xcb buffers requests, so without the flush the change could wait until later traffic.
    xcb_flush(connection);
#endif
}

int QtPlatform::runMessageLoop()
{
    return QApplication::exec();
}

void QtPlatform::postQuitMessage(int code)
{
    // Makes exec in runMessageLoop return this code.
    QCoreApplication::exit(code);
}

qint64 millisecondsSinceProcessStart()
{
    // Field 22 of /proc/self/stat: the start time in clock ticks since boot.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the program name in parentheses and may itself contain spaces or
    // parentheses, so counting starts after the last closing one.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Skips the parenthesis and the space behind it, which makes the first value read field 3,
    // where the loop begins to count.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22)
            startTicks = std::stoull(field);
    }
    timespec now{};
    // Zero also covers a line that ended before field 22.
    if (startTicks == 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    // At 100 ticks per second, 12345 ticks are 123450 ms; with the clock at 123950 ms the result
    // is 500. The tick length limits the precision, here to 10 ms.
    return nowMs - qint64(startTicks * 1000 / static_cast<unsigned long long>(ticksPerSecond));
}

} // namespace host
