#pragma once

#include "core/widgets/dialog_frame.h"

#include <QColor>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class IconView;
class WrapLayout;

// The card of a form dialog: a head with an icon tile, the title (one line, elided) and a close
// button; a divider; a red error banner while an error is set; the form, which scrolls when the
// window is low; and the actions, right-aligned and wrapping. An outside click does not close
// it; while busy the close button, the form and the actions are disabled and it cannot close.
class FormDialogFrame : public ModalOverlay {
    Q_OBJECT
public:
    FormDialogFrame(QWidget *anchor, const QString &iconName, const QString &title, const QColor &iconColor,
                    const QColor &tileColor);

    QString title() const { return m_titleText; }
    // Takes ownership.
    void setForm(QWidget *form);
    void addAction(QWidget *action);
    void setError(const std::optional<QString> &text);
    std::optional<QString> error() const { return m_error; }
    QToolButton *closeButton() const { return m_close; }
    // At most this wide (480 by default), less 16 px a side on narrow windows.
    void setMaximumCardWidth(int width) { m_maxCardWidth = width; }

protected:
    void layoutPanel() override;
    void applyBusy(bool busy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void elideTitle();

    RoundedPanel *m_card;
    QWidget *m_head;
    QLabel *m_title;
    QString m_titleText;
    QToolButton *m_close;
    RoundedPanel *m_banner;
    QLabel *m_bannerText;
    QScrollArea *m_scroll;
    QWidget *m_form = nullptr;
    WrapLayout *m_actions;
    QList<QWidget *> m_actionWidgets;
    std::optional<QString> m_error;
    int m_maxCardWidth = 480;
};
