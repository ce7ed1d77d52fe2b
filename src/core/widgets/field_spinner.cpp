/*
 * Shows a spinner over the right end of a line edit and widens the field's right text margin
 * meanwhile, so the text does not run under it. The widget is a child of the field and follows its
 * resizes through an event filter.
 */
#include "core/widgets/field_spinner.h"

#include "core/theme/app_theme.h"
#include "core/widgets/spinner.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

FieldSpinner::FieldSpinner(QLineEdit *field)
    : QWidget(field), m_field(field), m_spinner(new Spinner(this)), m_baseMargins(field->textMargins())
{
    setObjectName(QStringLiteral("field_spinner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size, size);
    field->installEventFilter(this);
    hide();
}

void FieldSpinner::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    m_spinner->setRunning(busy);
    // Starts from the margins read at construction, so repeated switches do not add up: a right
    // margin of 0 becomes 24 and returns to 0.
    QMargins margins = m_baseMargins;
    if (busy)
        margins.setRight(margins.right() + size + 8);
    m_field->setTextMargins(margins);
    setVisible(busy);
    place();
}

bool FieldSpinner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void FieldSpinner::place()
{
    move(m_field->width() - size - 10, (m_field->height() - size) / 2);
}

void FieldSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_spinner->paint(p, QRectF(rect()).center(), size - 3, AppColors::slateGrey);
}
