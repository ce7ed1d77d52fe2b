#pragma once

#include "features/admin/models/clearance_models.h"

#include <QCoroTask>
#include <QList>
#include <exception>

namespace pagora::backend {
class SupabaseClient;
}

class ClearanceRepository {
public:
    virtual ~ClearanceRepository() = default;
    // The member whose Library ID the text is (trimmed, any case); none on any failure.
    virtual QCoro::Task<std::optional<ClearanceEligibility>> checkEligibilityByLibraryId(QString text) = 0;
    // The member of that profiles id; none on any failure.
    virtual QCoro::Task<std::optional<ClearanceEligibility>> checkEligibilityByUserId(QString userId) = 0;
    // Newest start first, at most 100 of the status (none or notInitiated: all); empty on any failure.
    virtual QCoro::Task<QList<ClearanceRecord>>
    fetchClearanceRecords(QString search, std::optional<ClearanceStatus> status) = 0;
    // Raise pagora::Exception with the mapped staff message.
    virtual QCoro::Task<void> approveClearance(QString userId) = 0;
    virtual QCoro::Task<void> rejectClearance(QString userId, QString reason) = 0;
};

class SupabaseClearanceRepository : public ClearanceRepository {
public:
    static inline const QString clearanceColumns =
        QStringLiteral("id,user_id,status,started_at,completed_at,approved_by_admin_id,notes,"
                       "profiles!clearances_user_id_fkey(id,library_id,full_name,role,department,batch_year),"
                       "approver:profiles!clearances_approved_by_admin_id_fkey(id,full_name)");
    static inline const QString activeLoanColumns = QStringLiteral(
        "id,accession_number,user_id,issued_by_admin_id,issue_date,due_date,return_date,returned_to_admin_id,"
        "status,book_copies(accession_number,title_id,status,book_titles(id,title,author,price))");
    static inline const QString unpaidChargeColumns = QStringLiteral(
        "id,user_id,accession_number,recorded_by_admin_id,amount,reason,admin_notes,date,status,"
        "book_copies!charges_accession_number_fkey(accession_number,book_titles(title))");

    explicit SupabaseClearanceRepository(pagora::backend::SupabaseClient *client);

    QCoro::Task<std::optional<ClearanceEligibility>> checkEligibilityByLibraryId(QString text) override;
    QCoro::Task<std::optional<ClearanceEligibility>> checkEligibilityByUserId(QString userId) override;
    QCoro::Task<QList<ClearanceRecord>> fetchClearanceRecords(QString search,
                                                              std::optional<ClearanceStatus> status) override;
    QCoro::Task<void> approveClearance(QString userId) override;
    QCoro::Task<void> rejectClearance(QString userId, QString reason) override;

    // Three reads, one after the other; raises what they raise.
    QCoro::Task<ClearanceEligibility> buildEligibilityForProfile(Profile profile);
    // The staff message for a refused decision.
    static QString sanitizeClearanceError(const std::exception &error);
    static QString sanitizeClearanceError(const QString &text);
    // The search step of fetchClearanceRecords, on rows already read.
    static QList<ClearanceRecord> applySearch(const QList<ClearanceRecord> &records, const QString &search);

private:
    QCoro::Task<std::optional<ClearanceEligibility>> eligibilityWhere(QString column, QString op,
                                                                      QString value);
    QCoro::Task<void> decide(QString procedure, QJsonObject params);

    pagora::backend::SupabaseClient *m_client;
};
