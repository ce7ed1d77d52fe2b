/*
 * Runs the registration of one book as a dialog with two stacked views, a form and a success page.
 * The dialog does no registering itself: submit() checks the fields, turns busy and emits
 * registerRequested, and the owner answers through registrationSucceeded() or
 * registrationFailed(). Choosing a category likewise emits previewRequested, answered by
 * setPreview(); until then the code card shows a code worked out locally. Answers that arrive
 * after the dialog has closed are dropped. From the success page the user either finishes, which
 * hands the new entry to closedWith, or returns to the form for another book.
 */
#include "features/admin/widgets/register_book_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "features/admin/utils/book_form_rules.h"
#include "features/admin/widgets/book_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// WA_StyledBackground asks Qt to paint the style sheet background on this bare widget, which has
// nothing else to show.
QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::divider)));
    return line;
}

} // namespace

RegisterBookDialog::RegisterBookDialog(QWidget *anchor) : DialogFrame(anchor)
{
    setObjectName(QStringLiteral("RegisterBookDialog"));
    setMaximumCardSize({640, 760}, true);
    // An outside click closes at any time; the registration itself runs on.
    setDismissibleWhileBusy(true);
    // The order of adding matters: the form becomes index 0 and the success page index 1, the
    // numbers that showSuccess(), showsSuccess() and registerAnother() use.
    m_views = new QStackedWidget;
    m_views->addWidget(buildForm());
    m_views->addWidget(buildSuccess());
    setContent(m_views);
    // Must follow buildForm(), which creates m_form.
    setInitialFocus(m_form->title);
    // However the dialog ends, closedWith is emitted from here. m_result is assigned only by the
    // Done button, so closing in another way, even from the success page, does not report the
    // entry just registered.
    connect(this, &ModalOverlay::finished, this, [this](int) { emit closedWith(m_result); });
}

