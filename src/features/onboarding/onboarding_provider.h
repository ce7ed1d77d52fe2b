#pragma once

#include <state/state.h>

// Whether the introduction was completed on this workstation; false until loaded.
class OnboardingCompletedNotifier : public pagora::state::Notifier<bool> {
public:
    static inline const QString prefKey = QStringLiteral("has_completed_onboarding_v1");

    bool build() override;
    // True at once, then stored; a write failure keeps it for this run only.
    void completeOnboarding();
    void loadFromPrefs();
};

extern const pagora::state::NotifierProvider<OnboardingCompletedNotifier> onboardingCompletedProvider;
