/*
 * Shows one book copy with its status controls, loans or reservation, and bibliographic data, and
 * lets the user ask for a status change or an edit. The dialog does no loading or saving: it emits
 * statusChosen or editRequested, and its owner answers through the statusChange and setCirculation
 * methods. m_book is the single source for what is drawn, and rebuildBook() must run after it is
 * replaced. m_changing locks the controls from a choice until its answer arrives. The circulation
 * area is filled separately and starts as a progress bar, so the book is readable before that data
 * is there.
 */
#include "features/admin/widgets/book_details_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/transient_bar.h"
#include "features/admin/utils/book_form_rules.h"
#include "features/admin/widgets/copy_status_badge.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace BookDetailsText {

// Turns a JSON date into day/month/year. "2024-03-05" gives "05/03/2024" with no time zone
// involved. "2024-03-05T20:00:00Z" gives "06/03/2024" on a workstation at UTC+5:30, where it is
// already 01:30 the next day.
QString formatDate(const QJsonValue &value)
{
    // A key absent from the object reads as undefined, so missing and null dates both end here.
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("N/A");
    const QString text = value.isString() ? value.toString() : value.toVariant().toString();
    // The length limit in the next test matters: QDate can read the leading date of a full
    // timestamp, which would skip the conversion to local time. Ten characters is exactly
    // "yyyy-MM-dd".
    const QString dmy = QStringLiteral("dd/MM/yyyy");
    // A bare date is a calendar day: shown as stored.
    if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid() && text.size() <= 10)
        return date.toString(dmy);
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Text that is not a date is passed through unchanged, so an odd stored value stays visible
    // and an empty string stays empty.
    if (!at.isValid())
        return text;
    // An instant: the day it was on the workstation's clock.
    return at.toLocalTime().date().toString(dmy);
}

// Reads the member from the "profiles" object nested in a loan or reservation row. A full_name of
// "Member A" with library_id "LIB-7" gives "Member A (LIB-7)"; without a string id it gives just
// the name.
QString borrowerName(const QJsonObject &row)
{
    const QJsonValue profile = row.value(QStringLiteral("profiles"));
    if (!profile.isObject())
        return QStringLiteral("Library Member");
    const QJsonObject p = profile.toObject();
    // toString() yields an empty string for a missing or non-string value, so those cases also get
    // the generic label below.
    const QString name = p.value(QStringLiteral("full_name")).toString();
    if (name.isEmpty())
        return QStringLiteral("Library Member");
    const QJsonValue id = p.value(QStringLiteral("library_id"));
    if (id.isString())
        return name + QStringLiteral(" (") + id.toString() + QLatin1Char(')');
    return name;
}

} // namespace BookDetailsText

namespace {

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::divider)));
    return line;
}

// `name` serves as both object name and style selector. The "#name" selector keeps the border and
// background off the labels inside, which would inherit a bare rule. It must not be empty, and a
// child must not reuse it.
QWidget *box(const QString &name, const QColor &fill, const QColor &border, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                         .arg(name, AppColors::css(fill), AppColors::css(border)));
    return w;
}

// The statuses staff can set by hand, in display order. For a book in some other status no filled
// button is shown and all of these remain choices.
const CopyStatus chipStatuses[] = {CopyStatus::available, CopyStatus::damaged, CopyStatus::lost};

QString orNa(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("N/A");
}

} // namespace

