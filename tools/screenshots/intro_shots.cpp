// The introduction pages and the about screen.
#include "features/about/about_vesko_screen.h"
#include "features/onboarding/onboarding_screen.h"
#include "shots.h"

namespace {

const shots::ShotGroup group([](shots::Shots &m) {
    // The names count from one while i counts from zero, so onboarding_1 belongs to i = 0.
    for (int i = 0; i < 3; ++i) {
        m[QStringLiteral("onboarding_%1").arg(i + 1)] = {{1280, 720}, {}, [i](pagora::state::Container &) {
                                                             auto *o = new OnboardingScreen;
                                                             // A new screen starts on its first page and is
                                                             // stepped forward i times: onboarding_3 calls
                                                             // goToNextPage twice.
                                                             for (int k = 0; k < i; ++k)
                                                                 o->goToNextPage();
                                                             return o;
                                                         }};
    }
    m["about"] = {{1280, 900}, {}, [](pagora::state::Container &) { return new AboutVeskoScreen; }};
});

} // namespace
