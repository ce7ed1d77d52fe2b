/*
 * Builds the shared book entry form and keeps its rule texts, category picker and error banner in
 * step with what the owner passes in. The constructor lays the fields out from top to bottom and
 * ends in the loading state; the owner then reports the categories as loaded or failed. The chosen
 * category id lives in m_selected, apart from the picker, so it survives a reload and may be set
 * before the list arrives. validate() reads the fields and writes each result into the label that
 * m_rules holds for that field.
 */
#include "features/admin/widgets/book_form.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "features/admin/utils/book_form_rules.h"
#include "features/admin/widgets/picker_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    return makeLabel(text, AppTheme::inter(12, QFont::DemiBold), AppColors::ink, parent);
}

// Starts hidden and empty; showRule() fills it and turns it on once a rule fails.
QLabel *ruleLabel(QWidget *parent)
{
    auto *label = makeLabel(QString(), AppTheme::inter(11), AppColors::errorRed, parent);
    label->hide();
    return label;
}

// Placeholders are fill, border and disabled text colour, in that order. The constructor sets the
// result on the form itself, and Qt passes a style sheet down to descendants, so the fields need
// no style of their own.
const QString fieldStyle =
    QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 0 10px; }"
                   "QLineEdit:disabled { color: %3; }");

} // namespace

