#pragma once

#include "features/member/widgets/member_page_stack.h"

// The pages of "/student" and "/faculty": the same portal, named by route.
class StudentDashboardScreen : public MemberPageStack {
    Q_OBJECT
public:
    using MemberPageStack::MemberPageStack;
};

class FacultyDashboardScreen : public MemberPageStack {
    Q_OBJECT
public:
    using MemberPageStack::MemberPageStack;
};
