/*
 * Builds the shared pieces of the password forms: an error banner that takes room only while it
 * holds a message, a password field with a lock icon, and the common look of the submit button.
 */
#include "features/auth/screens/password_form.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QLabel>

FormErrorBanner::FormErrorBanner(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new RoundedPanel(this);
    panel->setFill(AppColors::errorFill);
    panel->setBorder(AppColors::withOpacity(AppColors::errorBorder, 0.35), 1);
    panel->setRadius(12);
    auto *l = new QHBoxLayout(panel);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(10);
    l->addWidget(new IconView(QStringLiteral("error_outline"), 20, AppColors::errorRed, panel), 0,
                 Qt::AlignTop);
    m_text = makeLabel(QString(), AppTheme::inter(13, QFont::Medium), AppColors::errorRed, panel,
                       Qt::AlignLeft | Qt::AlignVCenter, true);
    l->addWidget(m_text, 1);
    outer->addWidget(panel);
    // Hidden explicitly, so showing the parent form does not bring up an empty banner and
    // message() starts as none.
    hide();
}

void FormErrorBanner::setMessage(const std::optional<QString> &message)
{
    // The presence of a value decides visibility, not its text: an empty string still shows the
    // banner, while none hides it and clears the label.
    setVisible(message.has_value());
    m_text->setText(message.value_or(QString()));
}

std::optional<QString> FormErrorBanner::message() const
{
    // isHidden() looks at this widget's own flag. isVisible() would also be false while the parent
    // form is not on screen, and a message already set would then read as none.
    if (isHidden())
        return std::nullopt;
    return m_text->text();
}

AppTextField *makePasswordField(const QString &hint, QWidget *parent)
{
    auto *f = new AppTextField(hint, true, parent);
    f->setLeadingIcon(QStringLiteral("lock"));
    f->addVisibilityToggle();
    return f;
}

void formButtonLook(AppButton *button)
{
    button->setFont(AppTheme::inter(15, QFont::DemiBold));
    button->setFixedHeight(48);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}
