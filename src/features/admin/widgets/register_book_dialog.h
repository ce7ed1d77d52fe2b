#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/models/book_models.h"
#include "features/admin/repositories/books_repository.h"

#include <optional>

class AppButton;
class BookForm;
class QLabel;
class QStackedWidget;

// Registers one copy: the form, then the success view with the allocated book code. Passive:
// previewRequested/registerRequested go out, setPreview and registration{Succeeded,Failed} come back.
class RegisterBookDialog : public DialogFrame {
    Q_OBJECT
public:
    explicit RegisterBookDialog(QWidget *anchor);

    void setCategoriesLoading();
    void setCategoriesFailed(const QString &error);
    // Selects the first category when none is selected yet, without asking for its preview.
    void setCategories(const QList<Category> &categories);
    // A preview for a category no longer selected is dropped.
    void setPreview(const QString &categoryId, const std::optional<QString> &code);

    void registrationSucceeded(const BookCatalogueEntry &entry);
    // `error` is the error's full text form.
    void registrationFailed(const QString &error);

    // The code card's text: "Assigned on submission: GEN-08", or the hint without a category.
    QString codeCardText() const;
    QString shownCode() const; // "" without a category
    bool showsSuccess() const;
    BookForm *form() const { return m_form; }
    AppButton *registerButton() const { return m_submit; }
    AppButton *doneButton() const { return m_done; }
    AppButton *anotherButton() const { return m_another; }
    std::optional<BookCatalogueEntry> registered() const { return m_registered; }
    void submit();
    void registerAnother();

signals:
    void previewRequested(const QString &categoryId);
    void registerRequested(const BookRegistration &registration);
    // "Register Another Book": the categories should be read again.
    void anotherRequested();
    // Once closed: the registered entry after "Done", else none.
    void closedWith(const std::optional<BookCatalogueEntry> &entry);

protected:
    void applyBusy(bool busy) override;

private:
    QWidget *buildForm();
    QWidget *buildSuccess();
    void updateCodeCard();
    void showSuccess(const BookCatalogueEntry &entry);

    BookForm *m_form;
    QStackedWidget *m_views;
    QWidget *m_close;
    AppButton *m_cancel;
    AppButton *m_submit;
    QLabel *m_codeText;
    QLabel *m_codePill;
    QLabel *m_successCode;
    QLabel *m_successTitle;
    QLabel *m_successLocation;
    AppButton *m_done;
    AppButton *m_another;
    std::optional<QString> m_previewCategory;
    std::optional<QString> m_preview;
    std::optional<BookCatalogueEntry> m_registered;
    std::optional<BookCatalogueEntry> m_result;
};
