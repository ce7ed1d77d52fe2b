#include "core/config/app_assets.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widget tests need a QApplication before the first widget.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppTheme::loadFonts(AppAssets::path());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
