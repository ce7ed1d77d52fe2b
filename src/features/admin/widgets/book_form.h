#pragma once

#include "features/admin/models/book_models.h"

#include <QWidget>

#include <optional>

class AppTextField;
class QComboBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The fields of the catalogue's edit and register forms, each with its label above and its rule
// text below (shown by validate() until the next one), the category part and the error banner.
class BookForm : public QWidget {
    Q_OBJECT
public:
    explicit BookForm(bool withCondition, QWidget *parent = nullptr);

    AppTextField *title, *author, *location, *price, *publisher, *language, *subject, *isbn, *imageUrl;
    QComboBox *condition = nullptr; // the edit form's condition picker

    // A note placed under the banner.
    void addNote(QWidget *note);
    // Shown under the category picker while the categories are loaded.
    void setCategoryFooter(QWidget *footer);

    void setCategoriesLoading();
    void setCategoriesFailed(const QString &error);
    void setCategories(const QList<Category> &categories);
    bool categoriesLoaded() const { return m_categories.has_value(); }
    const QList<Category> &categories() const;
    std::optional<QString> selectedCategoryId() const { return m_selected; }
    // Also when the id is not in the list (the picker then shows its hint).
    void setSelectedCategory(const std::optional<QString> &id);
    std::optional<Category> selectedCategory() const;
    QComboBox *categoryPicker() const { return m_picker; }
    QLabel *categoryStatus() const { return m_categoryStatus; }

    // Runs every rule; false when any failed.
    bool validate();
    // The rule text under a field ("" when none); `field` is a field above or the category picker.
    QString ruleText(const QWidget *field) const;

    void setBanner(const std::optional<QString> &text);
    std::optional<QString> banner() const;
    QWidget *bannerWidget() const { return m_banner; }

signals:
    // A category picked by the user.
    void categoryChosen(const QString &id);

private:
    AppTextField *addField(QVBoxLayout *column, const QString &label, const QString &hint, QWidget *parent);
    void showRule(QWidget *field, const std::optional<QString> &text);

    QVBoxLayout *m_layout;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QWidget *m_categoryPart;
    QProgressBar *m_categoryProgress;
    QLabel *m_categoryStatus;
    QWidget *m_pickerBox;
    QComboBox *m_picker;
    QWidget *m_footer = nullptr;
    std::optional<QList<Category>> m_categories;
    std::optional<QString> m_selected;
    QHash<const QWidget *, QLabel *> m_rules;
    bool m_updating = false;
};
