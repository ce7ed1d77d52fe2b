#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Keeps the keyboard focus of a form in place while its controls are disabled. Qt hands the
// focus of a disabled widget to the next focusable one (a link under the form, say), where
// Return or Space would act. While busy the focus is parked on the form itself, which swallows
// key presses; when busy ends it goes back to the widget that had it.
class BusyFocus : public QObject {
    Q_OBJECT
public:
    explicit BusyFocus(QWidget *form);

    // Starting: parks the focus, then runs `apply` (which disables the controls).
    // Ending: runs `apply` (which enables them), then gives the focus back, unless it was
    // moved elsewhere meanwhile or that widget can no longer take it.
    void setBusy(bool busy, const std::function<void()> &apply = {});
    bool isBusy() const { return m_busy; }
    // The widget that gets the focus back when busy ends.
    QWidget *heldFocus() const { return m_held; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    QPointer<QWidget> m_held;
    bool m_busy = false;
};
