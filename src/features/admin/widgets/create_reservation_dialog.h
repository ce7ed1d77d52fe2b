/*
 * Declares the reservation dialog as a set of steps that its widgets trigger and that code can
 * call directly as well. The choices, result lists and request numbers are the state behind the
 * form; the private coroutines change it after the repository answers. Read accessors expose
 * results, error and submit state.
 */
#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/repositories/circulation_repository.h"

#include <QCoroTask>
#include <functional>
#include <memory>

class AppButton;
class ErrorBanner;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

// Puts a borrower into a title's queue. No outside-click close; nothing closes it while placing.
class CreateReservationDialog : public DialogFrame {
    Q_OBJECT
public:
    // `onPlaced` invalidates what a reservation changes; it runs only while the dialog is open.
    CreateReservationDialog(QWidget *anchor, std::shared_ptr<CirculationRepository> repository,
                            std::function<void()> onPlaced);

    // Opens the dialog; true once a reservation was placed, false when closed without one.
    static QCoro::Task<bool> show(QWidget *anchor, std::shared_ptr<CirculationRepository> repository,
                                  std::function<void()> onPlaced);

    void searchTitle(const QString &text);
    void searchBorrower(const QString &text);
    void chooseTitle(const BookTitle &title);
    void chooseBorrower(const Profile &borrower);
    void clearTitle();
    void clearBorrower();
    void submit();

    bool canSubmit() const;
    bool isSubmitting() const { return m_submitting; }
    QList<BookTitle> titleResults() const { return m_titles; }
    QList<Profile> borrowerResults() const { return m_borrowers; }
    std::optional<QString> errorMessage() const;
    QLineEdit *titleField() const { return m_titleField; }
    QLineEdit *borrowerField() const { return m_borrowerField; }
    AppButton *placeButton() const { return m_place; }

signals:
    // Emitted when the overlay finishes; show awaits it for its return value.
    void closedWith(bool placed);

private:
    // `request` is the counter's value when the search began; results count only while it still
    // equals the member.
    QCoro::Task<void> runTitleSearch(QString text, int request);
    QCoro::Task<void> runBorrowerSearch(QString text, int request);
    QCoro::Task<void> runSubmit(BookTitle title, Profile borrower);
    void refresh();

    std::shared_ptr<CirculationRepository> m_repository;
    std::function<void()> m_onPlaced;
    ErrorBanner *m_banner;
    QLineEdit *m_titleField;
    QListWidget *m_titleList;
    QWidget *m_titleCard;
    QLineEdit *m_borrowerField;
    QListWidget *m_borrowerList;
    QWidget *m_borrowerCard;
    QVBoxLayout *m_titleCardLayout;
    QVBoxLayout *m_borrowerCardLayout;
    AppButton *m_close;
    AppButton *m_cancel;
    AppButton *m_place;
    QList<BookTitle> m_titles;
    QList<Profile> m_borrowers;
    // Empty until a result is chosen; both must be set before submit goes ahead.
    std::optional<BookTitle> m_title;
    std::optional<Profile> m_borrower;
    // Raised by each text change and each choice, so a late answer can be told from the newest
    // one.
    int m_titleRequest = 0;
    int m_borrowerRequest = 0;
    bool m_submitting = false;
    bool m_placed = false;
};
