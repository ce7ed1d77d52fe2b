/*
 * Shows one title's cover, availability, details and a reserve or cancel button. The view's
 * getters merge two optional sources, preferring the book title over the catalogue entry, and
 * counts prefer the loaded copies over both. The screen holds the copies, the reservation and two
 * flags; each setter stores its value and calls rebuild, which recreates the cards and the action
 * bar from scratch. It changes no reservation itself: clicks leave as signals, and the owner
 * reports the outcome through the setters.
 */
#include "features/member/screens/member_book_details_screen.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/category_book_cover.h"
#include "core/widgets/category_gradient_resolver.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/screen_top_bar.h"
#include "features/member/widgets/member_painters.h"
#include "features/member/widgets/member_ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStringList>

namespace {

// An entry with this text as its accession number has no copy code of its own; ownCode treats it
// like an empty one.
const QString catalogueRecord = QStringLiteral("CATALOGUE-RECORD");

// Makes an empty string count as absent, so that value_or and the if tests in rebuild handle both
// cases alike.
std::optional<QString> present(const std::optional<QString> &t)
{
    return t && !t->isEmpty() ? t : std::nullopt;
}

QString S(const char *t)
{
    return QString::fromUtf8(t);
}

} // namespace

// ---- the derived values

QString MemberBookDetailsView::title() const
{
    // An empty title in the book counts as missing and falls through to the entry; with neither
    // source the result is an empty string.
    if (book && !book->title.isEmpty())
        return book->title;
    return entry ? entry->title : QString();
}

QString MemberBookDetailsView::author() const
{
    if (book && !book->author.isEmpty())
        return book->author;
    return entry ? entry->author : QString();
}

QString MemberBookDetailsView::titleId() const
{
    if (book && !book->id.isEmpty())
        return book->id;
    return entry ? entry->titleId : QString();
}

// Generates one getter per optional field. The book wins as soon as its field is set, even to an
// empty string: a book with publisher "" and an entry with "X" give "". Callers that display the
// value therefore pass it through present().
#define MEMBER_DETAILS_FIELD(name, member)                                                                   \
    std::optional<QString> MemberBookDetailsView::name() const                                               \
    {                                                                                                        \
        if (book && book->member)                                                                            \
            return book->member;                                                                             \
        return entry ? entry->member : std::nullopt;                                                         \
    }
MEMBER_DETAILS_FIELD(imageUrl, imageUrl)
MEMBER_DETAILS_FIELD(publisher, publisher)
MEMBER_DETAILS_FIELD(subject, subject)
MEMBER_DETAILS_FIELD(language, language)
MEMBER_DETAILS_FIELD(isbn, isbn)
#undef MEMBER_DETAILS_FIELD

std::optional<QString> MemberBookDetailsView::categoryName() const
{
    // Name and code test the same condition, so both come from the same source's category and
    // cannot be mixed.
    if (book && book->category)
        return book->category->name;
    return entry && entry->category ? std::optional<QString>(entry->category->name) : std::nullopt;
}

std::optional<QString> MemberBookDetailsView::categoryCode() const
{
    if (book && book->category)
        return book->category->code;
    return entry && entry->category ? std::optional<QString>(entry->category->code) : std::nullopt;
}

// Never returns an empty string: the book's id is tested for emptiness and the entry's goes
// through present().
std::optional<QString> MemberBookDetailsView::categoryId() const
{
    if (book && !book->categoryId.isEmpty())
        return book->categoryId;
    return entry ? present(entry->categoryId) : std::nullopt;
}

// Only the entry can supply a code of its own, so a view built from a book alone has none and
// falls back to the codes of the loaded copies.
std::optional<QString> MemberBookDetailsView::ownCode() const
{
    if (entry && !entry->accessionNumber.isEmpty() && entry->accessionNumber != catalogueRecord)
        return entry->accessionNumber;
    return std::nullopt;
}

int MemberBookDetailsView::totalCopies(const DetailsCopies &copies) const
{
    // A loaded list is final even when empty, which gives 0. Until then the book's stored count is
    // used, or 1 when there is no book, the entry standing for a single copy.
    if (copies.phase == DetailsCopies::Phase::loaded)
        return static_cast<int>(copies.copies.size());
    return book ? book->totalCopies : 1;
}