// Lays out a fixed header, a scrolling middle and a fixed footer. Only the scroll area has a
// stretch factor, so it takes the spare height and the buttons stay visible on a low card.
QWidget *RegisterBookDialog::buildForm()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 16, 8);
    header->setSpacing(12);
    auto *icon = new IconView(QStringLiteral("menu_book"), 22, AppColors::brandGreen, content);
    icon->setBackdrop(AppColors::mint, 12, 40);
    header->addWidget(icon);
    header->addWidget(
        makeLabel(QStringLiteral("Register Book"), AppTheme::inter(18, QFont::Bold), AppColors::ink, content),
        1);
    auto *close = new QToolButton(content);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(MaterialIcons::icon(QStringLiteral("close"), AppColors::slateGrey, 22));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    // Kept so that applyBusy() can disable it together with the form and Cancel.
    m_close = close;
    connect(close, &QToolButton::clicked, this, [this] { requestClose(CloseRequest::button); });
    header->addWidget(close);
    column->addLayout(header);
    auto *intro =
        makeLabel(QStringLiteral("Register an individual physical book. Each registration receives its own "
                                 "permanent Book Code."),
                  AppTheme::inter(13), AppColors::greyText, content, Qt::AlignLeft | Qt::AlignVCenter, true);
    intro->setContentsMargins(24, 0, 24, 14);
    column->addWidget(intro);
    column->addWidget(divider(content));

    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's width, which is what lets the form do without a horizontal
    // scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(24, 16, 24, 16);
    m_form = new BookForm(false, holder);
    hl->addWidget(m_form);
    hl->addStretch();
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    // Starting values, set once while building; registerAnother() does not put them back itself.
    m_form->price->setText(QStringLiteral("0.00"));
    m_form->language->setText(QStringLiteral("English"));

    // The book code card under the picker.
    auto *card = new QWidget;
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 8, 0, 0);
    cl->setSpacing(6);
    cl->addWidget(makeLabel(QStringLiteral("Book Code (Accession Number)"),
                            AppTheme::inter(12, QFont::DemiBold), AppColors::ink, card));
    auto *box = new QWidget(card);
    box->setObjectName(QStringLiteral("codeCard"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one box. A bare rule would also pass to the child labels and draw
    // the border around each of them.
    box->setStyleSheet(
        QStringLiteral("#codeCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(AppColors::css(AppColors::subtleFill), AppColors::css(AppColors::hairline)));
    auto *bl = new QHBoxLayout(box);
    bl->setContentsMargins(14, 12, 14, 12);
    m_codeText = makeLabel(QString(), AppTheme::inter(13), AppColors::greyText, box,
                           Qt::AlignLeft | Qt::AlignVCenter, true);
    bl->addWidget(m_codeText, 1);
    m_codePill = makeLabel(QString(), AppTheme::inter(13, QFont::Bold), AppColors::brandGreen, box);
    m_codePill->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 4px 12px; }")
            .arg(AppColors::css(AppColors::mint)));
    bl->addWidget(m_codePill);
    cl->addWidget(box);
    m_form->setCategoryFooter(card);
    // The card is refreshed before the preview is asked for. A preview held for the previous
    // category no longer matches, so the local code shows until the answer comes.
    connect(m_form, &BookForm::categoryChosen, this, [this](const QString &id) {
        updateCodeCard();
        emit previewRequested(id);
    });

    column->addWidget(divider(content));
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 14, 24, 16);
    footer->setSpacing(10);
    footer->addStretch();
    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text, content);
    m_cancel->setColors(Qt::transparent, AppColors::slateGrey);
    connect(m_cancel, &AppButton::clicked, this, [this] { requestClose(CloseRequest::button); });
    m_submit = new AppButton(QStringLiteral("Register Book"), AppButton::Variant::filled, content);
    m_submit->setObjectName(QStringLiteral("registerButton"));
    m_submit->setIconName(QStringLiteral("check"));
    m_submit->setColors(AppColors::brandGreen, Qt::white);
    m_submit->setRadius(12);
    m_submit->setFixedHeight(44);
    connect(m_submit, &AppButton::clicked, this, &RegisterBookDialog::submit);
    footer->addWidget(m_cancel);
    footer->addWidget(m_submit);
    column->addLayout(footer);
    // Sets the first state of the card, so it has to come after the form, the text and the pill
    // exist. With no category chosen, the hint shows and the pill is hidden.
    updateCodeCard();
    return content;
}

// Built once, with empty labels that showSuccess() fills for each registered book.
QWidget *RegisterBookDialog::buildSuccess()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(32, 32, 32, 24);
    column->setSpacing(12);
    column->addStretch();
    auto *check = new IconView(QStringLiteral("check"), 44, Qt::white, view);
    check->setBackdrop(AppColors::statusAvailable, 40, 80);
    column->addWidget(check, 0, Qt::AlignHCenter);
    column->addWidget(makeLabel(QStringLiteral("Book Registered Successfully!"),
                                AppTheme::inter(20, QFont::Bold), AppColors::ink, view, Qt::AlignCenter));
    column->addWidget(
        makeLabel(QStringLiteral("A permanent accession number (Book Code) has been allocated from the "
                                 "database sequence."),
                  AppTheme::inter(13), AppColors::greyText, view, Qt::AlignCenter, true));
    auto *card = new QWidget(view);
    card->setObjectName(QStringLiteral("assignedCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#assignedCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(AppColors::css(AppColors::subtleFill), AppColors::css(AppColors::hairline)));
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(20, 16, 20, 16);
    cl->setSpacing(10);
    cl->addWidget(makeLabel(QStringLiteral("ASSIGNED BOOK CODE"), AppTheme::inter(11, QFont::Bold),
                            AppColors::slateGrey, card, Qt::AlignCenter));
    m_successCode = makeLabel(QString(), AppTheme::inter(26, QFont::Bold), Qt::white, card, Qt::AlignCenter);
    m_successCode->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 10px 18px; }")
            .arg(AppColors::css(AppColors::darkSlate)));
    cl->addWidget(m_successCode);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new IconView(QStringLiteral("menu_book"), 18, AppColors::slateGrey, card));
    m_successTitle = makeLabel(QString(), AppTheme::inter(13, QFont::Medium), AppColors::ink, card);
    // Ignoring the width hint keeps a long title from widening the card; showSuccess() puts the
    // full line in the tooltip as well.
    m_successTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_successTitle, 1);
    cl->addLayout(titleRow);
    m_successLocation = makeLabel(QString(), AppTheme::inter(12), AppColors::greyText, card);
    cl->addWidget(m_successLocation);
    column->addWidget(card);
    column->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_done = new AppButton(QStringLiteral("Done"), AppButton::Variant::outlined, view);
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_done->setColors(Qt::transparent, AppColors::brandGreen);
    // m_result has to be set before done(), because the handler of finished passes it on while the
    // dialog closes.
    connect(m_done, &AppButton::clicked, this, [this] {
        m_result = m_registered;
        done(Accepted);
    });
    m_another = new AppButton(QStringLiteral("Register Another Book"), AppButton::Variant::filled, view);
    m_another->setObjectName(QStringLiteral("anotherButton"));
    m_another->setIconName(QStringLiteral("add"));
    m_another->setColors(AppColors::brandGreen, Qt::white);
    m_another->setRadius(12);
    connect(m_another, &AppButton::clicked, this, &RegisterBookDialog::registerAnother);
    buttons->addWidget(m_done);
    buttons->addWidget(m_another);
    column->addLayout(buttons);
    return view;
}

