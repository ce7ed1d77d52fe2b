/*
 * Puts a themed single-line input on top of QLineEdit, with optional icon actions at either end.
 * The echo mode is the only record of whether the text is hidden: setObscured() writes it and
 * isObscured() reads it back, so the eye toggle needs no flag of its own.
 */
#include "core/widgets/app_text_field.h"

#include "core/theme/app_theme.h"

#include <QAction>
#include <QToolButton>

AppTextField::AppTextField(const QString &hint, bool obscured, QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(hint);
    setMinimumHeight(46);
    setFont(AppTheme::inter(13));
    setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    setObscured(obscured);
}

void AppTextField::setObscured(bool obscured)
{
    setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

QToolButton *AppTextField::addVisibilityToggle()
{
    auto *action = addAction(
        MaterialIcons::icon(isObscured() ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                            AppColors::slateGrey, 20),
        QLineEdit::TrailingPosition);
    action->setToolTip(QStringLiteral("Show password"));
    connect(action, &QAction::triggered, this, [this, action] {
        // The state flips first, because the icon and tooltip below are chosen from the new value.
        setObscured(!isObscured());
        action->setIcon(MaterialIcons::icon(isObscured() ? QStringLiteral("visibility")
                                                         : QStringLiteral("visibility_off"),
                                            AppColors::slateGrey, 20));
        action->setToolTip(isObscured() ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    });
    // QLineEdit shows an action through an internal tool button that addAction() does not return,
    // so the button is found by its default action. The result is null if none matches.
    const auto buttons = findChildren<QToolButton *>();
    for (QToolButton *b : buttons) {
        if (b->defaultAction() == action) {
            b->setCursor(Qt::PointingHandCursor);
            return b;
        }
    }
    return nullptr;
}

void AppTextField::setLeadingIcon(const QString &iconName)
{
    addAction(MaterialIcons::icon(iconName, AppColors::slateGrey, 20), QLineEdit::LeadingPosition);
}
