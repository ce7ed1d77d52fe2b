#pragma once

#include <QString>

// Rupees as the member screens show them: "₹" with two decimals and Indian grouping (₹1,23,456.50).
QString formatMemberRupees(double amount);
