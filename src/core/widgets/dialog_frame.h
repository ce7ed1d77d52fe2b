#pragma once

#include <QPointer>
#include <QWidget>

class BusyFocus;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class RoundedPanel;

// A modal layer inside the window of `anchor`: a dimming barrier over the window's content
// that follows its size and holds one panel. On open the focus moves into the panel and Tab
// cycles inside it; on close the focus goes back to the widget that had it. An outside click
// and Escape close it unless switched off; while busy it refuses to close. It deletes itself
// after closing, and goes with `anchor` (e.g. when the router replaces that page).
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    enum Result { Rejected = 0, Accepted = 1 };

    explicit ModalOverlay(QWidget *anchor);

    void setClosesOnOutsideClick(bool closes) { m_closesOnOutsideClick = closes; }
    bool closesOnOutsideClick() const { return m_closesOnOutsideClick; }
    void setClosesOnEscape(bool closes) { m_closesOnEscape = closes; }
    bool closesOnEscape() const { return m_closesOnEscape; }
    // The widget focused on open; the first focusable one inside by default.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }

    void open();
    // Open and not closing.
    bool isOpen() const { return m_open; }
    // Closes with `result`; refused (false) while busy, before open and once closing.
    bool done(int result);
    bool accept() { return done(Accepted); }
    bool reject() { return done(Rejected); }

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
    // Places the panel in rect(); called on open and whenever the window is resized.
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
    QList<QWidget *> tabStops() const;

    QWidget *m_panel = nullptr;
    QPointer<BusyFocus> m_busyFocus;
    QPointer<QWidget> m_returnFocus;
    QPointer<QWidget> m_initialFocus;
    bool m_closesOnOutsideClick = true;
    bool m_closesOnEscape = true;
    bool m_open = false;
    bool m_closing = false;
    bool m_busy = false;
    int m_result = Rejected;
};

// The card of the app's dialogs: a centred rounded card with a title, a body (any widget) and a
// row of actions on the right. While busy the body and the actions are disabled and a spinner
// (with the busy text, if any) shows at the left of the actions.
class DialogFrame : public ModalOverlay {
    Q_OBJECT
public:
    explicit DialogFrame(QWidget *anchor, const QString &title = {});

    void setTitle(const QString &title);
    QString title() const;
    // Takes ownership; replaces the previous body.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    // Appends to the actions row (right-aligned, in the order added).
    void addAction(QWidget *action);
    void setBusyText(const QString &text);
    // The card is at most this wide (440 by default), less 16 px a side on narrow windows.
    void setMaximumCardWidth(int width);
    RoundedPanel *card() const { return m_card; }

protected:
    void layoutPanel() override;
    void applyBusy(bool busy) override;

private:
    RoundedPanel *m_card;
    QVBoxLayout *m_layout;
    QLabel *m_title;
    QWidget *m_body = nullptr;
    QHBoxLayout *m_actions;
    QWidget *m_spinner;
    QLabel *m_busyText;
    QList<QWidget *> m_actionWidgets;
    int m_maxCardWidth = 440;
};