void RegisterBookDialog::setCategoriesLoading()
{
    m_form->setCategoriesLoading();
}

void RegisterBookDialog::setCategoriesFailed(const QString &error)
{
    m_form->setCategoriesFailed(error);
}

// An existing choice is kept, and otherwise the first category is selected; an empty list leaves
// none. The card is refreshed in each case, since a new list can bring another current sequence
// for the same category.
void RegisterBookDialog::setCategories(const QList<Category> &categories)
{
    m_form->setCategories(categories);
    if (!m_form->selectedCategoryId() && !categories.isEmpty())
        m_form->setSelectedCategory(categories.first().id); // no preview for this choice
    updateCodeCard();
}

// Answers can arrive late or out of order. If the user picks A and then B, the answer for A finds
// B selected and is dropped, so it cannot replace B's code. A null code is stored too, and
// shownCode() then falls back to the local one.
void RegisterBookDialog::setPreview(const QString &categoryId, const std::optional<QString> &code)
{
    if (!isOpen() || m_form->selectedCategoryId() != categoryId)
        return;
    m_previewCategory = categoryId;
    m_preview = code;
    updateCodeCard();
}

// Prefers the preview, but only one that belongs to the selected category and is not empty.
// Otherwise the code is worked out from the category's own code and current sequence, and without
// a category the result is empty. The code is for display only: submit() does not send it.
QString RegisterBookDialog::shownCode() const
{
    const std::optional<QString> selected = m_form->selectedCategoryId();
    if (selected && m_previewCategory == selected && m_preview && !m_preview->isEmpty())
        return *m_preview;
    if (const std::optional<Category> c = m_form->selectedCategory())
        return BookFormRules::localBookCode(c->code, c->currentSequence);
    return {};
}

QString RegisterBookDialog::codeCardText() const
{
    return m_codeText->text();
}

// Sentence and pill are set together from one shownCode() call, so they cannot disagree. Call this
// after any change to the selection, the category list or the preview.
void RegisterBookDialog::updateCodeCard()
{
    const QString code = shownCode();
    if (code.isEmpty()) {
        m_codeText->setText(QStringLiteral("Select a category to view the next sequence code"));
        m_codePill->hide();
    } else {
        m_codeText->setText(QStringLiteral("Assigned on submission: ") + code);
        m_codePill->setText(code);
        m_codePill->show();
    }
}