BookDetailsDialog::BookDetailsDialog(QWidget *anchor, const BookCatalogueEntry &entry)
    : DialogFrame(anchor), m_book(entry)
{
    setObjectName(QStringLiteral("BookDetailsDialog"));
    setMaximumCardSize({780, 820}, true);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 16, 16);
    header->setSpacing(12);
    auto *icon = new IconView(QStringLiteral("menu_book"), 22, AppColors::brandGreen, content);
    icon->setBackdrop(AppColors::mint, 12, 40);
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = makeLabel(QString(), AppTheme::inter(18, QFont::Bold), AppColors::ink, content);
    // Ignored width stops a long title from widening the dialog. The label is cut instead, and
    // rebuildBook() puts the full title in the tooltip.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_author = makeLabel(QString(), AppTheme::inter(13), AppColors::greyText, content);
    m_author->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_title);
    titles->addWidget(m_author);
    header->addLayout(titles, 1);
    m_edit = new AppButton(QStringLiteral("Edit Book"), AppButton::Variant::outlined, content);
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_edit->setIconName(QStringLiteral("edit"));
    m_edit->setColors(Qt::transparent, AppColors::brandGreen);
    // m_book is read at the moment of the click, so the signal carries the latest data and not the
    // entry the dialog was opened with.
    connect(m_edit, &AppButton::clicked, this, [this] {
        if (!m_changing)
            emit editRequested(m_book);
    });
    header->addWidget(m_edit);
    auto *close = new QToolButton(content);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(MaterialIcons::icon(QStringLiteral("close"), AppColors::slateGrey, 22));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { requestClose(CloseRequest::button); });
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(divider(content));

    m_banner = box(QStringLiteral("errorBanner"), AppColors::errorFill,
                   AppColors::withOpacity(AppColors::errorRed, 0.3), content);
    auto *bl = new QHBoxLayout(m_banner);
    bl->setContentsMargins(12, 10, 12, 10);
    bl->addWidget(new IconView(QStringLiteral("error_outline"), 20, AppColors::errorRed, m_banner), 0,
                  Qt::AlignTop);
    m_bannerText = makeLabel(QString(), AppTheme::inter(13), AppColors::errorRed, m_banner,
                             Qt::AlignLeft | Qt::AlignVCenter, true);
    m_bannerText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bl->addWidget(m_bannerText, 1);
    // Hidden until a change fails; errorText() relies on this flag to tell whether there is an
    // error.
    m_banner->hide();
    auto *bannerHolder = new QVBoxLayout;
    bannerHolder->setContentsMargins(24, 12, 24, 0);
    bannerHolder->addWidget(m_banner);
    column->addLayout(bannerHolder);

    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(24, 16, 24, 16);
    bodyLayout->setSpacing(16);

    // Identity card
    auto *identity = box(QStringLiteral("identityCard"), AppColors::darkSlate, AppColors::darkSlate, body);
    auto *il = new QHBoxLayout(identity);
    il->setContentsMargins(20, 18, 20, 18);
    auto *ids = new QVBoxLayout;
    ids->setSpacing(6);
    ids->addWidget(makeLabel(QStringLiteral("BOOK CODE (ACCESSION NUMBER)"), AppTheme::inter(11, QFont::Bold),
                             AppColors::withOpacity(Qt::white, 0.7), identity));
    m_code = makeLabel(QString(), AppTheme::inter(28, QFont::Bold), Qt::white, identity);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ids->addWidget(m_code);
    m_location = makeLabel(QString(), AppTheme::inter(13), AppColors::withOpacity(Qt::white, 0.85), identity);
    m_condition =
        makeLabel(QString(), AppTheme::inter(13), AppColors::withOpacity(Qt::white, 0.85), identity);
    ids->addWidget(m_location);
    ids->addWidget(m_condition);
    il->addLayout(ids, 1);
    m_badge = new CopyStatusBadge(entry.status, identity);
    il->addWidget(m_badge, 0, Qt::AlignTop);
    bodyLayout->addWidget(identity);

    // Status controls
    auto *controls = box(QStringLiteral("statusBar"), AppColors::subtleFill, AppColors::hairline, body);
    auto *cl = new QHBoxLayout(controls);
    cl->setContentsMargins(16, 10, 16, 10);
    cl->setSpacing(8);
    cl->addWidget(makeLabel(QStringLiteral("Inventory Status:"), AppTheme::inter(13, QFont::DemiBold),
                            AppColors::ink, controls));
    cl->addStretch();
    // Two buttons are made per status, one to press and one that marks the current status.
    // applyChanging() shows exactly one of the pair, so switching needs no restyling.
    for (CopyStatus s : chipStatuses) {
        // Outlined while it can be chosen; the current status shows filled in its place.
        auto *chip = new AppButton(CopyStatuses::label(s), AppButton::Variant::outlined, controls);
        chip->setObjectName(QStringLiteral("chip") + CopyStatuses::label(s));
        chip->setColors(AppColors::surface, AppColors::slateGrey);
        auto *current = new AppButton(CopyStatuses::label(s), AppButton::Variant::filled, controls);
        current->setColors(AppColors::brandGreen, Qt::white);
        current->setFocusPolicy(Qt::NoFocus);
        // Together with the missing focus policy this makes the filled button a mere marker:
        // neither a click nor the Tab key reaches it.
        current->setAttribute(Qt::WA_TransparentForMouseEvents);
        for (AppButton *b : {chip, current}) {
            b->setRadius(16);
            b->setFixedHeight(34);
            cl->addWidget(b);
        }
        // `s` is captured by value because the loop variable is gone by the time of a click.
        connect(chip, &AppButton::clicked, this, [this, s] { chooseStatus(s); });
        m_chips.append({s, chip, current});
    }
    bodyLayout->addWidget(controls);

    // Circulation
    m_circulation = new QWidget(body);
    m_circulationLayout = new QVBoxLayout(m_circulation);
    m_circulationLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_circulation);

    // Bibliographic details
    m_biblio = box(QStringLiteral("biblioCard"), AppColors::surface, AppColors::hairline, body);
    m_biblioLayout = new QVBoxLayout(m_biblio);
    m_biblioLayout->setContentsMargins(18, 16, 18, 16);
    bodyLayout->addWidget(m_biblio);
    bodyLayout->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    column->addWidget(divider(content));
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 12, 24, 14);
    footer->addStretch();
    auto *closeButton = new AppButton(QStringLiteral("Close"), AppButton::Variant::text, content);
    closeButton->setObjectName(QStringLiteral("closeTextButton"));
    closeButton->setColors(Qt::transparent, AppColors::slateGrey);
    connect(closeButton, &AppButton::clicked, this, [this] { requestClose(CloseRequest::button); });
    footer->addWidget(closeButton);
    column->addLayout(footer);

    setContent(content);
    // Must come after all widgets exist, since it writes to the labels, the badge, the chips, the
    // edit button and the bibliographic layout.
    rebuildBook();
    setCirculationLoading();
}

