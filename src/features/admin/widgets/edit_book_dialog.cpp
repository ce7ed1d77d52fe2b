/*
 * Builds an edit form for one catalogue entry, tells whether it was changed, and passes a checked
 * edit on by signal. The constructor takes a text snapshot of the entry into m_init and fills the
 * fields from it; that snapshot is the baseline for every later question about unsaved changes. A
 * save runs submit, then saveRequested, then either saveSucceeded, which stores the result and
 * closes, or saveFailed, which unlocks the form and shows the error. Close requests pass through
 * guard, which puts a confirmation in front of them when edits would be lost. Whichever way the
 * dialog ends, closedWith reports m_result, which is empty unless a save succeeded.
 */
#include "features/admin/widgets/edit_book_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "features/admin/utils/book_form_rules.h"
#include "features/admin/widgets/book_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A one pixel line across the dialog. WA_StyledBackground has the plain widget draw its background
// from the style sheet.
QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::divider)));
    return line;
}

} // namespace

EditBookDialog::EditBookDialog(QWidget *anchor, const BookCatalogueEntry &entry)
    : DialogFrame(anchor), m_entry(entry)
{
    setObjectName(QStringLiteral("EditBookDialog"));
    setMaximumCardSize({680, 780}, true);
    setDismissibleWhileBusy(true);
    // The guard is asked before a close goes through: true lets it go on, false keeps the dialog
    // open.
    setCloseGuard([this](CloseRequest why) { return guard(why); });

    // From here m_init holds the entry as the fields will show it. Optional values that are
    // missing become empty strings, so a field left empty later compares as unchanged.
    m_init.title = entry.title;
    m_init.author = entry.author;
    m_init.publisher = entry.publisher.value_or(QString());
    // The price is kept as text, because the comparison is made on what the field shows and not on
    // the number.
    m_init.price = BookFormRules::priceText(entry.price);
    m_init.location = entry.location.value_or(QString());
    // A missing language stays empty: filling one in would write it (and split the title) on save.
    m_init.language = entry.language.value_or(QString());
    m_init.subject = entry.subject.value_or(QString());
    m_init.isbn = entry.isbn.value_or(QString());
    m_init.imageUrl = entry.imageUrl.value_or(QString());
    m_init.categoryId = entry.categoryId;
    // A copy with no stored condition starts at GOOD. As GOOD is then also the baseline, it does
    // not count as an unsaved change, but currentEdit does include it.
    m_init.condition = entry.condition.value_or(QStringLiteral("GOOD"));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 16, 16);
    header->setSpacing(12);
    auto *icon = new IconView(QStringLiteral("edit"), 22, AppColors::brandGreen, content);
    icon->setBackdrop(AppColors::mint, 12, 40);
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeLabel(QStringLiteral("Edit Book Details"), AppTheme::inter(18, QFont::Bold),
                                AppColors::ink, content));
    titles->addWidget(makeLabel(QStringLiteral("Permanent Accession: ") + entry.accessionNumber,
                                AppTheme::inter(12), AppColors::greyText, content));
    header->addLayout(titles, 1);
    auto *close = new QToolButton(content);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(MaterialIcons::icon(QStringLiteral("close"), AppColors::slateGrey, 22));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    m_close = close;
    // Goes through requestClose and not straight to closing, so that guard can step in. Cancel
    // takes the same route.
    connect(close, &QToolButton::clicked, this, [this] { requestClose(CloseRequest::button); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(divider(content));

    // Just the form scrolls. The scroll area has the stretch factor and takes the height left
    // over, so header and footer stay in view on a low window. With the horizontal bar off,
    // setWidgetResizable makes the form follow the width of the area.
    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *formHolder = new QWidget;
    auto *fl = new QVBoxLayout(formHolder);
    fl->setContentsMargins(24, 16, 24, 16);
    m_form = new BookForm(true, formHolder);
    fl->addWidget(m_form);
    fl->addStretch();
    scroll->setWidget(formHolder);
    column->addWidget(scroll, 1);

    auto *note = new QWidget;
    note->setObjectName(QStringLiteral("lockNote"));
    note->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the rule to the note itself; without it the icon and the label inside
    // would take on the fill and the rounded corners too.
    note->setStyleSheet(QStringLiteral("#lockNote { background: %1; border-radius: 10px; }")
                            .arg(AppColors::css(AppColors::subtleFill)));
    auto *nl = new QHBoxLayout(note);
    nl->setContentsMargins(12, 10, 12, 10);
    nl->addWidget(new IconView(QStringLiteral("lock"), 18, AppColors::slateGrey, note), 0, Qt::AlignTop);
    nl->addWidget(
        makeLabel(QStringLiteral("Accession number ") + entry.accessionNumber +
                      QStringLiteral(" is a permanent institutional identifier and cannot be modified."),
                  AppTheme::inter(12), AppColors::slateGrey, note, Qt::AlignLeft | Qt::AlignVCenter, true),
        1);
    m_form->addNote(note);

    // The fields are filled from m_init and not from the entry, so both sides of the comparison in
    // hasUnsavedChanges start out equal. A field added to the form needs its place in m_init,
    // here, in hasUnsavedChanges and in currentEdit.
    m_form->title->setText(m_init.title);
    m_form->author->setText(m_init.author);
    m_form->publisher->setText(m_init.publisher);
    m_form->price->setText(m_init.price);
    m_form->location->setText(m_init.location);
    m_form->language->setText(m_init.language);
    m_form->subject->setText(m_init.subject);
    m_form->isbn->setText(m_init.isbn);
    m_form->imageUrl->setText(m_init.imageUrl);
    // An empty id means no category, and is handed over as no selection instead of a selection
    // with an empty id. The id is set before setCategories can deliver the list.
    m_form->setSelectedCategory(m_init.categoryId.isEmpty() ? std::nullopt
                                                            : std::optional(m_init.categoryId));
    // findData gives -1 when no item carries the value.
    const int conditionAt = m_form->condition->findData(m_init.condition);
    if (conditionAt >= 0) {
        m_form->condition->setCurrentIndex(conditionAt);
    } else {
        // A stored value outside the four: shown as it is, kept unless another is chosen.
        m_form->condition->addItem(m_init.condition, m_init.condition);
        // The added item is the last one, so with four items before it the count is 5 and its
        // index 4. Its data equals m_init.condition, so selecting it is not seen as a change.
        m_form->condition->setCurrentIndex(m_form->condition->count() - 1);
    }

    column->addWidget(divider(content));
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 14, 24, 16);
    footer->setSpacing(10);
    footer->addStretch();
    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text, content);
    m_cancel->setColors(Qt::transparent, AppColors::slateGrey);
    connect(m_cancel, &AppButton::clicked, this, [this] { requestClose(CloseRequest::button); });
    m_save = new AppButton(QStringLiteral("Save Changes"), AppButton::Variant::filled, content);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIconName(QStringLiteral("check"));
    m_save->setColors(AppColors::brandGreen, Qt::white);
    m_save->setRadius(12);
    m_save->setFixedHeight(44);
    connect(m_save, &AppButton::clicked, this, &EditBookDialog::submit);
    footer->addWidget(m_cancel);
    footer->addWidget(m_save);
    column->addLayout(footer);

    setContent(content);
    setInitialFocus(m_form->title);
    // Connected to finished, so it covers each way of closing. The result code is ignored:
    // m_result alone tells a save from a cancel.
    connect(this, &ModalOverlay::finished, this, [this](int) { emit closedWith(m_result); });
}

