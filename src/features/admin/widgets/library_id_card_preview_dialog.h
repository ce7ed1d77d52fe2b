#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/services/file_saver_service.h"
#include "features/admin/widgets/library_id_card_view.h"
#include "features/auth/models/profile.h"

#include <QCoroTask>
#include <QEasingCurve>
#include <functional>

class AppButton;
class QAbstractButton;
class QVariantAnimation;

// One member's card front and back with a 3-D flip between them, and its PDF download.
class LibraryIdCardPreviewDialog : public DialogFrame {
    Q_OBJECT
public:
    // Builds and saves the card; raises when the build fails.
    using Downloader = std::function<QCoro::Task<FileSaveResult>(Profile)>;
    static constexpr int flipDurationMs = 900;

    LibraryIdCardPreviewDialog(QWidget *anchor, Profile profile, Downloader downloader,
                               const QDateTime &now = QDateTime::currentDateTime());
    ~LibraryIdCardPreviewDialog() override;

    // The M3 emphasized easing.
    static QEasingCurve emphasizedCurve();
    // The face texts the profile gives, by the card document's rules.
    static LibraryIdCardFaceData faceData(const Profile &profile, const QDateTime &now);

    void flipCard();
    void onSegmentChanged(int side);
    void handleDownload();

    int selectedSide() const { return m_selectedSide; }
    bool isGenerating() const { return m_generating; }
    // The controller's value (0 front .. 1 back) and the eased value the card shows.
    double controllerValue() const { return m_controller; }
    double flipValue() const;
    QVariantAnimation *flipController() const { return m_animation; }
    LibraryIdCardView *cardView() const { return m_card; }
    AppButton *downloadButton() const { return m_download; }
    QAbstractButton *segment(int side) const { return m_segments[side]; }

private:
    void setController(double value);
    void runTo(double target);
    void setGenerating(bool generating);
    void showSide();
    QCoro::Task<void> download(Downloader downloader, Profile profile);

    Profile m_profile;
    Downloader m_downloader;
    int m_selectedSide = 0;
    bool m_generating = false;
    double m_controller = 0;
    QEasingCurve m_curve;
    QVariantAnimation *m_animation;
    LibraryIdCardView *m_card;
    QAbstractButton *m_segments[2];
    AppButton *m_download;
};