// Redraws everything that depends on m_book. Header labels are updated in place, while the
// bibliographic card is emptied and built anew, because its image line may come or go. The
// circulation area is left alone.
void BookDetailsDialog::rebuildBook()
{
    m_title->setText(m_book.title);
    m_title->setToolTip(m_book.title);
    m_author->setText(QStringLiteral("by ") + m_book.author);
    m_code->setText(m_book.accessionNumber);
    // A missing location and an empty one are treated alike and get the default shelf text.
    m_location->setText(QStringLiteral("Location: ") + (m_book.location && !m_book.location->isEmpty()
                                                            ? *m_book.location
                                                            : QStringLiteral("Main Library Shelf")));
    m_condition->setText(QStringLiteral("Condition: ") + m_book.condition.value_or(QStringLiteral("GOOD")));
    m_badge->setStatus(m_book.status);
    // Refreshes the chips for the new status and keeps them locked if a change is still under way.
    applyChanging();

    // takeAt() hands over the item but not its widget, so both are deleted. The grid is a nested
    // layout whose cells belong to m_biblio; without the inner loop the old cells would stay on
    // screen under the new ones. On the first call the layout is empty and nothing happens.
    while (QLayoutItem *item = m_biblioLayout->takeAt(0)) {
        delete item->widget();
        if (item->layout())
            while (QLayoutItem *inner = item->layout()->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        delete item;
    }
    m_biblioLayout->addWidget(makeLabel(QStringLiteral("BIBLIOGRAPHIC DETAILS"),
                                        AppTheme::inter(11, QFont::Bold), AppColors::slateGrey, m_biblio));
    // Name and code fall back independently: a book without a category shows "General (CAT)", and
    // one with a name but no code shows that name with "(CAT)".
    const QString catName = m_book.category && !m_book.category->name.isEmpty() ? m_book.category->name
                                                                                : QStringLiteral("General");
    const QString catCode =
        m_book.category && !m_book.category->code.isEmpty() ? m_book.category->code : QStringLiteral("CAT");
    const std::pair<QString, QString> items[] = {
        {QStringLiteral("Category"), catName + QStringLiteral(" (") + catCode + QLatin1Char(')')},
        {QStringLiteral("Publisher"), orNa(m_book.publisher)},
        {QStringLiteral("Language"), orNa(m_book.language)},
        {QStringLiteral("Subject"), orNa(m_book.subject)},
        {QStringLiteral("ISBN"), orNa(m_book.isbn)},
        {QStringLiteral("Price"), QStringLiteral("₹") + BookFormRules::priceText(m_book.price)},
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    int i = 0;
    for (const auto &[label, value] : items) {
        auto *item = new QWidget(m_biblio);
        item->setFixedWidth(200);
        auto *l = new QVBoxLayout(item);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(makeLabel(label, AppTheme::inter(11), AppColors::greyText, item));
        auto *v = makeLabel(value, AppTheme::inter(13, QFont::DemiBold), AppColors::ink, item);
        // Gives the value label a findable name built from its caption, such as "biblioISBN".
        v->setObjectName(QStringLiteral("biblio") + label);
        // The cell is 200 pixels wide, so a longer value is cut and the tooltip carries the whole
        // text.
        v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        v->setToolTip(value);
        l->addWidget(v);
        // Fills rows of three: item 0 goes to row 0, column 0, and item 5 to row 1, column 2.
        grid->addWidget(item, i / 3, i % 3, Qt::AlignLeft);
        ++i;
    }
    // The unused fourth column absorbs spare width and keeps the three real ones together at the
    // left.
    grid->setColumnStretch(3, 1);
    m_biblioLayout->addLayout(grid);
    if (m_book.imageUrl && !m_book.imageUrl->isEmpty()) {
        m_biblioLayout->addWidget(
            makeLabel(QStringLiteral("Image URL"), AppTheme::inter(11), AppColors::greyText, m_biblio));
        auto *url = makeLabel(*m_book.imageUrl, AppTheme::inter(12), AppColors::ink, m_biblio,
                              Qt::AlignLeft | Qt::AlignVCenter, true);
        url->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_biblioLayout->addWidget(url);
    }
}

// Derives button state from m_book.status and m_changing, so it must run after either changes.
// With status damaged and no change pending, the damaged chip shows filled while available and
// lost can be pressed. During a change the same chip stays filled, but the other two and Edit are
// disabled.
void BookDetailsDialog::applyChanging()
{
    for (const Chip &c : std::as_const(m_chips)) {
        const bool selected = c.status == m_book.status;
        c.choice->setVisible(!selected);
        c.current->setVisible(selected);
        c.choice->setProperty("selected", selected);
        c.choice->setEnabled(!selected && !m_changing);
    }
    m_edit->setEnabled(!m_changing);
}

bool BookDetailsDialog::chipPressable(CopyStatus status) const
{
    const AppButton *c = chip(status);
    // isHidden() tests the button's own hidden flag. isVisible() would also be false while the
    // dialog itself is not on screen.
    return c && c->isEnabled() && !c->isHidden();
}

// Returns the pressable button and not the filled marker. The result is null for a status outside
// chipStatuses, so callers must check it.
AppButton *BookDetailsDialog::chip(CopyStatus status) const
{
    for (const Chip &c : m_chips)
        if (c.status == status)
            return c.choice;
    return nullptr;
}

// Starts a change: locks the controls, clears an old error and asks the owner to save. The owner
// must answer with statusChangeFinished() or statusChangeFailed(), or the controls stay locked.
// Choosing the present status, or choosing again during a change, does nothing.
void BookDetailsDialog::chooseStatus(CopyStatus status)
{
    if (status == m_book.status || m_changing || !isOpen())
        return;
    // Set before the signal is emitted, because a directly connected slot may answer at once, and
    // an answer is ignored unless m_changing is true.
    m_changing = true;
    m_pending = status;
    m_banner->hide();
    applyChanging();
    emit statusChosen(m_book.accessionNumber, status);
}

// Takes the owner's answer to statusChosen. An answer is dropped if the dialog has closed or no
// change is pending, so a late or repeated one has no effect. The same guard ensures that
// m_pending holds a value when it is read below.
void BookDetailsDialog::statusChangeFinished(const BookActionResult &result)
{
    if (!isOpen() || !m_changing)
        return;
    // Cleared first, since both paths below reach applyChanging(), which would otherwise leave the
    // controls disabled.
    m_changing = false;
    if (!result.success) {
        // m_book is untouched on failure, so the former status remains selected and another
        // attempt is possible.
        m_bannerText->setText(result.error.value_or(QString()));
        m_banner->show();
        applyChanging();
        return;
    }
    // The status it has now: one set Available may have gone straight to a waiting reservation.
    m_book = m_book.copyWith(result.status.value_or(*m_pending));
    // Runs after m_book is replaced, so badge and chips show the resulting status. If available
    // was requested but the result says reserved, reserved is what appears.
    rebuildBook();
    TransientBar::show(this, result.message.value_or(QStringLiteral("Status updated successfully")),
                       AppColors::brandGreen);
}

// The counterpart for a change that ended with an error text and no BookActionResult. It unlocks
// the controls and leaves the old status in place, under the same guard against late answers.
void BookDetailsDialog::statusChangeFailed(const QString &errorText)
{
    if (!isOpen() || !m_changing)
        return;
    m_changing = false;
    m_bannerText->setText(errorText);
    m_banner->show();
    applyChanging();
}

// Replaces the book, for instance after an edit. A pending change stays pending: the controls
// remain locked, and its answer is later applied on top of this newer entry. The banner and
// circulation area are not touched.
void BookDetailsDialog::setCurrentBook(const BookCatalogueEntry &entry)
{
    if (!isOpen())
        return;
    m_book = entry;
    rebuildBook();
}

std::optional<QString> BookDetailsDialog::errorText() const
{
    // Uses the banner's own hidden flag, so the answer does not depend on whether the dialog is on
    // screen.
    if (m_banner->isHidden())
        return std::nullopt;
    return m_bannerText->text();
}

namespace {
// Empties a flat layout and deletes its widgets at once. It does not descend into nested layouts,
// which is enough here because m_circulationLayout directly holds just a progress bar or a card.
void clearLayout(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}
} // namespace

void BookDetailsDialog::setCirculationLoading()
{
    clearLayout(m_circulationLayout);
    auto *bar = new QProgressBar(m_circulation);
    // Equal minimum and maximum make QProgressBar show a busy animation, as the waiting time is
    // unknown.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    m_circulationLayout->addWidget(bar);
    // Needed when loading again after a failure, which hides the container.
    m_circulation->show();
}

// Circulation data is an extra, so a failure removes the section quietly and leaves the rest of
// the dialog usable. A hidden widget takes no space in the body layout.
void BookDetailsDialog::setCirculationFailed()
{
    clearLayout(m_circulationLayout);
    m_circulation->hide();
}

// Replaces the progress bar or an earlier card with a new one. The card has one coloured box for
// the present state, followed by past loans if there are any. An active loan takes precedence:
// when a reservation exists as well, just the loan box is shown.
void BookDetailsDialog::setCirculation(const BookCirculationDetails &details)
{
    using namespace BookDetailsText;
    clearLayout(m_circulationLayout);
    m_circulation->show();
    auto *card =
        box(QStringLiteral("circulationCard"), AppColors::surface, AppColors::hairline, m_circulation);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(18, 16, 18, 16);
    l->setSpacing(10);
    l->addWidget(makeLabel(QStringLiteral("CIRCULATION & BORROWER STATUS"), AppTheme::inter(11, QFont::Bold),
                           AppColors::slateGrey, card));
    // Captures by reference, which is fine as it is called only while this method runs.
    auto addBox = [&](const QString &name, const QColor &accent, const QColor &fill,
                      const QStringList &lines) {
        auto *b = box(name, fill, AppColors::withOpacity(accent, 0.3), card);
        auto *bl = new QVBoxLayout(b);
        bl->setContentsMargins(14, 12, 14, 12);
        bl->setSpacing(4);
        for (int i = 0; i < lines.size(); ++i) {
            // The first line acts as the box's heading and is bolder than the ones after it.
            auto *label = makeLabel(lines[i], AppTheme::inter(13, i == 0 ? QFont::DemiBold : QFont::Normal),
                                    accent, b, Qt::AlignLeft | Qt::AlignVCenter, true);
            label->setObjectName(QStringLiteral("circulationLine"));
            bl->addWidget(label);
        }
        l->addWidget(b);
    };
    if (details.activeLoan) {
        const QJsonObject &loan = *details.activeLoan;
        addBox(QStringLiteral("loanBox"), AppColors::statusIssued, AppColors::statusIssuedFill,
               {QStringLiteral("Currently Checked Out by ") + borrowerName(loan),
                QStringLiteral("Issued: ") + formatDate(loan.value(QStringLiteral("issue_date"))) +
                    QStringLiteral("  •  Due: ") + formatDate(loan.value(QStringLiteral("due_date")))});
    } else if (!details.activeReservation) {
        addBox(QStringLiteral("shelfBox"), AppColors::statusAvailable, AppColors::statusAvailableFill,
               {QStringLiteral(
                   "No active loans or reservations. This book is on-shelf and available for circulation.")});
    } else {
        const QJsonObject &hold = *details.activeReservation;
        addBox(QStringLiteral("holdBox"), AppColors::statusReserved, AppColors::statusReservedFill,
               {QStringLiteral("Held for Reservation: ") + borrowerName(hold),
                QStringLiteral("Hold Expires: ") + formatDate(hold.value(QStringLiteral("expires_at")))});
    }
    // Without past loans the heading is left out too, so no empty section appears.
    if (!details.recentLoans.isEmpty()) {
        l->addSpacing(4);
        l->addWidget(makeLabel(QStringLiteral("Recent Circulation History"), AppTheme::inter(13, QFont::Bold),
                               AppColors::ink, card));
        // Puts a divider before each row but the first: three loans get two dividers.
        bool first = true;
        for (const QJsonValue &v : details.recentLoans) {
            const QJsonObject loan = v.toObject();
            if (!first)
                l->addWidget(divider(card));
            first = false;
            // The match is exact. A row with another status, or none, is drawn as pending with its
            // due date instead of a return date.
            const bool returned =
                loan.value(QStringLiteral("status")).toString() == QLatin1String("RETURNED");
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(new IconView(returned ? QStringLiteral("check_circle") : QStringLiteral("pending"),
                                        18, returned ? AppColors::statusAvailable : AppColors::statusIssued,
                                        card));
            auto *who = makeLabel(borrowerName(loan) + QStringLiteral(" • Issued ") +
                                      formatDate(loan.value(QStringLiteral("issue_date"))),
                                  AppTheme::inter(12), AppColors::ink, card);
            who->setObjectName(QStringLiteral("circulationLine"));
            // The stretch gives spare width to the borrower text and pushes the date to the right
            // edge.
            row->addWidget(who, 1);
            auto *when = makeLabel(
                returned ? QStringLiteral("Returned ") + formatDate(loan.value(QStringLiteral("return_date")))
                         : QStringLiteral("Due ") + formatDate(loan.value(QStringLiteral("due_date"))),
                AppTheme::inter(12, QFont::DemiBold),
                returned ? AppColors::statusAvailable : AppColors::statusIssued, card);
            when->setObjectName(QStringLiteral("circulationLine"));
            row->addWidget(when);
            l->addLayout(row);
        }
    }
    m_circulationLayout->addWidget(card);
}

// Returns the texts of the present state box, then those of the history rows, because
// findChildren() walks children in creation order. Headings lack the object name and are left out.
// The list is empty during loading and after a failure, since clearLayout() deletes old labels
// immediately.
QStringList BookDetailsDialog::circulationTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_circulation->findChildren<QLabel *>(QStringLiteral("circulationLine")))
        texts << label->text();
    return texts;
}