int MemberBookDetailsView::availableCopies(const DetailsCopies &copies) const
{
    if (copies.phase == DetailsCopies::Phase::loaded)
        return static_cast<int>(
            std::count_if(copies.copies.begin(), copies.copies.end(),
                          [](const BookCopy &c) { return c.status == CopyStatus::available; }));
    if (book)
        return book->availableCopies;
    // For an entry alone, an available one gives 1 here and 1 in totalCopies, so the pill reads "1
    // of 1 Available" before the copies arrive.
    return entry && entry->status == CopyStatus::available ? 1 : 0;
}

// Short form for the chip: at most three codes, then the number left out. Five copies A to E give
// "A, B, C +2", and exactly three give no suffix. None means that rebuild draws no chip.
std::optional<QString> MemberBookDetailsView::codeChip(const DetailsCopies &copies) const
{
    if (const auto own = ownCode())
        return *own;
    if (copies.phase != DetailsCopies::Phase::loaded || copies.copies.isEmpty())
        return std::nullopt;
    QStringList codes;
    // The type is spelled out because 3 is an int and size() a qsizetype, and std::min needs one
    // type for both.
    for (int i = 0; i < std::min<qsizetype>(3, copies.copies.size()); ++i)
        codes << copies.copies[i].accessionNumber;
    QString text = codes.join(S(", "));
    if (copies.copies.size() >= 4)
        text += S(" +") + QString::number(copies.copies.size() - 3);
    return text;
}

// Long form for the details card. It follows the order of codeChip but lists every code, and it
// returns a placeholder text where the chip would be left out, so the row is never missing.
QString MemberBookDetailsView::codeRow(const DetailsCopies &copies) const
{
    if (const auto own = ownCode())
        return *own;
    if (copies.phase != DetailsCopies::Phase::loaded)
        return S("Loading...");
    if (copies.copies.isEmpty())
        return S("Pending Assignment");
    QStringList codes;
    for (const BookCopy &c : copies.copies)
        codes << c.accessionNumber;
    return codes.join(S(", "));
}

// ---- the screen