BookForm::BookForm(bool withCondition, QWidget *parent) : QWidget(parent)
{
    setStyleSheet(fieldStyle.arg(AppColors::css(AppColors::fieldFill), AppColors::css(AppColors::fieldBorder),
                                 AppColors::css(AppColors::disabledGrey)));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(14);

    m_banner = new QWidget(this);
    // The object name limits the style to this widget. With a bare rule the border would also be
    // drawn around the icon and the text inside.
    m_banner->setObjectName(QStringLiteral("errorBanner"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    m_banner->setStyleSheet(
        QStringLiteral("#errorBanner { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(AppColors::css(AppColors::errorFill),
                 AppColors::css(AppColors::withOpacity(AppColors::errorRed, 0.3))));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->addWidget(new IconView(QStringLiteral("error_outline"), 20, AppColors::errorRed, m_banner), 0,
                         Qt::AlignTop);
    m_bannerText = makeLabel(QString(), AppTheme::inter(13), AppColors::errorRed, m_banner,
                             Qt::AlignLeft | Qt::AlignVCenter, true);
    m_bannerText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bannerRow->addWidget(m_bannerText, 1);
    m_banner->hide();
    m_layout->addWidget(m_banner);

    // Category part
    m_categoryPart = new QWidget(this);
    auto *cat = new QVBoxLayout(m_categoryPart);
    cat->setContentsMargins(0, 0, 0, 0);
    cat->setSpacing(6);
    m_categoryProgress = new QProgressBar(m_categoryPart);
    // A range of 0 to 0 makes QProgressBar show a moving busy indicator instead of a percentage.
    m_categoryProgress->setRange(0, 0);
    m_categoryProgress->setTextVisible(false);
    m_categoryProgress->setFixedHeight(4);
    cat->addWidget(m_categoryProgress);
    m_categoryStatus = makeLabel(QString(), AppTheme::inter(12), AppColors::errorRed, m_categoryPart,
                                 Qt::AlignLeft | Qt::AlignVCenter, true);
    m_categoryStatus->hide();
    cat->addWidget(m_categoryStatus);
    // Label, picker, rule text and footer share this box, so one show or hide switches them all
    // while the progress bar and status line stay independent.
    m_pickerBox = new QWidget(m_categoryPart);
    auto *pl = new QVBoxLayout(m_pickerBox);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(6);
    pl->addWidget(fieldLabel(QStringLiteral("Category *"), m_pickerBox));
    m_picker = new PickerBox(m_pickerBox);
    m_picker->setObjectName(QStringLiteral("categoryPicker"));
    m_picker->setPlaceholderText(QStringLiteral("Select category"));
    m_picker->setMinimumHeight(44);
    pl->addWidget(m_picker);
    auto *pickerRule = ruleLabel(m_pickerBox);
    pl->addWidget(pickerRule);
    // The picker isn't made by addField(), so its rule label is registered by hand; showRule()
    // needs the entry.
    m_rules.insert(m_picker, pickerRule);
    m_pickerBox->hide();
    cat->addWidget(m_pickerBox);
    // activated comes from a user's choice, not from setCurrentIndex(), and also when the same
    // item is picked again. m_selected is stored before the signal goes out, so a slot that asks
    // selectedCategory() already gets the new one.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        m_selected = m_picker->itemData(index).toString();
        emit categoryChosen(*m_selected);
    });
    m_layout->addWidget(m_categoryPart);

    title = addField(m_layout, QStringLiteral("Book Title *"), QStringLiteral("e.g. Riyad as-Salihin"), this);
    author = addField(m_layout, QStringLiteral("Author *"), QStringLiteral("e.g. Imam an-Nawawi"), this);

    // Makes two columns side by side, with a and b as their stretch factors. With 3 and 2, 500 px
    // of free width splits into 300 and 200 as long as the minimum sizes allow it.
    auto row = [this](int a, int b) {
        auto *w = new QWidget(this);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(12);
        auto *left = new QVBoxLayout;
        auto *right = new QVBoxLayout;
        l->addLayout(left, a);
        l->addLayout(right, b);
        m_layout->addWidget(w);
        return std::pair{left, right};
    };
    auto [locCol, priceCol] = row(3, 2);
    location =
        addField(locCol, QStringLiteral("Shelf / Location"), QStringLiteral("e.g. Shelf A-1, Stack 4"), this);
    price = addField(priceCol, QStringLiteral("Price (₹) *"), QStringLiteral("0.00"), this);
    price->setValidator(new PriceInputValidator(price));
    // A hint for on-screen keyboards only; it doesn't restrict the text.
    price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto [pubCol, langCol] = row(1, 1);
    publisher = addField(pubCol, QStringLiteral("Publisher"), QStringLiteral("e.g. Darussalam"), this);
    language = addField(langCol, QStringLiteral("Language"), QStringLiteral("e.g. Arabic, English"), this);
    auto [subjectCol, isbnCol] = row(1, 1);
    subject = addField(subjectCol, QStringLiteral("Subject"), QStringLiteral("e.g. Hadith, Fiqh"), this);
    isbn = addField(isbnCol, QStringLiteral("ISBN"), QStringLiteral("e.g. 978-0-123456-47-2"), this);
    // Without this part condition stays null, so users of the form must test it first. It has no
    // entry in m_rules and validate() doesn't look at it.
    if (withCondition) {
        auto *box = new QVBoxLayout;
        box->setSpacing(6);
        box->addWidget(fieldLabel(QStringLiteral("Physical Condition"), this));
        condition = new PickerBox(this);
        condition->setObjectName(QStringLiteral("conditionPicker"));
        condition->setPlaceholderText(QStringLiteral("Select condition"));
        condition->setMinimumHeight(44);
        // The visible text is for the reader, the item data is the code to store: "Good
        // (Standard)" carries GOOD.
        condition->addItem(QStringLiteral("Good (Standard)"), QStringLiteral("GOOD"));
        condition->addItem(QStringLiteral("Fair (Minor Wear)"), QStringLiteral("FAIR"));
        condition->addItem(QStringLiteral("Poor (Needs Repair)"), QStringLiteral("POOR"));
        condition->addItem(QStringLiteral("New (Mint Condition)"), QStringLiteral("NEW"));
        box->addWidget(condition);
        m_layout->addLayout(box);
    }
    imageUrl = addField(m_layout, QStringLiteral("Cover Image URL"), QStringLiteral("https://..."), this);
    // Must come after the category widgets exist, because it shows and hides them.
    setCategoriesLoading();
}

// Adds label, input and hidden rule label to the column in that order and links the last two in
// m_rules. Optional fields get a rule label too, though validate() never fills it.
AppTextField *BookForm::addField(QVBoxLayout *column, const QString &label, const QString &hint,
                                 QWidget *parent)
{
    column->setSpacing(6);
    column->addWidget(fieldLabel(label, parent));
    auto *field = new AppTextField(hint, false, parent);
    field->setMinimumHeight(44);
    column->addWidget(field);
    auto *rule = ruleLabel(parent);
    column->addWidget(rule);
    m_rules.insert(field, rule);
    return field;
}

// Index 0 is the banner, so 1 is the place right below it. A later note lands above an earlier
// one.
void BookForm::addNote(QWidget *note)
{
    note->setParent(this);
    m_layout->insertWidget(1, note);
}

