#pragma once

#include "core/widgets/confirm_overlay.h"
#include "core/widgets/dialog_frame.h"
#include "features/admin/models/book_models.h"
#include "features/admin/repositories/books_repository.h"

#include <QPointer>

#include <optional>

class AppButton;
class BookForm;
class QLabel;

// Edits one copy and its title. Leaving with unsaved changes (close button, Cancel, an outside
// click, Escape) asks "Discard Unsaved Changes?" first; while a save runs those close at once.
// Passive: saveRequested hands the edit over, saveSucceeded/saveFailed report back.
class EditBookDialog : public DialogFrame {
    Q_OBJECT
public:
    EditBookDialog(QWidget *anchor, const BookCatalogueEntry &entry);

    void setCategoriesLoading();
    void setCategoriesFailed(const QString &error);
    void setCategories(const QList<Category> &categories);

    // Closes with the updated entry.
    void saveSucceeded(const BookCatalogueEntry &entry);
    // `error` is the error's full text form.
    void saveFailed(const QString &error);

    bool hasUnsavedChanges() const;
    BookCatalogueEntry entry() const { return m_entry; }
    BookForm *form() const { return m_form; }
    AppButton *saveButton() const { return m_save; }
    AppButton *cancelButton() const { return m_cancel; }
    QWidget *closeButton() const { return m_close; }
    ConfirmOverlay *discardConfirmation() const { return m_confirm; }
    // The edit as it would be sent now.
    BookEdit currentEdit() const;
    // Runs the submit steps (the "Save Changes" press).
    void submit();

signals:
    void saveRequested(const BookEdit &edit);
    // Once closed: the updated entry, or none when left.
    void closedWith(const std::optional<BookCatalogueEntry> &entry);

protected:
    void applyBusy(bool busy) override;

private:
    bool guard(CloseRequest why);

    BookCatalogueEntry m_entry;
    std::optional<BookCatalogueEntry> m_result;
    BookForm *m_form;
    AppButton *m_save;
    AppButton *m_cancel;
    QWidget *m_close;
    QPointer<ConfirmOverlay> m_confirm;
    struct Initial {
        QString title, author, publisher, price, location, language, subject, isbn, imageUrl, categoryId,
            condition;
    } m_init;
};