MemberBookDetailsScreen::MemberBookDetailsScreen(MemberBookDetailsView view, QWidget *parent)
    : QWidget(parent), m_view(std::move(view))
{
    setObjectName(S("MemberBookDetailsScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new ScreenTopBar(S("Book Details"), S("Back"), ScreenTopBar::TitleAlignment::centred);
    connect(bar, &ScreenTopBar::backRequested, this, &MemberBookDetailsScreen::backRequested);
    // The bar fills itself with white, otherwise the gradient from paintEvent would show through
    // it.
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(barPalette);
    root->addWidget(bar);
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(S("background:#E5E7EB;"));
    root->addWidget(rule);

    // Also sets m_content, the column that rebuild fills, so it has to run before the first
    // rebuild.
    QScrollArea *scroll = MemberUi::scrollColumn(&m_content);
    scroll->setStyleSheet(S("QScrollArea{background:transparent;}"));
    root->addWidget(scroll, 1);
    m_actionBar = new QWidget;
    m_actionBar->setObjectName(S("detailsActionBar"));
    // The selector names this one widget; a rule without it would also give the button and text
    // inside a border and background.
    m_actionBar->setStyleSheet(S("QWidget#detailsActionBar{background:white;border-top:1px solid #E5E7EB;}"));
    // This layout is created once and kept. rebuild only empties it and casts it back to
    // QHBoxLayout, so its type must not change alone.
    auto *al = new QHBoxLayout(m_actionBar);
    al->setContentsMargins(16, 12, 16, 16);
    root->addWidget(m_actionBar);

    // Runs from 0 to 1 in 14 s and repeats without end; each step repaints the screen with the new
    // phase.
    m_background.setStartValue(0.0);
    m_background.setEndValue(1.0);
    m_background.setDuration(14000);
    m_background.setLoopCount(-1);
    connect(&m_background, &QVariantAnimation::valueChanged, this, [this] { update(); });
    Motion::start(&m_background);
    // Comes last because it uses both m_content and m_actionBar.
    rebuild();
}

void MemberBookDetailsScreen::setCopies(DetailsCopies copies)
{
    m_copies = std::move(copies);
    rebuild();
}

// Also ends the checking state. Passing none therefore means "checked, nothing reserved" and
// brings up the reserve button.
void MemberBookDetailsScreen::setReservation(std::optional<Reservation> reservation)
{
    m_reservation = std::move(reservation);
    m_checking = false;
    rebuild();
}

// Nothing else here resets the flag, so the owner has to pass false after a failed request too, or
// the button stays disabled.
void MemberBookDetailsScreen::setProcessing(bool processing)
{
    m_processing = processing;
    rebuild();
}

QString MemberBookDetailsScreen::pillText() const
{
    const int available = m_view.availableCopies(m_copies);
    if (available > 0)
        return QString::number(available) + S(" of ") + QString::number(m_view.totalCopies(m_copies)) +
               S(" Available");
    return S("Currently Out of Stock");
}

QString MemberBookDetailsScreen::bannerHeadline() const
{
    if (!m_reservation)
        return {};
    // Every status other than ready gets the general headline.
    return m_reservation->status == ReservationStatus::ready ? S("Your Reservation is Ready!")
                                                             : S("You have reserved this book");
}

QString MemberBookDetailsScreen::actionText() const
{
    // Empty because rebuild shows a waiting text instead of a button in this state.
    if (m_checking)
        return {};
    return m_reservation ? S("Cancel Reservation") : S("Reserve Book");
}

void MemberBookDetailsScreen::askCancel()
{
    // Without a reservation there is nothing to cancel, so no dialog opens.
    if (!m_reservation)
        return;
    auto *dialog = new ConfirmOverlay(this, S("Cancel Reservation"),
                                      S("Are you sure you want to cancel your reservation for \"") +
                                          m_view.title() + S("\"?"),
                                      S("Keep"), S("Cancel Reservation"), true);
    // Confirming only emits the signal; the reservation stays on screen until the owner calls
    // setReservation with none.
    connect(dialog, &ConfirmOverlay::confirmed, this, &MemberBookDetailsScreen::cancelConfirmed);
    dialog->open();
}

void MemberBookDetailsScreen::rebuild()
{
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The widget is deleted later because a rebuild can be set off by a click on the very button
    // being replaced; hiding it keeps the old one from showing until then.
    while (QLayoutItem *item = m_content->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        // Also removes items without a widget, such as the stretch added at the end of the
        // previous pass.
        delete item;
    }
    // Cover card.
    QFrame *cover = MemberUi::card(nullptr, QColor(255, 255, 255, 235));
    // The cast relies on MemberUi::card giving its frame a vertical layout; the banner and details
    // cards below do the same.
    auto *cl = static_cast<QVBoxLayout *>(cover->layout());
    cl->setContentsMargins(20, 20, 20, 20);
    cl->setSpacing(10);
    CategoryBookCover::Options o;
    o.imageUrl = m_view.imageUrl();
    o.categoryCode = m_view.categoryCode();
    o.categoryId = m_view.categoryId();
    o.categoryName = m_view.categoryName();
    o.width = 145;
    o.height = 210;
    o.radius = CornerRadii::all(12);
    cl->addWidget(new CategoryBookCover(o), 0, Qt::AlignHCenter);
    QLabel *title = MemberUi::text(m_view.title(), 22, QFont::Bold, AppColors::ink, true);
    title->setAlignment(Qt::AlignCenter);
    cl->addWidget(title);
    QLabel *author = MemberUi::text(S("by ") + m_view.author(), 14, QFont::Medium, AppColors::greyText, true);
    author->setAlignment(Qt::AlignCenter);
    cl->addWidget(author);
    if (const auto chip = m_view.codeChip(m_copies))
        cl->addWidget(MemberUi::chip(S("\u25A3 Book Code: ") + *chip, AppColors::forestGreen, Qt::white, 12,
                                     AppColors::memberChipBorder),
                      0, Qt::AlignHCenter);
    // The same count decides pillText, so colour and wording always agree.
    const bool available = m_view.availableCopies(m_copies) > 0;
    cl->addWidget(available
                      ? MemberUi::chip(S("\u25CF ") + pillText(), AppColors::brandGreen, AppColors::mint, 13)
                      : MemberUi::chip(pillText(), AppColors::memberDarkRed, AppColors::redTint, 13),
                  0, Qt::AlignHCenter);
    m_content->addWidget(cover);

    // Reservation banner.
    if (m_reservation) {
        // Two looks only: ready is green with a collect hint, and any other status is shown in
        // amber as pending.
        const bool ready = m_reservation->status == ReservationStatus::ready;
        QFrame *banner = MemberUi::card(nullptr, ready ? AppColors::mint : AppColors::amberTint,
                                        ready ? AppColors::brandGreen : AppColors::memberAmber);
        auto *bl = new QHBoxLayout;
        bl->addWidget(new IconView(ready ? S("check_circle") : S("bookmark_added"), 28,
                                   ready ? AppColors::brandGreen : AppColors::deepAmber));
        auto *texts = new QVBoxLayout;
        texts->addWidget(MemberUi::text(bannerHeadline(), 15, QFont::Bold,
                                        ready ? AppColors::forestGreen : AppColors::deepAmber, true));
        texts->addWidget(MemberUi::text(ready ? S("Please visit the library desk to collect your copy.")
                                              : S("Status: Pending in library reservation queue."),
                                        13, QFont::Normal, AppColors::ink, true));
        bl->addLayout(texts, 1);
        static_cast<QVBoxLayout *>(banner->layout())->addLayout(bl);
        m_content->addWidget(banner);
    }

    // Metadata card.
    QFrame *meta = MemberUi::card(nullptr, QColor(255, 255, 255, 235));
    auto *ml = static_cast<QVBoxLayout *>(meta->layout());
    ml->addWidget(MemberUi::text(S("Information & Details"), 16, QFont::Bold, AppColors::ink));
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(S("background:#E5E7EB;"));
    ml->addWidget(rule);
    // Adds one label and value line. The fixed label width lines the values up, and the top
    // alignment keeps a label level with the first line of a long value.
    auto row = [&](const QString &label, const QString &value) {
        auto *r = new QHBoxLayout;
        QLabel *l = MemberUi::text(label, 13, QFont::Medium, AppColors::greyText);
        l->setFixedWidth(120);
        l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        r->addWidget(l, 0, Qt::AlignTop);
        r->addWidget(MemberUi::text(value, 13, QFont::DemiBold, AppColors::ink, true), 1);
        ml->addLayout(r);
    };
    row(S("Book Code"), m_view.codeRow(m_copies));
    // Publisher and subject always get a row, with a stock text when empty, while language and
    // ISBN below are left out instead.
    row(S("Publisher"), present(m_view.publisher()).value_or(S("Standard Academic Press")));
    row(S("Subject / Category"), present(m_view.subject()).value_or(S("General Library Collection")));
    if (const auto lang = present(m_view.language()))
        row(S("Language"), *lang);
    if (const auto isbn = present(m_view.isbn()))
        row(S("ISBN"), *isbn);
    row(S("Available Copies"), QString::number(m_view.availableCopies(m_copies)) + S(" / ") +
                                   QString::number(m_view.totalCopies(m_copies)));
    m_content->addWidget(meta);
    // Takes up the spare height so the cards stay at the top.
    m_content->addStretch(1);

    // Action bar.
    auto *al = static_cast<QHBoxLayout *>(m_actionBar->layout());
    while (QLayoutItem *item = al->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    // While the check runs there is no button, so neither reserving nor cancelling can be
    // requested. The early return means that anything added after this block is skipped in this
    // state.
    if (m_checking) {
        al->addWidget(
            MemberUi::text(S("Checking your reservation..."), 13, QFont::Medium, AppColors::greyText), 1,
            Qt::AlignCenter);
        return;
    }
    auto *button = new AppButton(actionText(),
                                 m_reservation ? AppButton::Variant::outlined : AppButton::Variant::filled);
    button->setObjectName(S("detailsAction"));
    if (m_reservation) {
        button->setColors(Qt::white, AppColors::errorRed);
        button->setIconName(S("bookmark_remove"));
        // Cancelling goes through the dialog first; reserving below emits its signal at once.
        connect(button, &AppButton::clicked, this, &MemberBookDetailsScreen::askCancel);
    } else {
        button->setColors(AppColors::forestGreen, Qt::white);
        button->setIconName(S("bookmark_add"));
        connect(button, &AppButton::clicked, this, &MemberBookDetailsScreen::reserveRequested);
    }
    button->setLoading(m_processing);
    // Disabled as well as loading, so a second click cannot send the request twice.
    button->setEnabled(!m_processing);
    al->addWidget(button, 1);
}

void MemberBookDetailsScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Resolved on each paint from the same category values as the cover card, so the backdrop
    // follows the book's category.
    const CategoryGradient g =
        CategoryGradientResolver::resolve(m_view.categoryCode(), m_view.categoryId(), m_view.categoryName());
    // The animation value is the phase of the pattern, from 0 to 1, painted over the screen's
    // current size.
    MixedOrganicGradientPainter{m_background.currentValue().toReal(), g.start, g.end}.paint(p,
                                                                                            QSizeF(size()));
}