// Being inside m_pickerBox, the footer disappears with the picker during loading and after a
// failure.
void BookForm::setCategoryFooter(QWidget *footer)
{
    m_footer = footer;
    footer->setParent(m_pickerBox);
    m_pickerBox->layout()->addWidget(footer);
}

// Drops the list but keeps m_selected, so setCategories() can restore the choice after a reload.
void BookForm::setCategoriesLoading()
{
    m_categories.reset();
    m_categoryProgress->show();
    m_categoryStatus->hide();
    m_pickerBox->hide();
}

void BookForm::setCategoriesFailed(const QString &error)
{
    m_categories.reset();
    m_categoryProgress->hide();
    m_categoryStatus->setText(QStringLiteral("Failed to load categories: ") + error);
    m_categoryStatus->show();
    m_pickerBox->hide();
}

// Refills the picker and selects m_selected again by id. With ids a, b, c and m_selected b the
// index becomes 1; an unknown id or no selection gives -1. An empty list still shows the picker,
// and validate() then asks for a category.
void BookForm::setCategories(const QList<Category> &categories)
{
    m_categories = categories;
    // Keeps the picker's handler from treating the refill as a choice by the user.
    m_updating = true;
    m_picker->clear();
    for (const Category &c : categories)
        m_picker->addItem(c.name + QStringLiteral(" (") + c.code + QLatin1Char(')'), c.id);
    m_picker->setCurrentIndex(m_selected ? m_picker->findData(*m_selected) : -1);
    m_updating = false;
    m_categoryProgress->hide();
    m_categoryStatus->hide();
    m_pickerBox->show();
}

// Returns a reference, so an empty static list stands in until categories are loaded. Otherwise it
// refers to m_categories and shouldn't be kept across the next load.
const QList<Category> &BookForm::categories() const
{
    static const QList<Category> none;
    return m_categories ? *m_categories : none;
}

// Doesn't emit categoryChosen. Before the list is loaded only m_selected matters; setCategories()
// applies it later.
void BookForm::setSelectedCategory(const std::optional<QString> &id)
{
    m_selected = id;
    m_updating = true;
    m_picker->setCurrentIndex(id ? m_picker->findData(*id) : -1);
    m_updating = false;
}

// Empty when nothing is selected, and also when the id isn't in the loaded list, even though
// selectedCategoryId() still returns it.
std::optional<Category> BookForm::selectedCategory() const
{
    if (!m_selected)
        return std::nullopt;
    for (const Category &c : categories())
        if (c.id == *m_selected)
            return c;
    return std::nullopt;
}

// The field must have an entry in m_rules, since the label is used without a null test.
void BookForm::showRule(QWidget *field, const std::optional<QString> &text)
{
    QLabel *rule = m_rules.value(field);
    rule->setText(text.value_or(QString()));
    rule->setVisible(text.has_value());
}

bool BookForm::validate()
{
    // All rules are evaluated before any result is used, so every failing field is marked at once
    // and a corrected field loses its old text.
    const std::optional<QString> rules[] = {
        BookFormRules::requiredError(title->text(), QStringLiteral("Title is required")),
        BookFormRules::requiredError(author->text(), QStringLiteral("Author is required")),
        BookFormRules::priceError(price->text()),
    };
    showRule(title, rules[0]);
    showRule(author, rules[1]);
    showRule(price, rules[2]);
    // The picker's rule applies only where the picker shows.
    std::optional<QString> pickerRule;
    // Tests the picker's index rather than m_selected, so an id missing from the list counts as
    // not chosen.
    if (m_categories && m_picker->currentIndex() < 0)
        pickerRule = QStringLiteral("Please select a category");
    showRule(m_picker, pickerRule);
    return !rules[0] && !rules[1] && !rules[2] && !pickerRule;
}

QString BookForm::ruleText(const QWidget *field) const
{
    const QLabel *rule = m_rules.value(field);
    // isHidden() looks at the label's own flag, so the answer is right even while the form isn't
    // on screen. A field without an entry gives an empty text.
    return rule && !rule->isHidden() ? rule->text() : QString();
}

// An empty string still shows the banner; only nullopt hides it.
void BookForm::setBanner(const std::optional<QString> &text)
{
    m_bannerText->setText(text.value_or(QString()));
    m_banner->setVisible(text.has_value());
}

std::optional<QString> BookForm::banner() const
{
    if (m_banner->isHidden())
        return std::nullopt;
    return m_bannerText->text();
}