// The dialog does not load categories itself; its owner reports the state of the loading through
// this call and the next two.
void EditBookDialog::setCategoriesLoading()
{
    m_form->setCategoriesLoading();
}

void EditBookDialog::setCategoriesFailed(const QString &error)
{
    m_form->setCategoriesFailed(error);
}

void EditBookDialog::setCategories(const QList<Category> &categories)
{
    m_form->setCategories(categories);
}

// Compares the form with m_init. Texts are trimmed on both sides, so "Dune " against "Dune" is no
// change, while "250" against "250.00" is one, since prices compare as text. Typing something and
// then restoring it counts as unchanged.
bool EditBookDialog::hasUnsavedChanges() const
{
    const auto differs = [](const QString &now, const QString &initial) {
        return now.trimmed() != initial.trimmed();
    };
    return differs(m_form->title->text(), m_init.title) || differs(m_form->author->text(), m_init.author) ||
           differs(m_form->publisher->text(), m_init.publisher) ||
           differs(m_form->price->text(), m_init.price) ||
           differs(m_form->location->text(), m_init.location) ||
           differs(m_form->language->text(), m_init.language) ||
           differs(m_form->subject->text(), m_init.subject) || differs(m_form->isbn->text(), m_init.isbn) ||
           differs(m_form->imageUrl->text(), m_init.imageUrl) ||
           m_form->selectedCategoryId().value_or(QString()) != m_init.categoryId ||
           m_form->condition->currentData().toString() != m_init.condition;
}

