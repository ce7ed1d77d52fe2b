#pragma once

#include "core/widgets/bottom_sheet.h"
#include "features/auth/models/profile.h"

// The member pass on a sheet: QR of the Library ID, name, role, Library ID and department.
class MemberDigitalIdCardModal : public BottomSheet {
    Q_OBJECT
public:
    MemberDigitalIdCardModal(QWidget *anchor, const Profile &profile);

    // Opens the sheet over `anchor`'s window; it deletes itself once closed.
    static MemberDigitalIdCardModal *show(QWidget *anchor, const Profile &profile);

    // {"lib_id":"<as stored>"} without white space.
    static QByteArray qrPayload(const Profile &profile);
    QString roleBadge() const;
    QString idLine() const;
    QString nameLine() const;
    QString departmentLine() const; // empty: not shown
    bool showsQr() const { return !m_qr.isNull(); }
    // The QR box's image (180 px square), null when the placeholder shows.
    QImage qrImage() const { return m_qr; }

private:
    Profile m_profile;
    QImage m_qr;
};
