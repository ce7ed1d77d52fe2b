/*
 * Declares a dialog that picks a member, collects a reason, an amount, notes and an optional
 * accession number, and hands them over as one Request. The lookup and the recording are
 * coroutines supplied by the caller, so the dialog itself depends on neither a database nor a
 * network. The chosen member and the found profiles are kept apart from the widgets. The remaining
 * getters expose widgets and state, so a caller can drive the dialog and read back its errors.
 */
#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/auth/models/profile.h"

#include <QCoroTask>
#include <functional>

// Forward declarations are enough for the pointers below; code that uses the widgets returned by
// the getters must include their headers itself.
class AppButton;
class ErrorBanner;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// Records a manual charge against a member found by name or Library ID.
// Not closed by an outside click; nothing closes it while the charge is being recorded.
class AddChargeDialog : public DialogFrame {
    Q_OBJECT
public:
    struct Request {
        QString userId;
        double amount = 0;
        QString reason;
        QString notes;
        // Empty optional means that no book is tied to the charge, which stays distinct from an
        // empty string.
        std::optional<QString> accessionNumber;
    };
    using SearchAction = std::function<QCoro::Task<QList<Profile>>(QString text)>;
    using RecordAction = std::function<QCoro::Task<QString>(Request request)>;

    static inline const QString otherReason = QStringLiteral("Other Institutional Charge");
    static const QStringList reasonPresets;

    // `onRecorded` runs after a charge was recorded, also when the dialog has closed meanwhile.
    AddChargeDialog(QWidget *anchor, SearchAction search, RecordAction record,
                    std::function<void()> onRecorded = {});

    void submit();
    void selectMember(const Profile &member);
    void clearSelectedMember();
    QString effectiveReason() const;

    QLineEdit *searchField() const { return m_search; }
    QListWidget *resultsList() const { return m_results; }
    QComboBox *reasonPicker() const { return m_reason; }
    QLineEdit *customReasonField() const { return m_customReason; }
    QLineEdit *amountField() const { return m_amount; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QLineEdit *accessionField() const { return m_accession; }
    std::optional<Profile> selectedMember() const { return m_member; }
    // Returns a copy, so a list taken earlier does not change when m_found is replaced.
    QList<Profile> searchResults() const { return m_found; }
    std::optional<QString> errorMessage() const;
    // The messages the field checks show, in field order; empty when all passed.
    QStringList fieldErrors() const;
    bool isSubmitting() const { return m_submitting; }

private:
    void searchMembers(const QString &text);
    // The arguments are taken by value because a coroutine keeps them in its own frame; a
    // reference could dangle once the caller has returned.
    QCoro::Task<void> runSearch(QString text, quint64 generation, SearchAction search);
    // Holding its own copies of `record` and `onRecorded` lets the coroutine finish and call back
    // even after the dialog is gone.
    QCoro::Task<void> runRecord(Request request, QString memberName, RecordAction record,
                                std::function<void()> onRecorded);
    bool validateFields();
    void setSubmitting(bool submitting);
    void showResults();

    SearchAction m_searchAction;
    RecordAction m_recordAction;
    std::function<void()> m_onRecorded;
    std::optional<Profile> m_member;
    QList<Profile> m_found;
    quint64 m_searchGeneration = 0;
    bool m_submitting = false;
    bool m_settingSearch = false;

    // These pointers have no initialisers, so the constructor must set them before a getter or
    // check reads one.
    QWidget *m_searchBox;
    QLineEdit *m_search;
    QWidget *m_searchSpinner;
    QListWidget *m_results;
    QWidget *m_memberCard;
    QLabel *m_memberName;
    QLabel *m_memberLine;
    QComboBox *m_reason;
    QWidget *m_customBox;
    QLineEdit *m_customReason;
    QLabel *m_customError;
    QLineEdit *m_amount;
    QLabel *m_amountError;
    QPlainTextEdit *m_notes;
    QLabel *m_notesError;
    QLineEdit *m_accession;
    ErrorBanner *m_banner;
    AppButton *m_close;
    AppButton *m_cancel;
    AppButton *m_record;
};