// Reads the form as it stands, without checking it; submit does the checks first. The accession
// number comes from the entry because no field edits it. Texts go out as typed, and the trimming
// in hasUnsavedChanges does not reach them.
BookEdit EditBookDialog::currentEdit() const
{
    BookEdit edit;
    edit.accessionNumber = m_entry.accessionNumber;
    edit.title = m_form->title->text();
    edit.author = m_form->author->text();
    edit.publisher = m_form->publisher->text();
    edit.categoryId = m_form->selectedCategoryId().value_or(QString());
    edit.condition = m_form->condition->currentData().toString();
    edit.price = BookFormRules::priceValue(m_form->price->text());
    edit.location = m_form->location->text();
    edit.language = m_form->language->text();
    edit.subject = m_form->subject->text();
    edit.isbn = m_form->isbn->text();
    edit.imageUrl = m_form->imageUrl->text();
    return edit;
}

// Checks in order and stops at the first failure: the form's own validation, then the category,
// then the price. Nothing is emitted and the dialog does not turn busy until all have passed.
void EditBookDialog::submit()
{
    // Keeps a second press from sending the same edit twice while a save is running.
    if (isBusy() || !isOpen())
        return;
    if (!m_form->validate())
        return;
    if (!m_form->selectedCategoryId() || m_form->selectedCategoryId()->isEmpty()) {
        m_form->setBanner(QStringLiteral("Please select a book category"));
        return;
    }
    if (BookFormRules::priceValue(m_form->price->text()) < 0) {
        m_form->setBanner(QStringLiteral("Price cannot be negative"));
        return;
    }
    // Busy is set before the signal goes out. A directly connected receiver may call saveFailed
    // while the emit is still running, and its setBusy(false) has to be the last word.
    setBusy(true);
    m_form->setBanner(std::nullopt);
    emit saveRequested(currentEdit());
}

void EditBookDialog::saveSucceeded(const BookCatalogueEntry &entry)
{
    // The dialog may have been left while the save was running; a late answer then changes nothing
    // here.
    if (!isOpen())
        return;
    // Has to be set before closing, since the handler on finished reads it to fill closedWith.
    m_result = entry;
    // Busy stays on until the dialog is gone.
    closeNow(Accepted);
}

void EditBookDialog::saveFailed(const QString &error)
{
    if (!isOpen())
        return;
    // Unlocks the form with the typed values still in it, so the user can correct them and save
    // again.
    setBusy(false);
    m_form->setBanner(QStringLiteral("Update failed: ") + error);
}

// Disables the form during a save, so the fields keep showing what was sent. Called with false, it
// restores the buttons and the label.
void EditBookDialog::applyBusy(bool busy)
{
    // The list type is spelled out because the three pointers have different classes, from which
    // no common type would be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{m_form, m_cancel, m_close})
        w->setEnabled(!busy);
    m_save->setLoading(busy);
    m_save->setText(busy ? QStringLiteral("Saving...") : QStringLiteral("Save Changes"));
    m_save->setEnabled(!busy);
}

// Decides on a close request, whatever its kind. Without changes it agrees at once; otherwise it
// opens the confirmation and refuses, and the close happens later, if Discard is pressed.
bool EditBookDialog::guard(CloseRequest)
{
    if (!hasUnsavedChanges())
        return true;
    // One confirmation at a time: another close request while it exists is refused without a
    // second overlay. m_confirm is a QPointer and turns null when the overlay is destroyed, after
    // which the question can be asked again.
    if (m_confirm)
        return false;
    m_confirm = new ConfirmOverlay(
        this, QStringLiteral("Discard Unsaved Changes?"),
        QStringLiteral("You have unsaved edits for this book record. If you close now, your "
                       "modifications will be discarded."),
        QStringLiteral("Keep Editing"), QStringLiteral("Discard"), true);
    // Calls done and not requestClose, because the edits are still in the form and guard would ask
    // again. m_result is still empty, so closedWith reports no entry.
    connect(m_confirm, &ConfirmOverlay::confirmed, this, [this] { done(Rejected); });
    m_confirm->open();
    return false;
}
