// ViewProgress: the view's progress pair around one long call, ended on every path.
#pragma once

#include "TargetAccess/IView.h"

namespace Orlevant::TargetAccess {

class ViewProgress {
public:
    ViewProgress(IView& view, const CString& text, bool flag) : view_(view) { view_.BeginProgress(text, flag); }
    ~ViewProgress() { view_.EndProgress(); }
    ViewProgress(const ViewProgress&) = delete;
    ViewProgress& operator=(const ViewProgress&) = delete;

private:
    IView& view_;
};

}  // namespace Orlevant::TargetAccess