// The first test lets one registration run at a time and none from the success page. The checks
// then go from the fields to the category to the price, each stopping at its first failure, so the
// dialog turns busy only for input that passed them all.
void RegisterBookDialog::submit()
{
    if (isBusy() || !isOpen() || showsSuccess())
        return;
    if (!m_form->validate())
        return;
    if (!m_form->selectedCategoryId()) {
        m_form->setBanner(QStringLiteral("Please select a book category"));
        return;
    }
    // Zero is accepted; only a value below it is turned down. The parsed number is kept, so what
    // was checked is exactly what is sent.
    const double price = BookFormRules::priceValue(m_form->price->text());
    if (price < 0) {
        m_form->setBanner(QStringLiteral("Price cannot be negative"));
        return;
    }
    // Busy is set before the signal goes out. A directly connected owner may answer while emit is
    // still running, and setting it afterwards would undo the setBusy(false) of that answer. The
    // old banner is cleared here too, so an earlier error does not stay beside a new attempt.
    setBusy(true);
    m_form->setBanner(std::nullopt);
    BookRegistration r;
    r.title = m_form->title->text();
    r.author = m_form->author->text();
    // Dereferencing relies on the category check above. The text fields are passed on as typed,
    // with no trimming here.
    r.categoryId = *m_form->selectedCategoryId();
    r.price = price;
    r.publisher = m_form->publisher->text();
    r.location = m_form->location->text();
    r.language = m_form->language->text();
    r.subject = m_form->subject->text();
    r.isbn = m_form->isbn->text();
    r.imageUrl = m_form->imageUrl->text();
    emit registerRequested(r);
}

// The dialog can be dismissed while busy, so the answer may find it closed. It is then ignored
// here, though the book has been registered.
void RegisterBookDialog::registrationSucceeded(const BookCatalogueEntry &entry)
{
    if (!isOpen())
        return;
    setBusy(false);
    showSuccess(entry);
}

// The fields are left as they were, so the user can correct them and submit again. The error text
// is shown in the banner after a fixed prefix.
void RegisterBookDialog::registrationFailed(const QString &error)
{
    if (!isOpen())
        return;
    setBusy(false);
    m_form->setBanner(QStringLiteral("Registration failed: ") + error);
}

// Fills the success page before switching to it. The entry is kept in m_registered for Done to
// hand over. A title "Atlas" by "Lee" gives the line "Atlas (by Lee)".
void RegisterBookDialog::showSuccess(const BookCatalogueEntry &entry)
{
    m_registered = entry;
    m_successCode->setText(entry.accessionNumber);
    const QString line = entry.title + QStringLiteral(" (by ") + entry.author + QLatin1Char(')');
    m_successTitle->setText(line);
    m_successTitle->setToolTip(line);
    // A location that is null or empty hides its label; the next book's location decides afresh.
    const bool located = entry.location && !entry.location->isEmpty();
    m_successLocation->setText(located ? QStringLiteral("Location: ") + *entry.location : QString());
    m_successLocation->setVisible(located);
    m_views->setCurrentIndex(1);
    // Focus moves only after the switch, once the button's page is the current one.
    m_another->setFocus(Qt::OtherFocusReason);
}

bool RegisterBookDialog::showsSuccess() const
{
    return m_views->currentIndex() == 1;
}

// Forgets the last entry and returns to the form; the field texts are not touched here. The
// category usually stays selected, so categoryChosen cannot be counted on to ask for a new
// preview, and it is requested directly. The selection is read after anotherRequested, so a change
// made by a directly connected handler is taken into account.
void RegisterBookDialog::registerAnother()
{
    m_registered.reset();
    m_form->setBanner(std::nullopt);
    setBusy(false);
    m_views->setCurrentIndex(0);
    emit anotherRequested();
    if (const std::optional<QString> id = m_form->selectedCategoryId())
        emit previewRequested(*id);
    m_submit->setFocus(Qt::OtherFocusReason);
}

// Locks the form, Cancel and the close button while a registration runs, and unlocks them
// afterwards. The submit button is handled apart because it also shows the progress through its
// loading state and text.
void RegisterBookDialog::applyBusy(bool busy)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_form, m_cancel, m_close})
        w->setEnabled(!busy);
    m_submit->setLoading(busy);
    m_submit->setText(busy ? QStringLiteral("Registering...") : QStringLiteral("Register Book"));
    m_submit->setEnabled(!busy);
}
