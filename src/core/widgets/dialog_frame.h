#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class BusyFocus;
class IconView;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class RoundedPanel;

// A modal layer inside the window of `anchor`: a dimming barrier over the window's content
// that follows its size and holds one panel. On open the focus moves into the panel and Tab
// cycles inside it; on close the focus goes back to the widget that had it. An outside click
// and Escape close it unless switched off; while busy it refuses to close. It deletes itself
// after closing, and goes with `anchor` (e.g. when the router replaces that page). An overlay
// anchored inside another one stacks over it and goes with it.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    enum Result { Rejected = 0, Accepted = 1 };
    // Where a dismissal comes from.
    enum class CloseRequest { button, outsideClick, escape };
    // Asked before every dismissal (requestClose, outside click, Escape): false keeps the overlay
    // open, e.g. while the guard asks for a confirmation and closes it later with done().
    using CloseGuard = std::function<bool(CloseRequest)>;

    explicit ModalOverlay(QWidget *anchor);

    void setClosesOnOutsideClick(bool closes) { m_closesOnOutsideClick = closes; }
    bool closesOnOutsideClick() const { return m_closesOnOutsideClick; }
    void setClosesOnEscape(bool closes) { m_closesOnEscape = closes; }
    bool closesOnEscape() const { return m_closesOnEscape; }
    void setCloseGuard(CloseGuard guard) { m_closeGuard = std::move(guard); }
    // While busy, an outside click and Escape still close (without asking the guard); off by default.
    void setDismissibleWhileBusy(bool dismissible) { m_dismissibleWhileBusy = dismissible; }
    // The widget focused on open; the first focusable one inside by default.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }

    void open();
    // Open and not closing.
    bool isOpen() const { return m_open; }
    // Closes with `result`; refused (false) while busy, before open and once closing.
    bool done(int result);
    bool accept() { return done(Accepted); }
    bool reject() { return done(Rejected); }
    // Closes with `result` even while busy (e.g. when the busy work succeeded); false once closing.
    bool closeNow(int result);
    // Closes with Rejected once the guard agrees; refused while busy (see setDismissibleWhileBusy).
    bool requestClose(CloseRequest why = CloseRequest::button);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

signals:
    // After the close has ended, just before the overlay deletes itself.
    void finished(int result);
    void busyChanged(bool busy);

protected:
    // The face inside the barrier: clicks outside it are outside clicks; busy parks the focus on it.
    void setPanel(QWidget *panel);
    QWidget *panel() const { return m_panel; }
    // Places the panel in rect(); called on open, whenever the window is resized and once the
    // panel's content has changed its size (rows shown, hidden or added).
    virtual void layoutPanel() = 0;
    // Called at the end of open(), e.g. to start an entrance.
    virtual void startOpen() {}
    // Runs the close; the default ends it at once. An animated close calls endClose() at its end.
    virtual void startClose() { endClose(); }
    void endClose();
    // Enables or disables the panel's controls for the busy state.
    virtual void applyBusy(bool) {}
    virtual QColor barrierColor() const;

    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    void place();
    void finish(int result);
    QList<QWidget *> tabStops() const;

    QWidget *m_panel = nullptr;
    QPointer<BusyFocus> m_busyFocus;
    QPointer<QWidget> m_returnFocus;
    QPointer<QWidget> m_initialFocus;
    bool m_closesOnOutsideClick = true;
    bool m_closesOnEscape = true;
    bool m_dismissibleWhileBusy = false;
    CloseGuard m_closeGuard;
    bool m_open = false;
    bool m_closing = false;
    bool m_busy = false;
    bool m_relayoutPending = false;
    int m_result = Rejected;
};

// The card of the app's dialogs: a centred rounded card with a title, a body (any widget) and a
// row of actions on the right. While busy the body and the actions are disabled and a spinner
// (with the busy text, if any) shows at the left of the actions. With setContent the card holds
// one widget edge to edge instead (a dialog with its own header and footer).
class DialogFrame : public ModalOverlay {
    Q_OBJECT
public:
    explicit DialogFrame(QWidget *anchor, const QString &title = {});

    void setTitle(const QString &title);
    QString title() const;
    // A Material icon on a light tint of `color` before the title.
    void setTitleIcon(const QString &name, const QColor &color);
    QString titleIconName() const;
    // A close button (a cross) at the end of the title row; disabled while busy.
    QWidget *addTitleCloseButton();
    // Takes ownership; replaces the previous body.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    // Appends to the actions row (right-aligned, in the order added).
    void addAction(QWidget *action);
    void setBusyText(const QString &text);
    // Replaces title, body and actions with `content` (taking ownership); busy disables it.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content ? m_body : nullptr; }
    // The card is at most this wide (440 by default), less 16 px a side on narrow windows.
    void setMaximumCardWidth(int width);
    // The visible card (without its shadow) is at most `size`, and never larger than the window
    // less 16 px a side. `fill`: it takes that whole size, else its content's.
    void setMaximumCardSize(const QSize &size, bool fill = false);
    static constexpr int shadowMargin = 16;
    RoundedPanel *card() const { return m_card; }

protected:
    void layoutPanel() override;
    void applyBusy(bool busy) override;

private:
    RoundedPanel *m_card;
    QVBoxLayout *m_layout;
    QWidget *m_titleRow;
    QLabel *m_title;
    IconView *m_titleIcon = nullptr;
    QWidget *m_titleClose = nullptr;
    QWidget *m_body = nullptr;
    QHBoxLayout *m_actions;
    QWidget *m_spinner;
    QLabel *m_busyText;
    QList<QWidget *> m_actionWidgets;
    int m_maxCardWidth = 440;
    int m_maxCardHeight = QWIDGETSIZE_MAX;
    bool m_fill = false;
    bool m_content = false;
};
