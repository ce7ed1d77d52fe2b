#pragma once

#include "core/theme/app_theme.h"

// Member portal: status texts, fills and borders not named in app_theme.h (kept apart so the
// portal's colours do not rebuild every file that includes the theme).
namespace AppColors {
inline const QColor memberAmberText{0xFF92400Eu};
inline const QColor memberRedText{0xFF991B1Bu};
inline const QColor memberGreyFill{0xFFF3F4F6u};
inline const QColor memberGreyBorder{0xFFE5E7EBu};
inline const QColor memberRedBorder{0xFFFCA5A5u};
inline const QColor memberGreenBorder{0xFF86EFACu};
inline const QColor memberReadyText{0xFF166534u};
inline const QColor memberReadyFill{0xFFDCFCE7u};
inline const QColor memberAmberBorder{0xFFFCD34Du};
inline const QColor memberDeepRedText{0xFF7F1D1Du};
inline const QColor memberCardBackground{0xFFF7F8F7u};
inline const QColor memberInfoBlue{0xFF2563EBu};
} // namespace AppColors
