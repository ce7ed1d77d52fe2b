#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/models/book_models.h"
#include "features/admin/repositories/books_repository.h"

#include <QJsonObject>

#include <optional>

class AppButton;
class CopyStatusBadge;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace BookDetailsText {
// dd/MM/yyyy of a stored date: an instant in local time, a bare date as stored; "N/A" for none,
// text that is no date unchanged.
QString formatDate(const QJsonValue &value);
// "Name (LIBID)", "Name", or "Library Member".
QString borrowerName(const QJsonObject &row);
} // namespace BookDetailsText

// One copy with its circulation state; its chips set Available, Damaged or Lost at once.
// Passive: statusChosen and editRequested go out; the outcome comes back through
// statusChangeFinished/statusChangeFailed and setCurrentBook.
class BookDetailsDialog : public DialogFrame {
    Q_OBJECT
public:
    BookDetailsDialog(QWidget *anchor, const BookCatalogueEntry &entry);

    void setCirculationLoading();
    void setCirculation(const BookCirculationDetails &details);
    void setCirculationFailed();

    void statusChangeFinished(const BookActionResult &result);
    // An error raised by the status call: its full text form.
    void statusChangeFailed(const QString &errorText);
    // After an edit.
    void setCurrentBook(const BookCatalogueEntry &entry);

    BookCatalogueEntry currentBook() const { return m_book; }
    bool isChanging() const { return m_changing; }
    std::optional<QString> errorText() const;
    // The pressable chip of a status (hidden while it is the current one).
    AppButton *chip(CopyStatus status) const;
    // Not the current status, and no change running.
    bool chipPressable(CopyStatus status) const;
    AppButton *editButton() const { return m_edit; }
    QWidget *circulationSection() const { return m_circulation; }
    // The texts of the circulation box and history lines, for tests.
    QStringList circulationTexts() const;
    // Presses a chip: nothing when it is the current status or while a change runs.
    void chooseStatus(CopyStatus status);

signals:
    void statusChosen(const QString &accessionNumber, CopyStatus status);
    void editRequested(const BookCatalogueEntry &entry);

private:
    void rebuildBook();
    void applyChanging();

    BookCatalogueEntry m_book;
    std::optional<CopyStatus> m_pending;
    bool m_changing = false;
    QLabel *m_title;
    QLabel *m_author;
    AppButton *m_edit;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QLabel *m_code;
    QLabel *m_location;
    QLabel *m_condition;
    CopyStatusBadge *m_badge;
    struct Chip {
        CopyStatus status;
        AppButton *choice;  // outlined, pressable
        AppButton *current; // filled, shown instead while it is the copy's status
    };
    QList<Chip> m_chips;
    QWidget *m_circulation;
    QVBoxLayout *m_circulationLayout;
    QWidget *m_biblio;
    QVBoxLayout *m_biblioLayout;
};
