#pragma once

#include "features/admin/models/charge_models.h"
#include "features/admin/models/clearance_models.h"

#include <QCoroTask>
#include <QList>
#include <chrono>
#include <memory>
#include <optional>

class AppCacheService;
class ClearanceRepository;
namespace pagora::backend {
class SupabaseClient;
}

// The member's charges and clearance check.
class MemberProfileRepository {
public:
    virtual ~MemberProfileRepository() = default;
    // Newest first. Raises "Failed to load charges: " + cause when the read fails and no earlier
    // list is held for the member (a failure is never cached).
    virtual QCoro::Task<QList<ChargeItem>> fetchMemberCharges(QString memberId,
                                                              bool forceRefresh = false) = 0;
    // None when the check failed (or the profile row is missing).
    virtual QCoro::Task<std::optional<ClearanceEligibility>> fetchMemberClearance(QString memberId) = 0;
};

class SupabaseMemberProfileRepository : public MemberProfileRepository {
public:
    static constexpr std::chrono::seconds chargesLifetime{300};
    static inline const QString chargeColumns = QStringLiteral(
        "id,user_id,accession_number,recorded_by_admin_id,amount,reason,admin_notes,date,status,"
        "profiles!charges_user_id_fkey(id,library_id,full_name,role,department,batch_year),"
        "recorder:profiles!charges_recorded_by_admin_id_fkey(id,full_name),"
        "book_copies!charges_accession_number_fkey(accession_number,book_titles(title))");
    static QString chargesKey(const QString &memberId)
    {
        return QStringLiteral("user_") + memberId + QStringLiteral("_charges");
    }

    SupabaseMemberProfileRepository(pagora::backend::SupabaseClient *client,
                                    std::shared_ptr<ClearanceRepository> clearance, AppCacheService *cache);

    QCoro::Task<QList<ChargeItem>> fetchMemberCharges(QString memberId, bool forceRefresh) override;
    QCoro::Task<std::optional<ClearanceEligibility>> fetchMemberClearance(QString memberId) override;

private:
    pagora::backend::SupabaseClient *m_client;
    std::shared_ptr<ClearanceRepository> m_clearance;
    AppCacheService *m_cache;
};
