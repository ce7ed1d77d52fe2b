/*
 * Publishes whether onboarding is done, starting at false and replaced by the stored value once
 * the event loop runs.
 */
#include "features/onboarding/onboarding_provider.h"

#include "core/config/app_preferences.h"

#include <QTimer>

const pagora::state::NotifierProvider<OnboardingCompletedNotifier> onboardingCompletedProvider;

bool OnboardingCompletedNotifier::build()
{
    // Deferred so that build() has returned its initial value before the load may change it.
    QTimer::singleShot(0, this, [this] { loadFromPrefs(); });
    return false;
}

void OnboardingCompletedNotifier::loadFromPrefs()
{
    const auto prefs = AppPreferences::open();
    // Unreadable settings leave the state as it is.
    if (prefs->status() != QSettings::NoError)
        return;
    const QVariant v = prefs->value(prefKey);
    // Stored as a truth value; INI files hand it back as text.
    const bool stored =
        v.isValid() && (v.typeId() == QMetaType::Bool ? v.toBool() : v.toString() == QLatin1String("true"));
    if (!hasState() || state() != stored)
        setState(stored);
}

void OnboardingCompletedNotifier::completeOnboarding()
{
    // Listeners learn of it before the value is written to disk.
    setState(true);
    const auto prefs = AppPreferences::open();
    prefs->setValue(prefKey, true);
    prefs->sync();
}
