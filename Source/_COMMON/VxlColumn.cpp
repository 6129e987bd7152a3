// structVxlColumn and structVxlColumnList: the columns of one repository object.
#include "_COMMON/VxlColumn.h"

CString structVxlColumn::CaseTextOf(const CString& caseFlag) {
    if (caseFlag == "C") {
        return "CASESPECIFIC";
    }
    if (caseFlag == "N") {
        return "NOT CASESPECIFIC";
    }
    if (caseFlag == "U") {
        return "UPPERCASE CASESPECIFIC";
    }
    if (caseFlag == "B") {
        return "UPPERCASE NOT CASESPECIFIC";
    }
    return CString();
}

std::unique_ptr<structVxlColumnList> MakeColumnList() { return std::make_unique<structVxlColumnList>(); }

std::unique_ptr<structVxlColumnList> CopyColumnList(const structVxlColumnList& list) {
    return std::make_unique<structVxlColumnList>(list);
}
