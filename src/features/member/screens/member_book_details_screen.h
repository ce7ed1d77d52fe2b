#pragma once

#include "features/admin/models/book_models.h"
#include "features/admin/models/circulation_models.h"

#include <QList>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class AppButton;
class QLabel;
class QVBoxLayout;

// The title's copies as the details page knows them.
struct DetailsCopies {
    enum class Phase { loading, failed, loaded } phase = Phase::loading;
    QList<BookCopy> copies;
};

// What the details page shows of a title or of one copy of it.
struct MemberBookDetailsView {
    std::optional<BookTitle> book;
    std::optional<BookCatalogueEntry> entry;

    QString title() const;
    QString author() const;
    QString titleId() const;
    std::optional<QString> imageUrl() const;
    std::optional<QString> publisher() const;
    std::optional<QString> subject() const;
    std::optional<QString> language() const;
    std::optional<QString> isbn() const;
    std::optional<QString> categoryName() const;
    std::optional<QString> categoryCode() const;
    std::optional<QString> categoryId() const;
    // The copy's own book code, when it has a real one.
    std::optional<QString> ownCode() const;
    // Counted from the loaded copies; before that from what the opener knew.
    int totalCopies(const DetailsCopies &copies) const;
    int availableCopies(const DetailsCopies &copies) const;
    // "Book Code: " chip text, or none for no chip.
    std::optional<QString> codeChip(const DetailsCopies &copies) const;
    // The "Book Code" row's value.
    QString codeRow(const DetailsCopies &copies) const;
};

// The member's page for one title: cover, codes, availability, details, the member's own
// reservation and the one action that fits. Passive: the wiring answers its signals.
class MemberBookDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberBookDetailsScreen(MemberBookDetailsView view, QWidget *parent = nullptr);

    const MemberBookDetailsView &view() const { return m_view; }
    void setCopies(DetailsCopies copies);
    // The look-up of the member's open reservation ended.
    void setReservation(std::optional<Reservation> reservation);
    void setProcessing(bool processing);
    bool isCheckingReservation() const { return m_checking; }
    const std::optional<Reservation> &reservation() const { return m_reservation; }
    // Asks "Cancel Reservation" first; emits cancelConfirmed on yes.
    void askCancel();

    QString pillText() const;
    QString bannerHeadline() const; // empty without a reservation
    QString actionText() const;     // empty while checking

signals:
    void backRequested();
    void reserveRequested();
    void cancelConfirmed();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();

    MemberBookDetailsView m_view;
    DetailsCopies m_copies;
    bool m_checking = true;
    bool m_processing = false;
    std::optional<Reservation> m_reservation;
    QVariantAnimation m_background;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_actionBar = nullptr;
};
