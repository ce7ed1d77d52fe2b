/*
 * Parks keyboard focus on a form while its controls are disabled and returns it afterwards. The
 * order in setBusy() matters: focus leaves the control before apply disables it, and comes back
 * only after apply has enabled it again.
 */
#include "core/widgets/busy_focus.h"

#include <QEvent>
#include <QWidget>

BusyFocus::BusyFocus(QWidget *form) : QObject(form), m_form(form)
{
    form->installEventFilter(this);
}

void BusyFocus::setBusy(bool busy, const std::function<void()> &apply)
{
    if (busy == m_busy) {
        // An unchanged state still runs apply, but leaves the focus alone.
        if (apply)
            apply();
        return;
    }
    m_busy = busy;
    QWidget *window = m_form->window();
    if (busy) {
        QWidget *focus = window->focusWidget();
        m_held = focus && focus != m_form && m_form->isAncestorOf(focus) ? focus : nullptr;
        if (m_held)
            m_form->setFocus(Qt::OtherFocusReason);
        if (apply)
            apply();
        return;
    }
    if (apply)
        apply();
    // Read after apply has run, so a widget destroyed by it is already null here.
    QWidget *held = m_held;
    m_held = nullptr;
    const QWidget *focus = window->focusWidget();
    const bool parked = focus == m_form || focus == nullptr;
    if (held && parked && held->isEnabled() && held->isVisibleTo(window))
        held->setFocus(Qt::OtherFocusReason);
}

bool BusyFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (m_busy && watched == m_form &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return true;
    return QObject::eventFilter(watched, event);
}
